/*
 * Runs the shared cloud file manager against a local test server under virtual time, once for
 * Dropbox and once for Drive. The fixture builds remote folders in the service's own form, starts
 * listings through the manager's callbacks and advances virtual time until one fires. The tests
 * cover paging, 64-bit sizes, retries after throttling and server errors, token refresh and its
 * failures, deletion and folder creation, counting the server's requests to check how often each
 * call is sent.
 */
#include "platform/cloud/CloudFileManager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/cloud/CloudError.h"
#include "platform/cloud/CloudRetry.h"
#include "platform/cloud/CloudServiceManager.h"
#include "platform/cloud/CloudServiceSession.h"
#include "tests/support/CloudTestKit.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"

namespace corvanella::test {
namespace {

namespace fnd = platform::fnd;
namespace svc = platform::services;
namespace fs = std::filesystem;

class CloudFiles : public ::testing::TestWithParam<CloudTestService> {
  protected:
    // Runs after all members are built, `session` included, since members are initialized before
    // the constructor body.
    CloudFiles() { pointCloudServicesAt(server); }

    CloudTestService service() const { return GetParam(); }
    bool isDropbox() const { return service() == CloudTestService::Dropbox; }

    // A remote folder with `files` (name, contents) and `folders`, in the account's top folder
    // (Dropbox) or below it (Drive); answers its URL.
    fnd::URL makeFolder(const std::string& name,
                        const std::vector<std::pair<std::string, std::string>>& files,
                        const std::vector<std::string>& folders = {}) {
        // Dropbox folders are real directories under the server's root, addressed by name; Drive
        // folders are registered with the server and addressed by the id it returns. Both URLs end
        // in `/`, marking a folder.
        const fnd::URL top = session->baseURL();
        if (isDropbox()) {
            const fs::path folder = server.dropboxRoot() / name;
            fs::create_directories(folder);
            for (const auto& [file, contents] : files) std::ofstream(folder / file) << contents;
            for (const auto& sub : folders) fs::create_directories(folder / sub);
            return *fnd::URL::fromString(top.absoluteString() + name + "/");
        }
        const std::string id = server.addDriveFolder(name);
        for (const auto& [file, contents] : files) server.addDriveFile(file, contents, id);
        for (const auto& sub : folders) server.addDriveFolder(sub, id);
        return *fnd::URL::fromString(top.absoluteString() + id + "/");
    }

    struct Listing {
        std::optional<svc::CloudItems> items;
        std::optional<fnd::Error> error;
    };
    // Waits at most `limit` virtual seconds; if neither callback runs by then, both optionals come
    // back empty.
    Listing list(const fnd::URL& folder, double limit = 30) {
        Listing listing;
        bool done = false;
        svc::CloudFileManager::sharedManager().contentsOfDirectoryAtURL(
            folder,
            [&](svc::CloudItems items) {
                listing.items = std::move(items);
                done = true;
            },
            [&](const fnd::Error& error) {
                listing.error = error;
                done = true;
            });
        // The callbacks only fire as virtual time advances, so the listing is driven to completion
        // here.
        time.runUntil([&] { return done; }, limit);
        return listing;
    }

    // Sorted, so tests need not depend on the order the server lists entries in.
    static std::vector<std::string> names(const svc::CloudItems& items) {
        std::vector<std::string> result;
        for (const auto& item : items) result.push_back(item->filename());
        std::sort(result.begin(), result.end());
        return result;
    }

    VirtualTime time;
    TempHome home;
    CloudTestServer server;
    // Declared after `server`, so the server exists when the account is linked against it.
    std::shared_ptr<svc::CloudServiceSession> session = linkCloudAccount(server, GetParam());
};

TEST_P(CloudFiles, ListsEveryPageOfAFolderWithKindsAndSizes) {
    // Two entries a page forces the manager to follow continuation requests to get the whole
    // folder.
    server.setPageSize(2);
    const auto folder =
        makeFolder("Docs", {{"a.mp3", "12345"}, {"b.txt", ""}, {"c.pdf", "x"}}, {"Sub", "Other"});
    const auto listing = list(folder);
    ASSERT_TRUE(listing.items) << listing.error->localizedDescription;
    EXPECT_EQ(names(*listing.items),
              (std::vector<std::string>{"Other", "Sub", "a.mp3", "b.txt", "c.pdf"}));
    // Five entries, two a page: three pages.
    const int pages = isDropbox()
                          ? server.requestCount("/dropbox/api/2/files/list_folder") +
                                server.requestCount("/dropbox/api/2/files/list_folder/continue")
                          : server.requestCount("/google/api/drive/v3/files");
    EXPECT_EQ(pages, 3);
    for (const auto& item : *listing.items) {
        // Only the two subfolders may report themselves as directories.
        EXPECT_EQ(item->isDirectory(), item->filename() == "Sub" || item->filename() == "Other");
        const std::string url = item->url().absoluteString();
        // `rfind(prefix, 0) == 0` is a starts-with test: every item URL must lie inside the listed
        // folder.
        EXPECT_EQ(url.rfind(folder.absoluteString(), 0), 0u) << url;
        // A URL ending in `/` marks a folder, matching the convention `makeFolder` uses.
        EXPECT_EQ(url.back() == '/', item->isDirectory());
        if (item->filename() != "a.mp3") continue;
        EXPECT_EQ(item->size(), 5);
        if (isDropbox()) {
            // The MIME type is checked for Dropbox only.
            EXPECT_EQ(item->mimeType(), "audio/mpeg");
        }
    }
}

TEST_P(CloudFiles, SizesPastFourGibibytesStayExact) {
    // 5 GiB + 7 = 5368709127 bytes, past what 32 bits can hold, so any narrowing of the size would
    // show.
    constexpr std::int64_t kSize = (std::int64_t{5} << 30) + 7;
    fnd::URL folder = makeFolder("Big", {{"big.bin", ""}});
    // On Drive the file is found through the folder's children, taking the id from the folder
    // URL's last component.
    const fs::path file =
        isDropbox() ? server.dropboxRoot() / "Big" / "big.bin"
                    : server.driveFilePath(server.driveChildren(folder.lastPathComponent())[0].id);
    fs::resize_file(file, kSize);  // sparse
    const auto listing = list(folder);
    ASSERT_TRUE(listing.items && listing.items->size() == 1u);
    EXPECT_EQ(listing.items->front()->size(), kSize);
}

TEST_P(CloudFiles, PassingRefusalsAreSentAgainAfterTheirPause) {
    const auto folder = makeFolder("Docs", {{"a.txt", "a"}});
    const std::string path =
        isDropbox() ? "/dropbox/api/2/files/list_folder" : "/google/api/drive/v3/files";
    // The faults are queued in order: a 429 with a seven-second pause, then a 503, both on the
    // listing path only.
    server.addFault(CloudFault::tooManyRequests(7, path));
    server.addFault(CloudFault::withStatus(503, path));
    bool done = false;
    svc::CloudItems items;
    svc::CloudFileManager::sharedManager().contentsOfDirectoryAtURL(
        folder,
        [&](svc::CloudItems listed) {
            items = std::move(listed);
            done = true;
        },
        [&](const fnd::Error&) { done = true; });
    // The first request must go out within a second of starting.
    ASSERT_TRUE(time.runUntil([&] { return server.requestCount(path) == 1; }, 1));
    time.runFor(6.5);  // Retry-After: 7 has not passed yet
    EXPECT_EQ(server.requestCount(path), 1);
    ASSERT_TRUE(time.runUntil([&] { return done; }, 30));
    EXPECT_EQ(server.requestCount(path), 3);  // the 429, the 503, the answer
    EXPECT_EQ(names(items), std::vector<std::string>{"a.txt"});
}

// The 500 fault outlasts every retry, so the listing must end in that status after the first try
// plus `kCloudMaxRetries` retries; the 120-second limit leaves room for the pauses between them.
TEST_P(CloudFiles, ServerErrorsThatGoOnEndInTheirStatus) {
    const auto folder = makeFolder("Docs", {});
    server.addFault(CloudFault::withStatus(500, {}, 100));
    const auto listing = list(folder, 120);
    ASSERT_TRUE(listing.error);
    EXPECT_TRUE(svc::isCloudHTTPStatusError(*listing.error, 500));
    EXPECT_EQ(static_cast<int>(server.requests().size()), svc::kCloudMaxRetries + 1);
}

TEST_P(CloudFiles, AnExpiredTokenIsRefreshedOnceAndTheCallSentAgain) {
    const auto folder = makeFolder("Docs", {{"a.txt", "a"}});
    // Kept to show the refresh stored a different token.
    const auto before = session->accessToken();
    server.addFault(CloudFault::expiredTokens());
    const auto listing = list(folder);
    ASSERT_TRUE(listing.items);
    EXPECT_EQ(names(*listing.items), std::vector<std::string>{"a.txt"});
    const std::string tokenPath =
        isDropbox() ? "/dropbox/api/oauth2/token" : "/google/oauth2/token";
    // Exactly one refresh request: the expired token is refreshed once, not on each retry.
    EXPECT_EQ(server.requestCount(tokenPath), 1);
    ASSERT_TRUE(session->accessToken());
    EXPECT_NE(session->accessToken(), before);  // the new token is kept in the store
}

// The services answer a refresh with an access token alone: the stored refresh token stays,
// so the next expiry is refreshed as well as the first.
TEST_P(CloudFiles, ARefreshAnswerWithoutARefreshTokenKeepsTheStoredOne) {
    const auto folder = makeFolder("Docs", {{"a.txt", "a"}});
    const auto& registry = session->service();
    // Reads the stored account record afresh on each call, so changes made by a refresh are seen.
    const auto stored = [&] {
        return svc::CloudAccountRecord::load(registry.credentialServiceName(),
                                             session->accountKey());
    };
    ASSERT_TRUE(stored());
    const std::string refreshToken = stored()->refreshToken;
    // Three expiries in a row, each needing its own refresh, show the kept refresh token still
    // works after the first.
    for (int expiry = 1; expiry <= 3; ++expiry) {
        SCOPED_TRACE(expiry);
        server.addFault(CloudFault::expiredTokens());
        const auto listing = list(folder);
        ASSERT_TRUE(listing.items) << listing.error->localizedDescription;
        ASSERT_TRUE(stored());
        EXPECT_EQ(stored()->refreshToken, refreshToken);
    }
    EXPECT_EQ(
        server.requestCount(isDropbox() ? "/dropbox/api/oauth2/token" : "/google/oauth2/token"), 3);
}

// The access token fails and the refresh is refused, so the listing must end in a 401.
TEST_P(CloudFiles, ARefusedRefreshIsTheExpiredLogin) {
    const auto folder = makeFolder("Docs", {});
    server.expireAccessTokens();
    server.revokeRefreshTokens();
    const auto listing = list(folder);
    ASSERT_TRUE(listing.error);
    EXPECT_TRUE(svc::isCloudHTTPStatusError(*listing.error, 401));
}

// Once the session is unlinked, the manager reports the expired login without sending anything to
// the server.
TEST_P(CloudFiles, AnAccountNoLongerLinkedIsTheExpiredLogin) {
    const auto folder = makeFolder("Docs", {});
    session->service().unlinkSession(*session);
    const auto listing = list(folder);
    ASSERT_TRUE(listing.error);
    EXPECT_TRUE(svc::isCloudHTTPStatusError(*listing.error, 401));
    EXPECT_TRUE(server.requests().empty());
}

TEST_P(CloudFiles, AMissingFolderIsTheServicesOwnRefusal) {
    const fnd::URL missing = *fnd::URL::fromString(session->baseURL().absoluteString() +
                                                   (isDropbox() ? "Nowhere/" : "nosuchid/"));
    const auto listing = list(missing);
    ASSERT_TRUE(listing.error);
    // Each service refuses a missing folder with its own status, 409 from Dropbox and 404 from
    // Drive, and the error carries a description.
    EXPECT_TRUE(svc::isCloudHTTPStatusError(*listing.error, isDropbox() ? 409 : 404));
    EXPECT_FALSE(listing.error->localizedDescription.empty());
    EXPECT_EQ(server.requests().size(), 1u);  // not sent again
}

TEST_P(CloudFiles, DeletesAnItemAndReportsAMissingOne) {
    const auto folder = makeFolder("Docs", {{"a.txt", "a"}, {"b.txt", "b"}});
    auto items = *list(folder).items;
    const auto a = *std::find_if(items.begin(), items.end(),
                                 [](const auto& item) { return item->filename() == "a.txt"; });
    std::optional<bool> deleted;
    // Resets `deleted` first, so each call's outcome is read from that call alone.
    const auto remove = [&] {
        deleted.reset();
        svc::CloudFileManager::sharedManager().deleteItemAtURL(
            a->url(), [&] { deleted = true; }, [&](const fnd::Error&) { deleted = false; });
        time.runUntil([&] { return deleted.has_value(); }, 30);
    };
    remove();
    EXPECT_EQ(deleted, true);
    EXPECT_EQ(names(*list(folder).items), std::vector<std::string>{"b.txt"});
    // Deleting the same item a second time must reach the failure callback.
    remove();
    EXPECT_EQ(deleted, false);
}

TEST_P(CloudFiles, MakesAFolderAndSendsACreationOnlyOnce) {
    const auto parent = makeFolder("Docs", {});
    std::shared_ptr<svc::CloudItemMetadata> created;
    std::optional<fnd::Error> error;
    // Clears both results first, so `runUntil` waits for this call's answer and not a previous
    // one.
    const auto create = [&](const std::string& name) {
        created.reset();
        error.reset();
        svc::CloudFileManager::sharedManager().createDirectoryNamedInParentURL(
            name, parent, [&](auto folder) { created = folder; },
            [&](const fnd::Error& e) { error = e; });
        time.runUntil([&] { return created || error; }, 30);
    };
    create("New");
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->isDirectory());
    EXPECT_EQ(created->filename(), "New");
    EXPECT_EQ(created->url().absoluteString().rfind(parent.absoluteString(), 0), 0u);
    // The new folder's URL must be listable and empty.
    EXPECT_EQ(names(*list(created->url()).items), std::vector<std::string>{});

    const auto before = server.requests().size();
    // With a 503 fault, folder creation must fail after exactly one request, not be retried like
    // the listing.
    server.addFault(CloudFault::withStatus(503));
    create("Other");
    ASSERT_TRUE(error);
    EXPECT_TRUE(svc::isCloudHTTPStatusError(*error, 503));
    EXPECT_EQ(server.requests().size(), before + 1);
}

// Standalone Dropbox test: services are pointed at the server before the account is linked, and
// creating a folder over an existing directory must fail with 409 and mention a conflict.
TEST(CloudFilesDropbox, AFolderThatExistsIsAConflict) {
    VirtualTime time;
    TempHome home;
    CloudTestServer server;
    pointCloudServicesAt(server);
    const auto session = linkCloudAccount(server, CloudTestService::Dropbox);
    fs::create_directories(server.dropboxRoot() / "Taken");
    std::optional<fnd::Error> error;
    svc::CloudFileManager::sharedManager().createDirectoryNamedInParentURL(
        "Taken", session->baseURL(), [](auto) {}, [&](const fnd::Error& e) { error = e; });
    ASSERT_TRUE(time.runUntil([&] { return error.has_value(); }, 30));
    EXPECT_TRUE(svc::isCloudHTTPStatusError(*error, 409));
    EXPECT_NE(error->localizedDescription.find("conflict"), std::string::npos);
}

// Runs every `CloudFiles` test once per service, naming each instance with `cloudTestServiceName`.
INSTANTIATE_TEST_SUITE_P(BothServices, CloudFiles,
                         ::testing::Values(CloudTestService::Dropbox, CloudTestService::Drive),
                         cloudTestServiceName);

}  // namespace
}  // namespace corvanella::test
