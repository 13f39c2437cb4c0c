/*
 * Tests convert between JSON text and Value with parseJSON and jsonString. Integers that fit in
 * long long stay integers, while larger ones and numbers with a fraction or exponent become
 * doubles. null is kept as a present value rather than a missing key. Written text is a single
 * line that parses back equal, with null in place of anything JSON cannot hold. Every malformed
 * input fails in the Cocoa domain with the property-list corrupt code and a non-empty description.
 */
#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace platform::fnd {
namespace {

TEST(Json, ParsesNumbersAsIntegersOrRealsAndNullAsNull) {
    Error error;
    const auto value = parseJSON(R"({"i": 42, "neg": -7, "max": 9223372036854775807,
        "beyond": 18446744073709551615, "r": 1.5, "e": 1e3, "whole": 2.0, "t": true, "f": false,
        "n": null, "s": "Gr\u00fc\u00dfe \"q\"\n", "a": [1, [], {}]})",
                                 &error);
    ASSERT_TRUE(value) << error.localizedDescription;
    const Value& v = *value;
    EXPECT_EQ(v["i"], Value(42));
    EXPECT_EQ(v["neg"], Value(-7));
    EXPECT_EQ(v["max"], Value(std::numeric_limits<long long>::max()));
    // 18446744073709551615 is above the long long maximum, so it comes back as a double rather
    // than failing or wrapping.
    EXPECT_EQ(v["beyond"], Value(18446744073709551615.0));
    EXPECT_EQ(v["r"], Value(1.5));
    EXPECT_EQ(v["e"], Value(1000.0));
    EXPECT_EQ(v["whole"], Value(2.0));
    EXPECT_EQ(v["t"], Value(true));
    EXPECT_EQ(v["f"], Value(false));
    EXPECT_TRUE(v["n"].isNull());
    // The count of 12 includes "n", so a null value keeps its key.
    EXPECT_EQ(v.count(), 12u);  // the null is present, not absent
    EXPECT_EQ(v["s"], Value("Grüße \"q\"\n"));
    // Empty arrays and objects nested in an array survive as values of their own kinds.
    EXPECT_EQ(v["a"], Value(Value::Array{1, Value::Array{}, Value::Dictionary{}}));

    EXPECT_EQ(parseJSON("3"), Value(3));
    const auto null = parseJSON(" null ");
    ASSERT_TRUE(null);
    EXPECT_TRUE(null->isNull());
}

TEST(Json, WritesWhatItReads) {
    const Value value(Value::Dictionary{
        {"list", Value::Array{1, -2, 0.5, true, "tab\tquote\"slash\\", Value()}},
        {"nested", Value::Dictionary{{"ü", Value::Array{}}}},
        {"empty", Value::Dictionary{}},
    });
    const std::string text = jsonString(value);
    // No newline appears anywhere in the written text, even though the string inside holds a tab,
    // a quote and a backslash.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(parseJSON(text), value) << text;
}

TEST(Json, WritesNullForWhatJsonCannotHold) {
    // Raw data, a Date, an arbitrary Object, NaN and infinity each become null.
    struct Thing : Object {};
    EXPECT_EQ(jsonString(Value::Array{Value::Data{1}, Date{1}, Value(std::make_shared<Thing>()),
                                      std::nan(""), std::numeric_limits<double>::infinity()}),
              "[null,null,null,null,null]");
    // The invalid byte 0xff is written as the replacement character U+FFFD, encoded as EF BF BD.
    EXPECT_EQ(jsonString(Value(std::string("a\xff"))), "\"a\xEF\xBF\xBD\"");
}

TEST(Json, RefusesBrokenAndHostileText) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"blank", "  "},
        {"unclosed object", "{\"a\": 1"},
        {"trailing comma", "[1,]"},
        {"single quotes", "{'a': 1}"},
        {"missing colon", "{\"a\" 1}"},
        {"bad literal", "tru"},
        {"leading zero", "01"},
        {"trailing garbage", "[1] x"},
        {"NaN", "[NaN]"},
        {"invalid UTF-8", "\"\xff\""},
        {"lone surrogate", "\"\\ud800\""},
        {"nested too deeply", std::string(100000, '[') + std::string(100000, ']')},
    };
    // Each case must fail with the same domain and code and a non-empty message.
    for (const auto& c : cases) {
        Error error;
        EXPECT_FALSE(parseJSON(c.text, &error)) << c.name;
        EXPECT_EQ(error.domain, Error::kCocoaErrorDomain) << c.name;
        EXPECT_EQ(error.code, Error::kPropertyListReadCorruptError) << c.name;
        EXPECT_FALSE(error.localizedDescription.empty()) << c.name;
    }
    // Depth is limited: 100000 nested arrays are refused while 500 are accepted.
    EXPECT_TRUE(parseJSON(std::string(500, '[') + std::string(500, ']')));
}

}  // namespace
}  // namespace platform::fnd
