#pragma once
// Stands in for the platform's user defaults: property-list values by key, kept as an XML
// property list at <home>/Library/Preferences/<bundle identifier>.plist. Changes are written
// atomically by synchronize(), and at the latest when the instance ends (process exit). Values
// given to registerDefaults are found under the stored ones and never written. A missing file
// gives an empty store, and so does a broken one, which is kept aside (StoredList.h). Any thread:
// one mutex guards the store.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace platform::fnd {

class UserDefaults {
  public:
    static UserDefaults& standardUserDefaults();
    // Ends the shared instance (writing its pending changes), so that the next access reads the
    // home again. For tests: no reference to the old instance may still be in use.
    static void resetStandardUserDefaults();

    explicit UserDefaults(std::string path);  // the store kept in the file at `path`
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    void registerDefaults(const Value::Dictionary& defaults);

    // The stored value, else the registered one; a null Value when there is none, which is
    // not the same as NO, 0 or "".
    Value objectForKey(std::string_view key) const;
    bool hasValueForKey(std::string_view key) const;

    // The platform's coercions (Value::boolValue and its siblings): "YES", "true" and non-zero
    // numbers are YES, the string "2" is the integer 2; no value gives NO / 0.
    bool boolForKey(std::string_view key) const;
    std::int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    // A string, or a number's text; nullopt for no value and for other types.
    std::optional<std::string> stringForKey(std::string_view key) const;
    std::optional<Value::Array> arrayForKey(std::string_view key) const;
    std::optional<Value::Dictionary> dictionaryForKey(std::string_view key) const;

    // A null value removes the key, as setting nil does. A value that a property list cannot
    // hold (a program object, a null inside a container, a string with a NUL) is refused:
    // false, and the key keeps its old value.
    bool setObjectForKey(const Value& value, std::string_view key);
    void setBoolForKey(bool value, std::string_view key);
    void setIntegerForKey(std::int64_t value, std::string_view key);
    void setDoubleForKey(double value, std::string_view key);
    bool setStringForKey(std::string_view value, std::string_view key);
    void removeObjectForKey(std::string_view key);

    // Writes pending changes; false when that failed (they stay pending).
    bool synchronize();

  private:
    void store(std::string_view key, Value value);
    bool synchronizeLocked();

    const std::string path_;
    mutable std::mutex mutex_;
    Value::Dictionary values_;
    Value::Dictionary registered_;
    bool dirty_ = false;
};

}  // namespace platform::fnd
