/*
 * Keeps secrets in one property-list file as a dictionary of services, each a dictionary of
 * account names to strings, and reads or rewrites the whole file on each call. Every public method
 * holds one process-wide mutex across its read and any write, so two threads of this process
 * cannot interleave a read-modify-write. Writes serialise to XML and replace the file atomically
 * with owner-only mode, after making its folder.
 */
#include "platform/foundation/CredentialStore.h"

#include <sys/stat.h>

#include <mutex>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StoredList.h"

namespace platform::fnd {

namespace {

constexpr unsigned kOwnerOnly = 0600;
constexpr unsigned kOwnerOnlyFolder = 0700;

// A function-local static, so it exists before first use and one lock covers every CredentialStore
// object, whatever its path.
std::mutex& fileMutex() {
    static std::mutex mutex;
    return mutex;
}

// service → account → secret. A missing or broken file is an empty store; a broken one is kept
// aside, so the next write does not take what it held.
Value::Dictionary readStore(const std::string& path) {
    auto dictionary = readStoredDictionary(path);
    return dictionary ? std::move(*dictionary) : Value::Dictionary{};
}

bool writeStore(const std::string& path, const Value::Dictionary& store) {
    const auto slash = path.rfind('/');
    // Only the last folder is made, and slash > 0 skips a bare name and a file at the root; a
    // failed mkdir shows only through the write that follows.
    if (slash != std::string::npos && slash > 0)
        ::mkdir(path.substr(0, slash).c_str(), kOwnerOnlyFolder);  // an existing folder is fine
    const std::string xml = xmlPropertyList(Value(store));
    // An empty serialisation counts as failure and nothing is written, so the old file stays as it
    // was.
    if (xml.empty()) return false;
    return !writeFileAtomically(path, xml, kOwnerOnly);
}

}  // namespace

CredentialStore& CredentialStore::sharedStore() {
    static CredentialStore* const store = new CredentialStore();
    return *store;
}

CredentialStore::CredentialStore(std::optional<std::string> path) : path_(std::move(path)) {}

std::string CredentialStore::path() const {
    // Worked out on each call, so a store without a path follows the current home folder.
    return path_ ? *path_ : homeDirectory() + "/Library/Credentials.plist";
}

std::optional<std::string> CredentialStore::passwordForServiceAccount(
    std::string_view service, std::string_view account) const {
    std::lock_guard lock(fileMutex());
    const Value::Dictionary store = readStore(path());
    const auto it = store.find(std::string(service));
    if (it == store.end()) return std::nullopt;
    const Value& secret = it->second[account];
    // Only a string value counts as a password.
    if (!secret.isString()) return std::nullopt;
    return *secret.string();
}

std::vector<std::string> CredentialStore::accountsForService(std::string_view service) const {
    std::lock_guard lock(fileMutex());
    const Value::Dictionary store = readStore(path());
    const auto it = store.find(std::string(service));
    std::vector<std::string> accounts;
    if (it == store.end() || !it->second.isDictionary()) return accounts;
    for (const auto& [account, secret] : *it->second.dictionary())
        if (secret.isString()) accounts.push_back(account);
    return accounts;
}

bool CredentialStore::setPasswordForServiceAccount(std::string_view password,
                                                   std::string_view service,
                                                   std::string_view account) {
    std::lock_guard lock(fileMutex());
    const std::string file = path();
    Value::Dictionary store = readStore(file);
    // operator[] adds a missing service; a value there that is not a dictionary is replaced by an
    // empty one, dropping what it held.
    Value& accounts = store[std::string(service)];
    if (!accounts.isDictionary()) accounts = Value::Dictionary{};
    (*accounts.dictionary())[std::string(account)] = std::string(password);
    return writeStore(file, store);
}

bool CredentialStore::removePasswordForServiceAccount(std::string_view service,
                                                      std::string_view account) {
    std::lock_guard lock(fileMutex());
    const std::string file = path();
    Value::Dictionary store = readStore(file);
    const auto it = store.find(std::string(service));
    if (it == store.end() || !it->second.isDictionary()) return false;
    if (it->second.dictionary()->erase(std::string(account)) == 0) return false;
    // A service left with no accounts is removed rather than kept empty in the file.
    if (it->second.count() == 0) store.erase(it);
    return writeStore(file, store);
}

std::size_t CredentialStore::removeAllAccountsForService(std::string_view service) {
    std::lock_guard lock(fileMutex());
    const std::string file = path();
    Value::Dictionary store = readStore(file);
    const auto it = store.find(std::string(service));
    if (it == store.end()) return 0;
    const std::size_t removed = it->second.count();
    store.erase(it);
    // The count is taken before erasing; when the write fails the file keeps the accounts and 0 is
    // answered.
    return writeStore(file, store) ? removed : 0;
}

}  // namespace platform::fnd
