/*
 * Tests FolderReadAhead against the plain folder reader it wraps. A folder is first read straight
 * through to get the expected entries in order. Then seven read-ahead listings of it are drained a
 * batch at a time in turn, and each must match. Entries are compared through Seen, which keeps a
 * name, a type and a size.
 */
#include "platform/net/FolderReadAhead.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TempHome.h"

namespace platform::net {
namespace {

using corvanella::test::TempHome;
namespace fs = std::filesystem;

// What a listing shows of an entry.
struct Seen {
    std::string name;
    std::optional<fnd::FileAttributes::Type> type;
    // A size of -1 and an empty type stand for an entry listed without attributes, as a link is.
    std::int64_t size = -1;
    bool operator==(const Seen&) const = default;
};

Seen seen(const DocumentRoot::FolderReader::Entry& entry) {
    if (!entry.attributes) return {entry.name, std::nullopt};
    return {entry.name, entry.attributes->type, entry.attributes->size};
}

std::vector<Seen> readInOrder(const DocumentRoot& root, const std::string& path) {
    auto reader = root.readFolder(path);
    std::vector<Seen> entries;
    while (auto entry = reader->next()) entries.push_back(seen(*entry));
    return entries;
}

TEST(FolderReadAhead, GivesEveryEntryInTheFoldersOrderWithItsAttributes) {
    TempHome home;
    // Sizes run from 0 to 6 bytes (i % 7), so attributes mixed up between entries would show.
    for (int i = 0; i < 1000; ++i)
        home.writeFile("Documents/many/entry " + std::to_string(i) + ".txt",
                       std::string(std::size_t(i % 7), 'x'));
    fs::create_directory(home.documents() / "many" / "folder");
    fs::create_symlink(home.path(), home.documents() / "many" / "link");
    home.writeFile("Documents/few/one.txt", "1");
    home.writeFile("Documents/few/two.txt", "22");
    const auto root = DocumentRoot::open(home.documents().string());
    ASSERT_TRUE(root);

    for (const std::string path : {"many", "few"}) {
        SCOPED_TRACE(path);
        const auto expected = readInOrder(*root, path);
        ASSERT_GE(expected.size(), 2u);
        // More listings at once than may read ahead: the others read in place, alike. They
        // are taken a batch each in turn, and one is left after its first batch.
        std::vector<std::unique_ptr<FolderReadAhead>> listings;
        for (int i = 0; i < 7; ++i)
            listings.push_back(std::make_unique<FolderReadAhead>(*root->readFolder(path)));
        std::vector<std::vector<Seen>> got(listings.size());
        for (bool more = true; more;) {
            more = false;
            for (std::size_t i = 0; i < listings.size(); ++i) {
                if (!listings[i]) continue;
                const auto batch = listings[i]->nextBatch();
                for (const auto& entry : batch) got[i].push_back(seen(entry));
                // A listing is dropped once it gives an empty batch. The first one is dropped
                // after any batch that leaves it short of the whole folder, so its reader is
                // destroyed mid-folder while the others go on.
                if (batch.empty() || (i == 0 && got[i].size() < expected.size()))
                    listings[i].reset();
                else
                    more = true;
            }
        }
        for (std::size_t i = 1; i < got.size(); ++i) EXPECT_EQ(got[i], expected) << i;
        // The one left early had a beginning of the listing.
        ASSERT_LE(got[0].size(), expected.size());
        // std::equal against the start of expected checks that what the early-dropped listing gave
        // is a prefix of the full order.
        EXPECT_TRUE(std::equal(got[0].begin(), got[0].end(), expected.begin()));
    }
}

}  // namespace
}  // namespace platform::net
