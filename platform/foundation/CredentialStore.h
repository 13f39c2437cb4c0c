#pragma once
// Stands in for the platform's keychain: the application's secrets (the passcode, its recovery
// address, account logins), each under a service and an account name. They are kept apart from
// the user defaults in one property list that only the user may read or write (mode 0600),
// <home>/Library/Credentials.plist, replaced atomically on every change. The file is read anew
// on every call, so the store holds no copy of a secret between calls. Nothing here logs a
// value. Any thread: one process-wide mutex guards the file.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::fnd {

class CredentialStore {
  public:
    // The store of the current home folder.
    static CredentialStore& sharedStore();

    explicit CredentialStore(std::optional<std::string> path = std::nullopt);

    std::optional<std::string> passwordForServiceAccount(std::string_view service,
                                                         std::string_view account) const;
    // False when the file could not be written; the old value then stays.
    bool setPasswordForServiceAccount(std::string_view password, std::string_view service,
                                      std::string_view account);
    // The account names of the service, in name order.
    std::vector<std::string> accountsForService(std::string_view service) const;
    // Answers whether a value was there (and is gone).
    bool removePasswordForServiceAccount(std::string_view service, std::string_view account);
    // Removes every account of the service; answers how many there were.
    std::size_t removeAllAccountsForService(std::string_view service);

    std::string path() const;

  private:
    std::optional<std::string> path_;  // none: the current home's file
};

}  // namespace platform::fnd
