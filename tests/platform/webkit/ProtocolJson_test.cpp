// What the engine writes is read whatever text a page put in it: lone surrogates and bytes that
// are no UTF-8 read as U+FFFD, everything else as written.

#include "platform/webkit/ProtocolJson.h"

#include <gtest/gtest.h>

namespace platform::web {
namespace {

TEST(ProtocolJson, WhatAStrictReaderRefusesReadsAsAReplacementCharacter) {
    struct Case {
        std::string text;  // the JSON string's body as the engine wrote it
        std::string read;
    };
    const Case cases[] = {
        {"A\\ud800B", "A\uFFFDB"},
        {"A\\uDC00B", "A\uFFFDB"},
        {"\\ud800", "\uFFFD"},
        {"\\ud800\\ud800\\udc00", "\uFFFD\U00010000"},
        {"\\ud83d\\ude00", "\U0001F600"},
        {"\\ud800\\u0041", "\uFFFDA"},
        {"\\udc00\\ud800", "\uFFFD\uFFFD"},
        {"A\xFF"
         "B",
         "A\uFFFDB"},
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
        {"\xC3", "\uFFFD"},
        {"caf\xC3\xA9 \\u00e9", "caf\u00E9 \u00E9"},
        // An escaped backslash is no escape of its own.
        {"\\\\ud800", "\\ud800"},
        {"\\\\\\ud800", "\\\uFFFD"},
        {"\\\"\\n", "\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = parseMendedJSON("{\"id\":1,\"value\":\"" + c.text + "\"}");
        ASSERT_TRUE(read.is_object());
        EXPECT_EQ(read["value"].get<std::string>(), c.read);
    }
}

TEST(ProtocolJson, TextThatIsNoJsonStaysNoJson) {
    EXPECT_TRUE(parseMendedJSON("{\"id\":1,").is_discarded());
    EXPECT_TRUE(parseMendedJSON("\\ud800").is_discarded());
    EXPECT_EQ(mendedJSONText("{\"a\":[1,2]}"), "{\"a\":[1,2]}");
}

}  // namespace
}  // namespace platform::web
