/*
 * Reads JSON text into Value trees and writes Value trees back as JSON, both through
 * nlohmann-json. Parsing feeds the library's SAX events into ValueBuilder, which keeps a stack of
 * open containers and a matching stack of pending keys. Each finished value goes into the
 * innermost container or, at the top level, becomes the result. Writing converts a Value into a
 * library json object recursively and dumps it.
 */
#include "platform/foundation/Json.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

namespace platform::fnd {

namespace {

using Json = nlohmann::json;

// Builds the Value while nlohmann-json parses, so that nesting is bounded before it is built.
class ValueBuilder : public nlohmann::json_sax<Json> {
  public:
    static constexpr std::size_t kMaxDepth = 512;

    std::optional<Value> result;
    std::string problem;

    bool null() override { return put(Value()); }
    bool boolean(bool b) override { return put(Value(b)); }
    bool number_integer(number_integer_t i) override {
        return put(Value(static_cast<long long>(i)));
    }
    bool number_unsigned(number_unsigned_t u) override {
        // Unsigned values above the int64 maximum, e.g. 18446744073709551615, become reals instead
        // of wrapping to negative integers.
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return put(Value(static_cast<long long>(u)));
        return put(Value(static_cast<double>(u)));
    }
    bool number_float(number_float_t d, const string_t&) override { return put(Value(d)); }
    bool string(string_t& s) override { return put(Value(std::move(s))); }
    bool binary(binary_t&) override { return put(Value()); }  // not produced by the text parser
    bool start_object(std::size_t) override { return open(Value(Value::Dictionary{})); }
    bool key(string_t& k) override {
        keys_.back() = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Value(Value::Array{})); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        problem = ex.what();
        // Returning false stops the parse, and sax_parse then answers false.
        return false;
    }

  private:
    bool put(Value value) {
        if (open_.empty()) {
            result = std::move(value);
            return true;
        }
        Value& container = open_.back();
        if (auto* array = container.array())
            array->push_back(std::move(value));
        else
            container.dictionary()->insert_or_assign(std::move(keys_.back()), std::move(value));
        return true;
    }
    bool open(Value container) {
        // The check runs before the push, so 512 containers may be open at once and the 513th
        // nested one stops the parse with this problem.
        if (open_.size() >= kMaxDepth) {
            problem = "JSON nested too deeply";
            return false;
        }
        open_.push_back(std::move(container));
        // keys_ grows and shrinks with open_, so keys_.back() always belongs to the innermost
        // container; arrays leave theirs empty.
        keys_.emplace_back();
        return true;
    }
    bool close() {
        // The finished container leaves both stacks before it is put, so it lands in its parent,
        // or becomes the result when it was the outermost.
        Value done = std::move(open_.back());
        open_.pop_back();
        keys_.pop_back();
        return put(std::move(done));
    }

    std::vector<Value> open_;        // containers being filled, innermost last
    std::vector<std::string> keys_;  // the pending key of each, for dictionaries
};

Json toJson(const Value& value) {
    switch (value.type()) {
        case Value::Type::Bool:
            return value.boolValue();
        case Value::Type::Integer:
            return value.integerValue();
        case Value::Type::Real:
            return value.doubleValue();
        case Value::Type::String:
            return *value.string();
        case Value::Type::Array: {
            Json array = Json::array();
            for (const Value& element : *value.array()) array.push_back(toJson(element));
            return array;
        }
        case Value::Type::Dictionary: {
            Json object = Json::object();
            for (const auto& [key, element] : *value.dictionary()) object[key] = toJson(element);
            return object;
        }
        default:
            // Any other type, null included, is written as JSON null.
            return nullptr;
    }
}

}  // namespace

std::optional<Value> parseJSON(std::string_view text, Error* error) {
    ValueBuilder builder;
    const bool parsed = Json::sax_parse(text.begin(), text.end(), &builder);
    if (parsed && builder.result) return std::move(builder.result);
    if (error)
        *error = Error::cocoa(Error::kPropertyListReadCorruptError,
                              builder.problem.empty() ? "unreadable JSON" : builder.problem);
    return std::nullopt;
}

std::string jsonString(const Value& value) {
    // Indent -1 gives compact text, false leaves non-ASCII characters unescaped, and replace
    // substitutes U+FFFD for invalid UTF-8 instead of throwing.
    return toJson(value).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace platform::fnd
