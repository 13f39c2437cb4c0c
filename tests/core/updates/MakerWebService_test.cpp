/*
 * Tests the form envelope of the maker web service and its request and reply path against the
 * loopback server of MakerServiceFixture. The plain tests check that requestDocument puts each
 * name and value pair in its own element, escaping markup, and that requestBody sends that
 * document percent-encoded as one xml_data field in Latin-1. The fixture tests build a request,
 * call send on a worker thread while the server answers, and read trimmed fields with response and
 * responseField. They also cover replies that are too long or unreadable, and site settings that
 * request refuses.
 */
#include "core/updates/MakerWebService.h"

#include <gtest/gtest.h>

#include "platform/foundation/Strings.h"
#include "platform/foundation/XmlReader.h"
#include "tests/core/updates/UpdateServiceFixture.h"
#include "tests/support/Worker.h"

namespace corvanella::test {
namespace {

namespace fnd = platform::fnd;

TEST(MakerWebServiceEnvelope, KeepsTheDocumentsShapeAndEscapesEveryValue) {
    // The document opens with a newline, the root tag and another newline; the elements follow
    // with no separators between them.
    EXPECT_EQ(MakerWebService::requestDocument({{"action", "CheckUpdate"}, {"app_ver", "1.0"}}),
              "\n<XMLRequest>\n<action>CheckUpdate</action><app_ver>1.0</app_ver></XMLRequest>");
    // A value cannot open an element of its own, and cannot end or extend the form field.
    const std::string document =
        MakerWebService::requestDocument({{"email", "a</email><password>x</password>&b=c+d"}});
    // Only <, > and & become entities; = and + stay as they are, since they carry no meaning
    // inside XML text.
    EXPECT_EQ(document,
              "\n<XMLRequest>\n<email>a&lt;/email&gt;&lt;password&gt;x&lt;/password&gt;&amp;b=c+d"
              "</email></XMLRequest>");
    const std::string body = MakerWebService::requestBody({{"email", "a&b=c+d"}});
    EXPECT_EQ(body.rfind("xml_data=", 0), 0u);
    // No raw & or + is left in the body, so the value cannot split into a second field; decoding
    // what follows the 9-character xml_data= gives the document back unchanged.
    EXPECT_EQ(body.find('&'), std::string::npos);
    EXPECT_EQ(body.find('+'), std::string::npos);
    EXPECT_EQ(fnd::stringByReplacingPercentEscapes(body.substr(9)),
              MakerWebService::requestDocument({{"email", "a&b=c+d"}}));
}

TEST(MakerWebServiceEnvelope, TravelsAsLatin1OrNotAtAll) {
    // "é" is one Latin-1 byte, E9.
    EXPECT_NE(MakerWebService::requestBody({{"name", "Zoé"}}).find("Zo%E9"), std::string::npos);
    // ë is in Latin-1 but the check mark is not, so the whole body comes back empty.
    EXPECT_EQ(MakerWebService::requestBody({{"name", "Zoë ✓"}}), "");
}

TEST(MakerWebServiceEnvelope, ReadsTrimmedFieldsOfTheResponse) {
    const auto reply = fnd::dictionaryForXMLString(
        xmlResponse("<status> 1\n</status><reason>\n  Mail sent.  \n</reason>"));
    ASSERT_TRUE(reply);
    const auto& response = MakerWebService::response(*reply);
    // Blanks and newlines around a value are dropped, so " 1\n" gives "1"; a missing element gives
    // an empty string.
    EXPECT_EQ(MakerWebService::responseField(response, "status"), "1");
    EXPECT_EQ(MakerWebService::responseField(response, "reason"), "Mail sent.");
    EXPECT_EQ(MakerWebService::responseField(response, "missing"), "");
    // An empty dictionary has no response part, so a null value comes back.
    EXPECT_TRUE(MakerWebService::response({}).isNull());
}

class MakerWebServiceTest : public MakerServiceFixture {};

TEST_F(MakerWebServiceTest, PostsTheFormToThePathOfTheConfiguredSite) {
    // The XML is padded with blanks and a tab, which send must still parse.
    service.route("/services/recover/main.php",
                  HttpReply::bytes("  " + xmlResponse("<reason>ok</reason>") + "\t", "text/xml"));
    const auto request =
        MakerWebService::request(MakerWebService::kRecoverPath, {{"action", "RecoverPassword"}});
    ASSERT_TRUE(request);
    EXPECT_EQ(request->timeoutInterval(), 60.0);
    std::optional<fnd::Value::Dictionary> reply;
    // send is called on a worker thread, not the test's own; the assertion needs runOnWorker to
    // report that the work ended.
    ASSERT_TRUE(runOnWorker([&] { reply = MakerWebService::send(*request); }));
    ASSERT_TRUE(reply);
    EXPECT_EQ(MakerWebService::responseField(MakerWebService::response(*reply), "reason"), "ok");
    const auto received = service.lastRequest("/services/recover/main.php");
    ASSERT_TRUE(received);
    EXPECT_EQ(received->method, "POST");
    // The server gets exactly the body requestBody builds for the same pairs, and the request has
    // no User-Agent header.
    EXPECT_EQ(received->body, MakerWebService::requestBody({{"action", "RecoverPassword"}}));
    EXPECT_FALSE(received->header("User-Agent"));
}

TEST_F(MakerWebServiceTest, AReplyLongerThanAServiceSendsIsRefused) {
    const auto request = MakerWebService::request(MakerWebService::kRecoverPath, {});
    ASSERT_TRUE(request);
    EXPECT_EQ(request->maximumBodyLength(), MakerWebService::kLongestReply);
    EXPECT_EQ(request->deadlineInterval(), MakerWebService::kDeadline);
    // One element of kLongestReply characters makes the whole reply longer than the request's cap.
    const std::string padded =
        xmlResponse("<reason>" + std::string(MakerWebService::kLongestReply, 'r') + "</reason>");
    service.route("/services/recover/main.php", HttpReply::bytes(padded, "text/xml"));
    // reply starts as an empty dictionary, so the later check shows that send replaced it with
    // nothing.
    std::optional<fnd::Value::Dictionary> reply = fnd::Value::Dictionary{};
    ASSERT_TRUE(runOnWorker([&] { reply = MakerWebService::send(*request); }));
    EXPECT_FALSE(reply);
}

TEST_F(MakerWebServiceTest, NothingComesBackFromAnUnreadableReplyOrAMissingSite) {
    // An HTML body that does not parse as a reply also gives nothing.
    service.route("/services/recover/main.php", HttpReply::bytes("<html>not a reply", "text/html"));
    const auto request = MakerWebService::request(MakerWebService::kRecoverPath, {});
    std::optional<fnd::Value::Dictionary> reply = fnd::Value::Dictionary{};
    ASSERT_TRUE(runOnWorker([&] { reply = MakerWebService::send(*request); }));
    EXPECT_FALSE(reply);

    // An empty site, a non-HTTP scheme, a URL with a query and text with no scheme all make
    // request fail.
    for (const char* site : {"", "ftp://example.org/", "http://example.org/?x=1", "no site"}) {
        defaults().setStringForKey(site, kMakerWebSiteURLKey);
        EXPECT_FALSE(MakerWebService::request(MakerWebService::kRecoverPath, {})) << site;
    }
    defaults().setStringForKey("http://example.org/base", kMakerWebSiteURLKey);
    // The path is joined below the site's own path, base, with a single slash between them.
    EXPECT_EQ(MakerWebService::request("services/x", {})->URL(),
              "http://example.org/base/services/x");
    // The domain is the host part of the same site setting.
    EXPECT_EQ(MakerSite::webSiteDomain(), "example.org");
}

}  // namespace
}  // namespace corvanella::test
