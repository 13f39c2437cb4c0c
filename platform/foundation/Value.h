#pragma once
// Stands in for the platform's object graph of property-list values (numbers, strings, data,
// dates, arrays, dictionaries) plus references to the program's own objects, which the
// platform passes around as untyped `id`s (notification objects, user info, plist contents).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/foundation/Date.h"

namespace platform::fnd {

// Base of every program object that travels inside a Value.
class Object {
public:
    virtual ~Object() = default;
};

class Value {
public:
    using Array = std::vector<Value>;
    using Dictionary = std::map<std::string, Value>;
    using Data = std::vector<std::uint8_t>;
    using ObjectRef = std::shared_ptr<Object>;

    enum class Type { Null, Bool, Integer, Real, String, Data, Date, Array, Dictionary, Object };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : storage_(b) {}
    Value(int i) : storage_(std::int64_t{i}) {}
    Value(long i) : storage_(std::int64_t{i}) {}
    Value(long long i) : storage_(std::int64_t{i}) {}
    Value(unsigned i) : storage_(std::int64_t{i}) {}
    Value(double d) : storage_(d) {}
    Value(const char* s) : storage_(std::string(s)) {}
    Value(std::string s) : storage_(std::move(s)) {}
    Value(std::string_view s) : storage_(std::string(s)) {}
    Value(Data d) : storage_(std::move(d)) {}
    Value(Date d) : storage_(d) {}
    Value(Array a) : storage_(std::move(a)) {}
    Value(Dictionary d) : storage_(std::move(d)) {}
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Value(std::shared_ptr<T> object) : storage_(ObjectRef(std::move(object))) {}

    Type type() const { return static_cast<Type>(storage_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isBool() || isInteger() || isReal(); }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }
    bool isObject() const { return type() == Type::Object; }

    // Typed access: nullptr when the value holds another type.
    const std::string* string() const { return std::get_if<std::string>(&storage_); }
    const Data* data() const { return std::get_if<Data>(&storage_); }
    const Date* date() const { return std::get_if<Date>(&storage_); }
    const Array* array() const { return std::get_if<Array>(&storage_); }
    Array* array() { return std::get_if<Array>(&storage_); }
    const Dictionary* dictionary() const { return std::get_if<Dictionary>(&storage_); }
    Dictionary* dictionary() { return std::get_if<Dictionary>(&storage_); }
    template <class T = Object>
    std::shared_ptr<T> object() const {
        const auto* ref = std::get_if<ObjectRef>(&storage_);
        return ref ? std::dynamic_pointer_cast<T>(*ref) : nullptr;
    }

    // The platform's number and string coercions (`boolValue`, `integerValue`, ...):
    // a string "YES"/"true" or one starting with a non-zero digit is true; a string's
    // integer value is its leading decimal number; anything else gives false / 0 / "".
    bool boolValue() const;
    std::int64_t integerValue() const;
    double doubleValue() const;
    // The string itself, or a number's text; empty for other types.
    std::string stringValue() const;

    // Dictionary lookup; a null Value when this is no dictionary or the key is absent.
    const Value& operator[](std::string_view key) const;
    // Array element; a null Value outside the bounds or when this is no array.
    const Value& at(std::size_t index) const;
    std::size_t count() const;  // elements of an array or dictionary, else 0

    bool operator==(const Value& other) const;

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Data, Date, Array,
                 Dictionary, ObjectRef>
        storage_;
};

}  // namespace platform::fnd
