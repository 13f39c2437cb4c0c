/*
 * Keeps each linked account as one JSON text in the credential store, under the service name and
 * the account key. Loading gives nothing when the text is missing, is not a JSON object, or has no
 * account id. Account keys are derived from a SHA-256 digest of "scheme:id", so they stay the same
 * for the same account.
 */
#include "platform/cloud/CloudAccountRecord.h"

#include <openssl/evp.h>

#include "platform/cloud/CloudJSON.h"
#include "platform/foundation/CredentialStore.h"

namespace platform::services {

namespace {

// Eight digest bytes give 16 hex digits, so with the leading letter a key is 17 characters.
constexpr std::size_t kAccountKeyBytes = 8;

}  // namespace

std::optional<CloudAccountRecord> CloudAccountRecord::load(std::string_view credentialService,
                                                           std::string_view accountKey) {
    const auto text = fnd::CredentialStore::sharedStore().passwordForServiceAccount(
        credentialService, accountKey);
    const auto json = text ? parseJSONObject(*text) : std::nullopt;
    if (!json) return std::nullopt;
    CloudAccountRecord record{jsonText(*json, "accountId"), jsonText(*json, "displayName"),
                              jsonText(*json, "email"), jsonText(*json, "accessToken"),
                              jsonText(*json, "refreshToken")};
    // A record without an account id counts as absent.
    if (record.accountId.empty()) return std::nullopt;
    return record;
}

bool CloudAccountRecord::save(std::string_view credentialService,
                              std::string_view accountKey) const {
    const Json json = {{"accountId", accountId},
                       {"displayName", displayName},
                       {"email", email},
                       {"accessToken", accessToken},
                       {"refreshToken", refreshToken}};
    // This is nlohmann-style dump: indent -1 writes one compact line, and replace swaps invalid
    // UTF-8 in a field for U+FFFD instead of throwing.
    return fnd::CredentialStore::sharedStore().setPasswordForServiceAccount(
        json.dump(-1, ' ', false, Json::error_handler_t::replace), credentialService, accountKey);
}

bool CloudAccountRecord::remove(std::string_view credentialService, std::string_view accountKey) {
    return fnd::CredentialStore::sharedStore().removePasswordForServiceAccount(credentialService,
                                                                               accountKey);
}

std::vector<std::string> CloudAccountRecord::accountKeys(std::string_view credentialService) {
    return fnd::CredentialStore::sharedStore().accountsForService(credentialService);
}

// The same scheme and id always give the same key, so relinking an account overwrites its record
// rather than adding a second one.
std::string CloudAccountRecord::accountKeyFor(std::string_view urlScheme,
                                              std::string_view accountId) {
    const std::string input = std::string(urlScheme) + ":" + std::string(accountId);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    // Hex digits can start with a digit, so a fixed "a" comes first.
    std::string key = "a";  // a host name starts with a letter
    // Bounded by `length` as well, in case the digest came back shorter.
    for (std::size_t i = 0; i < kAccountKeyBytes && i < length; ++i) {
        key += kHex[digest[i] >> 4];
        key += kHex[digest[i] & 15];
    }
    return key;
}

}  // namespace platform::services
