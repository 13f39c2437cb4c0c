#include "core/util/URLParser.h"

#include <gtest/gtest.h>

namespace corvanella {
namespace {

using Strings = std::vector<std::string>;

TEST(URLParser, TheQueryIsSplitIntoItsPiecesInOrder) {
    const struct {
        const char* text;
        Strings variables;
    } cases[] = {
        {"assets-library://asset/asset.JPG?id=ABC&ext=JPG", {"id=ABC", "ext=JPG"}},
        {"http://h/p?a=1&&b=2&", {"a=1", "b=2"}},  // empty pieces are left out
        {"http://h/p?a=1?b=2&c", {"a=1?b=2", "c"}},
        {"http://h/p", {}},
        {"http://h/p?", {}},
        {"", {}},
        // A leading "?" is passed over before the one that opens the query is looked for.
        {"?id=1&ext=2", {}},
        {"??x?a=1", {"a=1"}},
    };
    for (const auto& c : cases) EXPECT_EQ(URLParser(c.text).variables(), c.variables) << c.text;
}

TEST(URLParser, AVariableIsFoundOnlyWithAValue) {
    const URLParser parser("x://h/?id=&idx=7&id=ABC&ext=JPG&name=a=b");
    EXPECT_EQ(parser.valueForVariable("id"), "ABC");  // "id=" has none; "idx" is another name
    EXPECT_EQ(parser.valueForVariable("idx"), "7");
    EXPECT_EQ(parser.valueForVariable("name"), "a=b");
    EXPECT_EQ(parser.valueForVariable("ex"), std::nullopt);
    EXPECT_EQ(URLParser("x://h/?id=").valueForVariable("id"), std::nullopt);
}

}  // namespace
}  // namespace corvanella
