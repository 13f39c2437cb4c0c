/*
 * Checks the text that addressDisplayForm shows for an address. Percent escapes and ASCII-encoded
 * hosts are decoded for reading. Two kinds of input are kept back. A host whose letters could pass
 * for another script's stays in, or is turned into, its xn-- form. Escapes of control and bidi
 * characters stay escaped.
 */
#include "browser/AddressDisplay.h"

#include <gtest/gtest.h>

namespace corvanella {
namespace {

TEST(AddressDisplay, HostsThatCouldMisleadStayInTheirAsciiForm) {
    struct Case {
        const char* address;
        const char* shown;
    };
    // A host in one script whose letters look like no Latin word is shown decoded. One whose
    // letters read as a Latin name, or that mixes scripts within a label, ends up in xn-- form
    // whichever form it arrived in. Path escapes such as %20 decode too.
    const Case cases[] = {
        {"http://xn--bcher-kva.example/", "http://bücher.example/"},
        {"http://b%C3%BCcher.example/a%20b", "http://bücher.example/a b"},
        {"http://bücher.example/", "http://bücher.example/"},
        // Cyrillic letters that read as "apple".
        {"http://xn--80ak6aa92e.com/", "http://xn--80ak6aa92e.com/"},
        {"http://аррӏе.com/", "http://xn--80ak6aa92e.com/"},
        // Latin mixed with Cyrillic in one label.
        {"http://p\u0430ypal.com/", "http://xn--pypal-4ve.com/"},
        // A Cyrillic name that looks like no Latin one.
        {"http://xn--e1afmkfd.xn--p1ai/", "http://пример.рф/"},
        {"http://example.com/", "http://example.com/"},
    };
    for (const auto& c : cases) EXPECT_EQ(addressDisplayForm(c.address), c.shown) << c.address;
}

TEST(AddressDisplay, ControlAndBidiCharactersAreNeverShownDecoded) {
    // The escaped character stays escaped in the path, and so does the text after it.
    EXPECT_EQ(addressDisplayForm("http://a.com/%E2%80%AEfdp.exe"), "http://a.com/%E2%80%AEfdp.exe");
    EXPECT_EQ(addressDisplayForm("http://a.com/x%0Ay%00"), "http://a.com/x%0Ay%00");
    EXPECT_EQ(addressDisplayForm("http://a.com/%E2%80%8Bz"), "http://a.com/%E2%80%8Bz");
    // Text that is not an address keeps its escapes as well.
    EXPECT_EQ(addressDisplayForm("not a url %E2%80%8F"), "not a url %E2%80%8F");
}

}  // namespace
}  // namespace corvanella
