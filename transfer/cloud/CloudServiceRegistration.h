#pragma once
// The application's registration with each cloud service, from the user defaults: the client
// id the user registered with the service (no secret: logins use PKCE), and the service's
// addresses, which default to the public services and can point anywhere else (a stand-in
// service), always over https. Nothing here is a secret; tokens live in the credential store.
//
//   kDropboxClientIdKey, kDropboxAuthorizeURLKey, kDropboxTokenURLKey, kDropboxAPIURLKey,
//   kDropboxContentURLKey, kDropboxRedirectPortKey
//   kGoogleDriveClientIdKey, kGoogleDriveAuthorizeURLKey, kGoogleDriveTokenURLKey,
//   kGoogleDriveAPIURLKey, kGoogleDriveContentURLKey, kGoogleDriveRedirectPortKey
//   kCloudCAFileKey   authorities (PEM) to trust instead of the system's, for every service
// A client secret, for services that want one from desktop clients even with PKCE, is the
// user's to put in the credential store (service "CloudClientSecrets", account "Dropbox" or
// "GoogleDrive"); none is built in.

#include "platform/cloud/CloudServiceSettings.h"

namespace corvanella {

inline constexpr const char* kCloudCAFileKey = "kCloudCAFileKey";
inline constexpr const char* kCloudClientSecretsService = "CloudClientSecrets";

platform::services::CloudServiceSettings cloudServiceSettingsFromDefaults(
    platform::services::CloudServiceKind kind);

// Hands every service of the registry its settings.
void registerCloudServicesFromDefaults();

}  // namespace corvanella
