/*
 * Sets up one service from its kind: display name, URL scheme, credential store name, image base
 * name and default settings. It also keeps a cache of sessions by account key, checked against the
 * credential store on every lookup. A record removed from the store therefore drops its cached
 * session on the next lookup. Linking runs CloudLogin, and unlinking removes both the stored
 * record and the cached session.
 */
#include "platform/cloud/CloudService.h"

#include "platform/cloud/CloudAccountRecord.h"
#include "platform/cloud/CloudLogin.h"
#include "platform/cloud/CloudServiceSession.h"
#include "platform/uikit/Image.h"

namespace platform::services {

CloudService::CloudService(CloudServiceKind kind) : kind_(kind) {
    switch (kind) {
        case CloudServiceKind::Dropbox:
            name_ = "Dropbox";
            urlScheme_ = "dropbox";
            // The name the settings' log-out row clears.
            credentialServiceName_ = "DropBox";
            imageName_ = "CloudServiceDropbox";
            break;
        case CloudServiceKind::GoogleDrive:
            name_ = "Google Drive";
            urlScheme_ = "gdrive";
            credentialServiceName_ = "GoogleDrive";
            imageName_ = "CloudServiceGoogleDrive";
            break;
    }
    // Builds an API object at construction, so api() has something to dereference from the start.
    setSettings(CloudServiceSettings::defaultsFor(kind));
}

CloudService::~CloudService() = default;

std::shared_ptr<ui::Image> CloudService::iconImage() const {
    // Image names are the base name plus a suffix, e.g. "CloudServiceDropboxIcon.png".
    return ui::Image::imageNamed(imageName_ + "Icon.png");
}

std::shared_ptr<ui::Image> CloudService::logoImage() const {
    return ui::Image::imageNamed(imageName_ + "Logo.png");
}

void CloudService::setSettings(CloudServiceSettings settings) {
    // Replaces the shared API; anyone holding the previous sharedAPI() keeps that object alive and
    // unchanged.
    api_ = makeCloudServiceAPI(kind_, std::move(settings));
}

std::vector<std::shared_ptr<CloudServiceSession>> CloudService::sessions() {
    std::vector<std::shared_ptr<CloudServiceSession>> linked;
    for (const auto& key : CloudAccountRecord::accountKeys(credentialServiceName_))
        if (auto session = sessionForAccountKey(key)) linked.push_back(std::move(session));
    return linked;
}

std::shared_ptr<CloudServiceSession> CloudService::sessionForAccountKey(const std::string& key) {
    const auto record = CloudAccountRecord::load(credentialServiceName_, key);
    // No record in the store means the account is no longer linked, so its cached session is
    // dropped as well.
    if (!record) {
        sessions_.erase(key);
        return nullptr;
    }
    auto& session = sessions_[key];
    // A cached session is reused only while its name and email match the record. Otherwise a new
    // session replaces it in the map, and earlier holders keep the old object.
    if (!session || session->userDescription() != record->displayName ||
        session->detailDescription() != record->email)
        session =
            std::make_shared<CloudServiceSession>(*this, key, record->displayName, record->email);
    return session;
}

void CloudService::linkSessionFromViewController(ui::ViewController& presenter,
                                                 LinkCompletion completion) {
    CloudLogin::start(*this, presenter, std::move(completion));
}

void CloudService::unlinkSession(const CloudServiceSession& session) {
    CloudAccountRecord::remove(credentialServiceName_, session.accountKey());
    sessions_.erase(session.accountKey());
}

}  // namespace platform::services
