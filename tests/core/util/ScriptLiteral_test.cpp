#include "core/util/ScriptLiteral.h"

#include <gtest/gtest.h>

namespace corvanella {
namespace {

TEST(ScriptLiteral, EveryCharacterThatCouldEndTheLiteralOrTheScriptIsEscaped) {
    const struct {
        const char* text;
        const char* literal;
    } cases[] = {
        {"plain words 123", "plain words 123"},
        {"it's", "it\\'s"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"back\\slash", "back\\\\slash"},
        {"two\nlines\r", "two\\nlines\\r"},
        {"tab\tand\x01", "tab\\u0009and\\u0001"},
        {"</script><script>alert(1)</script>",
         "\\u003C/script>\\u003Cscript>alert(1)\\u003C/script>"},
        {"line\xe2\x80\xa8para\xe2\x80\xa9", "line\\u2028para\\u2029"},
        {"caf\xc3\xa9", "caf\\u00E9"},
        {"\xf0\x9f\x98\x80", "\\uD83D\\uDE00"},
        {"bad\xff\xc3", "bad\\uFFFD\\uFFFD"},
        {"\xc0\xaf", "\\uFFFD\\uFFFD"},             // an overlong "/"
        {"\xed\xa0\x80", "\\uFFFD\\uFFFD\\uFFFD"},  // a lone surrogate
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(scriptStringLiteralContent(c.text), c.literal) << c.text;
}

}  // namespace
}  // namespace corvanella
