#pragma once
// One linked account as the cloud client keeps it in the credential store (the platform's
// keychain; never the user defaults): under the service's credential name ("DropBox" for the
// Dropbox logins) and the account's key, one JSON text with who the account is and its tokens.
// Nothing here logs a value. Any thread (the store guards its file).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::services {

struct CloudAccountRecord {
    std::string accountId;
    std::string displayName;
    std::string email;
    std::string accessToken;
    std::string refreshToken;

    // The record of `accountKey`, when the store holds a readable one.
    static std::optional<CloudAccountRecord> load(std::string_view credentialService,
                                                  std::string_view accountKey);
    // False when the store could not be written.
    bool save(std::string_view credentialService, std::string_view accountKey) const;
    static bool remove(std::string_view credentialService, std::string_view accountKey);
    static std::vector<std::string> accountKeys(std::string_view credentialService);

    // The account's key: a host-name-safe digest of the service and the account's id, so that
    // linking the same account again replaces its record.
    static std::string accountKeyFor(std::string_view urlScheme, std::string_view accountId);
};

}  // namespace platform::services
