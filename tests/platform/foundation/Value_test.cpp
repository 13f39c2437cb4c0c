/*
 * Checks Value, the loosely typed container: how strings, numbers, booleans, null and arrays
 * coerce to bool and integer, that lookups reaching outside a value give null instead of failing,
 * and that program objects travel by shared pointer and compare by identity.
 */
#include "platform/foundation/Value.h"

#include <gtest/gtest.h>

namespace platform::fnd {
namespace {

struct Coercion {
    Value value;
    bool asBool;
    std::int64_t asInteger;
};

TEST(Value, CoercesLikeThePlatform) {
    // Strings here are true when they read YES, yes or true or start with a nonzero number, and
    // the words still give integer 0; " 12abc" skips the blank and stops at the letter, giving 12,
    // while 2.9 truncates to 2.
    const Coercion cases[] = {
        {Value("YES"), true, 0},  {Value("yes"), true, 0},   {Value("true"), true, 0},
        {Value("1"), true, 1},    {Value("2"), true, 2},     {Value("0"), false, 0},
        {Value("NO"), false, 0},  {Value(""), false, 0},     {Value(" 12abc"), true, 12},
        {Value(1), true, 1},      {Value(0), false, 0},      {Value(7), true, 7},
        {Value(true), true, 1},   {Value(2.9), true, 2},     {Value(), false, 0},
        {Value(Value::Array{}), false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.boolValue(), c.asBool) << c.value.stringValue();
        EXPECT_EQ(c.value.integerValue(), c.asInteger) << c.value.stringValue();
    }
}

TEST(Value, LookupOutsideTheValueIsNull) {
    const Value dict(Value::Dictionary{{"a", Value(Value::Array{Value(1), Value("x")})}});
    EXPECT_EQ(dict["a"].at(1), Value("x"));
    EXPECT_TRUE(dict["missing"].isNull());
    EXPECT_TRUE(dict["a"].at(2).isNull());
    EXPECT_TRUE(Value("text")["a"].isNull());
    EXPECT_EQ(dict["a"].count(), 2u);
}

struct Thing : Object {
    int n = 3;
};

TEST(Value, CarriesProgramObjectsByReference) {
    auto thing = std::make_shared<Thing>();
    const Value v(thing);
    ASSERT_TRUE(v.isObject());
    EXPECT_EQ(v.object<Thing>().get(), thing.get());
    EXPECT_EQ(v, Value(thing));
    // A second Thing with the same n still differs, because equality goes by the pointer.
    EXPECT_FALSE(v == Value(std::make_shared<Thing>()));
}

}  // namespace
}  // namespace platform::fnd
