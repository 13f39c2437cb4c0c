/*
 * Runs CloudFileManager directory listings against a local CloudTestServer, once as Dropbox and
 * once as Drive, through a parameterized fixture. The fixture links an account for the parameter
 * and points the cloud services at the server; makeFolder plants a folder the way each service
 * stores one, and list starts contentsOfDirectoryAtURL and advances VirtualTime until either
 * callback has run or the limit passes. The test forces paging and checks that every page is
 * fetched and that names, kinds, sizes and URLs of the items come out right.
 */
#include "platform/services/CloudFileManager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/services/CloudError.h"
#include "platform/services/CloudServiceManager.h"
#include "platform/services/CloudServiceSession.h"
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
    // The constructor body runs after every member initializer, so session is already linked when
    // the services are pointed at the server.
    CloudFiles() { pointCloudServicesAt(server); }

    CloudTestService service() const { return GetParam(); }
    bool isDropbox() const { return service() == CloudTestService::Dropbox; }

    // A remote folder with `files` (name, contents) and `folders`, in the account's top folder
    // (Dropbox) or below it (Drive); answers its URL.
    fnd::URL makeFolder(const std::string& name,
                        const std::vector<std::pair<std::string, std::string>>& files,
                        const std::vector<std::string>& folders = {}) {
        // Dropbox folders are addressed by name under the base URL and Drive folders by the id the
        // server hands out; both URLs end in "/".
        const fnd::URL top = session->baseURL();
        if (isDropbox()) {
            const fs::path folder = server.dropboxRoot() / name;
            fs::create_directories(folder);
            // Dropbox contents are real files under the server's dropboxRoot, while Drive contents
            // are registered with the server under the folder's id.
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
    // The callbacks only set fields of the local listing and the done flag; runUntil advances
    // VirtualTime until done or until limit passes, so the answer has items, an error, or neither
    // when nothing came in time.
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
        time.runUntil([&] { return done; }, limit);
        return listing;
    }

    // Sorted so comparisons do not depend on the order in which a service lists entries.
    static std::vector<std::string> names(const svc::CloudItems& items) {
        std::vector<std::string> result;
        for (const auto& item : items) result.push_back(item->filename());
        std::sort(result.begin(), result.end());
        return result;
    }

    VirtualTime time;
    TempHome home;
    CloudTestServer server;
    std::shared_ptr<svc::CloudServiceSession> session = linkCloudAccount(server, GetParam());
};

TEST_P(CloudFiles, ListsEveryPageOfAFolderWithKindsAndSizes) {
    // Two entries a page makes the five entries of the folder need continuation requests.
    server.setPageSize(2);
    const auto folder = makeFolder("Docs", {{"a.mp3", "12345"}, {"b.txt", ""}, {"c.pdf", "x"}},
                                   {"Sub", "Other"});
    const auto listing = list(folder);
    ASSERT_TRUE(listing.items) << listing.error->localizedDescription;
    EXPECT_EQ(names(*listing.items),
              (std::vector<std::string>{"Other", "Sub", "a.mp3", "b.txt", "c.pdf"}));
    // Five entries, two a page: three pages.
    const int pages = isDropbox() ? server.requestCount("/dropbox/api/2/files/list_folder") +
                                        server.requestCount("/dropbox/api/2/files/list_folder/continue")
                                  : server.requestCount("/google/api/drive/v3/files");
    // Dropbox uses one request for the first page and another endpoint for each further page, so
    // both counts are added; Drive serves every page from the same endpoint.
    EXPECT_EQ(pages, 3);
    for (const auto& item : *listing.items) {
        EXPECT_EQ(item->isDirectory(), item->filename() == "Sub" || item->filename() == "Other");
        const std::string url = item->url().absoluteString();
        // rfind with start 0 finds the prefix only at position 0, so this checks that each item's
        // URL begins with the folder's URL.
        EXPECT_EQ(url.rfind(folder.absoluteString(), 0), 0u) << url;
        // A trailing slash marks a folder, and only a folder.
        EXPECT_EQ(url.back() == '/', item->isDirectory());
        if (item->filename() != "a.mp3") continue;
        EXPECT_EQ(item->size(), 5);
        // Only Dropbox is expected to report a MIME type for a.mp3.
        if (isDropbox()) EXPECT_EQ(item->mimeType(), "audio/mpeg");
    }
}

// The name generator gives the two instances the readable suffixes Dropbox and Drive.
INSTANTIATE_TEST_SUITE_P(BothServices, CloudFiles,
                         ::testing::Values(CloudTestService::Dropbox, CloudTestService::Drive),
                         [](const auto& info) {
                             return info.param == CloudTestService::Dropbox ? "Dropbox" : "Drive";
                         });

}  // namespace
}  // namespace corvanella::test
