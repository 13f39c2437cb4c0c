/*
 * Checks dictionaryForXMLString, which turns an XML document into nested dictionaries keyed by
 * element name, and how it refuses bad input. An element's character data sits under a "text" key
 * and its attributes become string entries. Repeated child names collect into an array, and an
 * empty element becomes an empty dictionary. Each refused document must give null and fill the
 * passed Error with the XML parser domain, a nonzero code and a description.
 */
#include "platform/foundation/XmlReader.h"

#include <gtest/gtest.h>

namespace platform::fnd {
namespace {

using Dict = Value::Dictionary;

// Builds what an element holding only character data reads as: a dictionary with that data under
// "text".
Value text(const char* t) {
    return Value(Dict{{"text", t}});
}

TEST(XmlReader, ReadsAServiceReplyAsNestedDictionaries) {
    const auto reply = dictionaryForXMLString(R"(<?xml version="1.0" encoding="UTF-8"?>
<XMLResponse>
  <status> 1
</status>
  <u_time>3600</u_time>
  <rss><value>example.com</value><value></value><value> b.example </value></rss>
  <single><value>only</value></single>
  <title>New &amp; better &#x263A;</title>
  <empty/>
</XMLResponse>)");
    ASSERT_TRUE(reply);
    // Whitespace inside text is kept as written and entities and character references are decoded.
    // The three value siblings become an array, while single's one child stays a dictionary. The
    // empty value in that array is an empty dictionary, not empty text.
    const Value expected(Dict{{"XMLResponse", Dict{
                                                  {"status", text(" 1\n")},
                                                  {"u_time", text("3600")},
                                                  {"rss", Dict{{"value",
                                                                Value::Array{
                                                                    text("example.com"),
                                                                    Dict{},
                                                                    text(" b.example "),
                                                                }}}},
                                                  {"single", Dict{{"value", text("only")}}},
                                                  {"title", text("New & better ☺")},
                                                  {"empty", Dict{}},
                                              }}});
    EXPECT_EQ(Value(*reply), expected);
}

TEST(XmlReader, KeepsAttributesCdataAndMixedText) {
    const auto document = dictionaryForXMLString(
        R"(<D:multistatus xmlns:D="DAV:" kind='x'><D:item id="7" xml:lang="en">a<![CDATA[<b>]]>&#65;<sub/>z</D:item></D:multistatus>)");
    ASSERT_TRUE(document);
    // Prefixed names and xml:lang keep their colons in the key. The text pieces around sub join in
    // order: a, the CDATA <b>, the reference &#65; as A, then z.
    EXPECT_EQ(Value(*document),
              Value(Dict{
                  {"D:multistatus",
                   Dict{
                       {"kind", "x"},
                       {"D:item",
                        Dict{{"id", "7"}, {"xml:lang", "en"}, {"sub", Dict{}}, {"text", "a<b>Az"}}},
                   }}}));
}

TEST(XmlReader, TakesTheTextAsUTF8WhateverItsDeclarationSays) {
    const auto document =
        dictionaryForXMLString("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>Grüße</a>");
    ASSERT_TRUE(document);
    EXPECT_EQ(document->at("a"), text("Grüße"));
}

std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(XmlReader, RefusesBrokenAndHostileDocuments) {
    // Each entity repeats the one before ten times, so a is 10 characters, e is 100,000 and the
    // root would hold 1,000,000.
    const std::string laughs = R"(<?xml version="1.0"?><!DOCTYPE r [<!ENTITY a "aaaaaaaaaa">
<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">
<!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;"><!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;">]>
<r>&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;</r>)";
    const struct {
        const char* name;
        std::string xml;
    } cases[] = {
        {"empty", ""},
        {"blank", "  \n"},
        {"no XML", "status=1"},
        {"unclosed", "<XMLResponse><status>1</status>"},
        {"mismatched", "<a><b></a></b>"},
        {"two roots", "<a/><b/>"},
        {"invalid UTF-8", "<a>\xff\xfe</a>"},
        {"NUL inside", std::string("<a>x\0y</a>", 10)},
        {"undeclared entity", "<a>&foo;</a>"},
        {"entity expansion", laughs},
        {"external entity", R"(<!DOCTYPE a [<!ENTITY x SYSTEM "file:///etc/passwd">]><a>&x;</a>)"},
        {"external DTD", R"(<!DOCTYPE a SYSTEM "http://127.0.0.1:9/a.dtd"><a/>)"},
        {"nested too deeply", repeated("<a>", 5000) + repeated("</a>", 5000)},
    };
    // Error starts fresh in each case, so a domain or code left from an earlier case cannot make a
    // later one pass.
    for (const auto& c : cases) {
        Error error;
        EXPECT_FALSE(dictionaryForXMLString(c.xml, &error)) << c.name;
        EXPECT_EQ(error.domain, Error::kXMLParserErrorDomain) << c.name;
        EXPECT_NE(error.code, 0) << c.name;
        EXPECT_FALSE(error.localizedDescription.empty()) << c.name;
    }
}

}  // namespace
}  // namespace platform::fnd
