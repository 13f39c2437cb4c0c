/*
 * Unit-tests service helpers that need no server. They cover remote path splitting and child URL
 * building, list-reply parsing for both services, delete, download and token requests, retry
 * delays, Content-Range parsing and PKCE values. url() and reply() build the inputs, and the API
 * objects are built from each kind's default settings.
 */
#include <gtest/gtest.h>

#include "platform/cloud/CloudRetry.h"
#include "platform/cloud/CloudURLs.h"
#include "platform/cloud/DriveAPI.h"
#include "platform/cloud/DropboxAPI.h"
#include "platform/cloud/OAuthPKCE.h"

namespace corvanella::test {
namespace {

namespace fnd = platform::fnd;
namespace svc = platform::services;

// Dereferences the parse result, so it is only used with strings that are known to parse.
fnd::URL url(const std::string& text) {
    return *fnd::URL::fromString(text);
}

// Builds a canned response from the given status, body and headers, with the body and headers
// empty by default.
svc::CloudHTTPResponse reply(long status, std::string body = {},
                             fnd::HTTPHeaderFields headers = {}) {
    svc::CloudHTTPResponse response;
    response.statusCode = status;
    response.body = std::move(body);
    response.headers = std::move(headers);
    return response;
}

// Levels are percent-decoded, so "My%20File.txt" becomes "My File.txt", and the top folder gives
// an empty list. A path is refused as a whole when a level is "..", decodes to one containing '/'
// or a NUL byte, or is the byte %FF. childURL escapes the name, adds a trailing slash only for
// directories, and accepts a parent with or without one. It refuses ".." and names containing '/'.
TEST(CloudURLs, ALevelOfARemotePathIsOneSafeName) {
    EXPECT_EQ(svc::remotePathComponents(url("dropbox://a1/Docs/My%20File.txt")),
              (std::vector<std::string>{"Docs", "My File.txt"}));
    EXPECT_EQ(svc::remotePathComponents(url("dropbox://a1/")), std::vector<std::string>{});
    for (const char* hostile : {"dropbox://a1/Docs/../x", "dropbox://a1/a%2Fb",
                                "dropbox://a1/%2E%2E", "dropbox://a1/a%00b", "dropbox://a1/%FF"})
        EXPECT_FALSE(svc::remotePathComponents(url(hostile))) << hostile;
    EXPECT_EQ(svc::childURL(url("gdrive://a1/f1/"), "a b", false)->absoluteString(),
              "gdrive://a1/f1/a%20b");
    EXPECT_EQ(svc::childURL(url("gdrive://a1/f1"), "f2", true)->absoluteString(),
              "gdrive://a1/f1/f2/");
    EXPECT_FALSE(svc::childURL(url("gdrive://a1/"), "..", true));
    EXPECT_FALSE(svc::childURL(url("gdrive://a1/"), "a/b", false));
}

TEST(CloudServiceAPI, ListingEntriesThatAreNoSingleLevelAreLeftOut) {
    const svc::DropboxAPI dropbox(
        svc::CloudServiceSettings::defaultsFor(svc::CloudServiceKind::Dropbox));
    // Of the five entries, only ok.txt survives. The others are rejected for a ".." name, a
    // two-level name, an empty name, and a deleted tag. The item's url keeps the parent's case
    // plus the name, while canonicalURL comes from path_lower. has_more set to false leaves no
    // next page token.
    const auto page = dropbox.parseListPage(url("dropbox://a1/Docs/"), reply(200, R"({"entries":[
            {".tag":"file","name":"ok.txt","path_lower":"/docs/ok.txt","size":3},
            {".tag":"file","name":"..","size":1},
            {".tag":"folder","name":"a/b"},
            {".tag":"file","name":""},
            {".tag":"deleted","name":"gone.txt"}],"cursor":"c","has_more":false})"));
    ASSERT_TRUE(page);
    ASSERT_EQ(page->items.size(), 1u);
    EXPECT_EQ(page->items[0]->url().absoluteString(), "dropbox://a1/Docs/ok.txt");
    EXPECT_EQ(page->items[0]->canonicalURL().absoluteString(), "dropbox://a1/docs/ok.txt");
    EXPECT_FALSE(page->nextPageToken);

    const svc::DriveAPI drive(
        svc::CloudServiceSettings::defaultsFor(svc::CloudServiceKind::GoogleDrive));
    // Drive items are addressed by id, so a hostile name still gives a usable item, but the id
    // "../x" drops its entry. The string size 4294967296, one past the largest 32-bit unsigned
    // value, must come through exactly. The folder mime type marks a directory, and a top-level
    // JSON array yields no page.
    const auto files = drive.parseListPage(url("gdrive://a1/"), reply(200, R"({"files":[
            {"id":"abc_1-2","name":"../../etc","mimeType":"text/plain","size":"4294967296"},
            {"id":"../x","name":"bad id"},
            {"id":"f9","name":"Sub","mimeType":"application/vnd.google-apps.folder"}],
            "nextPageToken":"p2"})"));
    ASSERT_TRUE(files);
    ASSERT_EQ(files->items.size(), 2u);
    // A name is only shown: the item is addressed by its id.
    EXPECT_EQ(files->items[0]->url().absoluteString(), "gdrive://a1/abc_1-2");
    EXPECT_EQ(files->items[0]->size(), std::int64_t{4294967296});
    EXPECT_TRUE(files->items[1]->isDirectory());
    EXPECT_EQ(files->nextPageToken, "p2");
    EXPECT_FALSE(drive.parseListPage(url("gdrive://a1/"), reply(200, "[1]")));
}

// The top folder of either service yields no delete or download request. The delete body carries
// the decoded UTF-8 path. The download header comes first and holds the path, and the second
// header turns offset 5 into a Range from byte 5.
TEST(CloudServiceAPI, TheTopFolderIsNeverDeletedNorDownloaded) {
    const svc::DropboxAPI dropbox(
        svc::CloudServiceSettings::defaultsFor(svc::CloudServiceKind::Dropbox));
    const svc::DriveAPI drive(
        svc::CloudServiceSettings::defaultsFor(svc::CloudServiceKind::GoogleDrive));
    EXPECT_FALSE(dropbox.deleteRequest(url("dropbox://a1/")));
    EXPECT_FALSE(drive.deleteRequest(url("gdrive://a1/")));
    EXPECT_FALSE(dropbox.downloadRequest(url("dropbox://a1/"), 0, "/tmp/x"));
    const auto request = dropbox.deleteRequest(url("dropbox://a1/D%C3%A9j%C3%A0/x.txt"));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->body, R"({"path":"/Déjà/x.txt"})");
    // Arguments in a header field are plain ASCII.
    const auto download =
        dropbox.downloadRequest(url("dropbox://a1/D%C3%A9j%C3%A0.txt"), 5, "/tmp/x");
    ASSERT_TRUE(download);
    EXPECT_EQ(download->headers[0].second, R"({"path":"/D\u00e9j\u00e0.txt"})");
    EXPECT_EQ(download->headers[1], (std::pair<std::string, std::string>{"Range", "bytes=5-"}));
}

// Without a secret, the refresh body ends at client_id. With one, client_secret comes last and is
// form-encoded, with '&' becoming %26, as is the redirect URI.
TEST(CloudServiceAPI, AClientSecretGoesOnlyWhenTheUserSetOne) {
    auto settings = svc::CloudServiceSettings::defaultsFor(svc::CloudServiceKind::GoogleDrive);
    settings.clientId = "id";
    EXPECT_EQ(svc::DriveAPI(settings).refreshRequest("r").body,
              "grant_type=refresh_token&refresh_token=r&client_id=id");
    settings.clientSecret = "s&t";
    EXPECT_EQ(
        svc::DriveAPI(settings).codeExchangeRequest("c", "v", "http://127.0.0.1:1/").body,
        "grant_type=authorization_code&code=c&client_id=id&redirect_uri=http%3A%2F%2F127.0.0.1%"
        "3A1%2F&code_verifier=v&client_secret=s%26t");
}

// A Retry-After header is honoured whatever its case, and a large value is capped at
// kCloudLongestRetryAfter. Without it the pause doubles from 1 second: attempt 1 waits 1, attempt
// 3 waits 4, and attempt 2 of a lost connection waits 2. No pause is given past kCloudMaxRetries,
// for success or client-error statuses, or for a failed secure connection.
TEST(CloudRetry, PausesFollowTheServiceOrGrow) {
    const auto limited = reply(429, {}, {{"Retry-After", "7"}});
    EXPECT_EQ(svc::cloudRetryDelay(&limited, nullptr, 1), 7.0);
    const auto huge = reply(429, {}, {{"retry-after", "999999"}});
    EXPECT_EQ(svc::cloudRetryDelay(&huge, nullptr, 1), svc::kCloudLongestRetryAfter);
    const auto busy = reply(503);
    EXPECT_EQ(svc::cloudRetryDelay(&busy, nullptr, 1), 1.0);
    EXPECT_EQ(svc::cloudRetryDelay(&busy, nullptr, 3), 4.0);
    EXPECT_FALSE(svc::cloudRetryDelay(&busy, nullptr, svc::kCloudMaxRetries + 1));
    const fnd::Error lost{
        fnd::Error::kURLErrorDomain, fnd::Error::kURLErrorNetworkConnectionLost, {}, {}};
    EXPECT_EQ(svc::cloudRetryDelay(nullptr, &lost, 2), 2.0);
    for (const long status : {200L, 400L, 401L, 404L, 409L}) {
        const auto answer = reply(status);
        EXPECT_FALSE(svc::cloudRetryDelay(&answer, nullptr, 1)) << status;
    }
    const fnd::Error untrusted{
        fnd::Error::kURLErrorDomain, fnd::Error::kURLErrorSecureConnectionFailed, {}, {}};
    EXPECT_FALSE(svc::cloudRetryDelay(nullptr, &untrusted, 1));
}

// 5368709120 is 5 GiB, so the offsets must be parsed as 64-bit. A '*' total gives -1. Refused
// inputs are a reversed range, an end at or past the total, a negative start, a unit other than
// bytes, and a missing total.
TEST(CloudHTTP, ContentRangesAreReadStrictly) {
    const auto range = svc::parseContentRange("bytes 5368709120-5368709129/5368709130");
    ASSERT_TRUE(range);
    EXPECT_EQ(range->first, std::int64_t{5368709120});
    EXPECT_EQ(range->total, std::int64_t{5368709130});
    EXPECT_EQ(svc::parseContentRange("bytes 0-9/*")->total, -1);
    for (const char* bad :
         {"bytes 9-0/10", "bytes 0-10/10", "bytes -1-2/3", "items 0-1/2", "bytes 0-1"})
        EXPECT_FALSE(svc::parseContentRange(bad)) << bad;
}

TEST(OAuthPKCE, TheChallengeIsTheVerifiersSHA256InBase64URL) {
    // The worked example of RFC 7636.
    EXPECT_EQ(svc::OAuthPKCE::challengeForVerifier("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    // Two generate() calls must differ in both verifier and state. The verifier is 43 characters
    // long and its challenge matches challengeForVerifier.
    const auto first = svc::OAuthPKCE::generate();
    const auto second = svc::OAuthPKCE::generate();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->verifier.size(), 43u);
    EXPECT_NE(first->verifier, second->verifier);
    EXPECT_NE(first->state, second->state);
    EXPECT_EQ(first->challenge, svc::OAuthPKCE::challengeForVerifier(first->verifier));
}

}  // namespace
}  // namespace corvanella::test
