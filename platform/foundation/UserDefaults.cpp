/*
 * Keeps one key-value store per preferences file: the constructor loads the stored dictionary,
 * reads look first in the stored values and then in the registered defaults, and each change marks
 * the store dirty until synchronize or the destructor writes it back. A process-wide instance is
 * made lazily under its own mutex and pointed at the main bundle's preferences file in the home
 * directory. The typed getters and setters go through objectForKey and store, which take mutex_.
 */
#include "platform/foundation/UserDefaults.h"

#include <filesystem>
#include <memory>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StoredList.h"

namespace platform::fnd {

namespace {

// Guards only the creation and reset of the shared instance; the instance's own data is guarded by
// its mutex_.
std::mutex standardMutex;
std::unique_ptr<UserDefaults> standard;

// Built each time the shared instance is created, so a changed home directory is picked up after
// resetStandardUserDefaults.
std::string preferencesPath() {
    return homeDirectory() + "/Library/Preferences/" + Bundle::mainBundle().bundleIdentifier() +
           ".plist";
}

}  // namespace

UserDefaults& UserDefaults::standardUserDefaults() {
    std::lock_guard lock(standardMutex);
    // Created on first use; later calls return the same object until a reset.
    if (!standard) standard = std::make_unique<UserDefaults>(preferencesPath());
    return *standard;
}

void UserDefaults::resetStandardUserDefaults() {
    std::lock_guard lock(standardMutex);
    // Destroying the instance runs its destructor, which writes pending changes before the pointer
    // is cleared.
    standard.reset();
}

UserDefaults::UserDefaults(std::string path) : path_(std::move(path)) {
    // A failed read leaves values_ empty rather than failing construction.
    if (auto stored = readStoredDictionary(path_)) values_ = std::move(*stored);
}

UserDefaults::~UserDefaults() {
    std::lock_guard lock(mutex_);
    // Last chance to write dirty changes; a failed write cannot be reported from a destructor, so
    // its result is dropped.
    synchronizeLocked();
}

void UserDefaults::registerDefaults(const Value::Dictionary& defaults) {
    std::lock_guard lock(mutex_);
    // Later registrations replace earlier ones per key; registered_ never sets dirty_, so it never
    // reaches the file.
    for (const auto& [key, value] : defaults) registered_.insert_or_assign(key, value);
}

Value UserDefaults::objectForKey(std::string_view key) const {
    // Built before the lock is taken, so the allocation happens outside it.
    const std::string name(key);
    std::lock_guard lock(mutex_);
    // Stored values shadow registered ones; a copy is returned, so the caller holds no reference
    // into the locked maps.
    if (const auto it = values_.find(name); it != values_.end()) return it->second;
    if (const auto it = registered_.find(name); it != registered_.end()) return it->second;
    return {};
}

bool UserDefaults::hasValueForKey(std::string_view key) const {
    // True for a registered default too, not only for a stored value.
    return !objectForKey(key).isNull();
}

bool UserDefaults::boolForKey(std::string_view key) const {
    return objectForKey(key).boolValue();
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const {
    return objectForKey(key).integerValue();
}

double UserDefaults::doubleForKey(std::string_view key) const {
    return objectForKey(key).doubleValue();
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
    const Value value = objectForKey(key);
    // A bool counts as a number here, so a stored YES comes back as "1".
    if (!value.isString() && !value.isNumber()) return std::nullopt;
    return value.stringValue();
}

std::optional<Value::Array> UserDefaults::arrayForKey(std::string_view key) const {
    Value value = objectForKey(key);
    // value is a local copy, so its array can be moved out without touching the store.
    if (auto* array = value.array()) return std::move(*array);
    return std::nullopt;
}

std::optional<Value::Dictionary> UserDefaults::dictionaryForKey(std::string_view key) const {
    Value value = objectForKey(key);
    if (auto* dictionary = value.dictionary()) return std::move(*dictionary);
    return std::nullopt;
}

bool UserDefaults::setObjectForKey(const Value& value, std::string_view key) {
    if (value.isNull()) {
        removeObjectForKey(key);
        return true;
    }
    // The writer's own check, so that nothing accepted here can fail to be written later.
    if (xmlPropertyList(value).empty()) return false;
    store(key, value);
    return true;
}

void UserDefaults::setBoolForKey(bool value, std::string_view key) {
    store(key, value);
}

void UserDefaults::setIntegerForKey(std::int64_t value, std::string_view key) {
    // Goes through the long long constructor whichever type std::int64_t is on the platform.
    store(key, Value(static_cast<long long>(value)));
}

void UserDefaults::setDoubleForKey(double value, std::string_view key) {
    store(key, value);
}

bool UserDefaults::setStringForKey(std::string_view value, std::string_view key) {
    return setObjectForKey(Value(value), key);
}

void UserDefaults::removeObjectForKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    // Removing an absent key leaves dirty_ as it was, so it causes no write; a registered default
    // for that key stays visible afterwards.
    if (values_.erase(std::string(key)) > 0) dirty_ = true;
}

bool UserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    return synchronizeLocked();
}

void UserDefaults::store(std::string_view key, Value value) {
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::string(key), std::move(value));
    dirty_ = true;
}

bool UserDefaults::synchronizeLocked() {
    // Nothing pending: reports success without touching the disk.
    if (!dirty_) return true;
    // Library and Library/Preferences are made when missing, but never the home itself: a
    // home that is gone (a test's, removed before the process ends) is not made again.
    const auto folder = std::filesystem::path(path_).parent_path();
    std::error_code ignored;  // a failure shows in the write below
    std::filesystem::create_directory(folder.parent_path(), ignored);
    std::filesystem::create_directory(folder, ignored);
    // On this path dirty_ stays set, so the next synchronize or the destructor tries again.
    if (writePropertyListToFile(path_, Value(values_))) return false;
    dirty_ = false;
    return true;
}

}  // namespace platform::fnd
