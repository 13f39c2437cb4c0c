/*
 * Pins down small helpers for containers, strings, versions, notifications and photo library URLs,
 * mostly through tables of inputs and expected outputs. Input that is out of range or cannot be
 * read gives null, nullopt or the unchanged URL rather than failing. The notification case
 * registers an observer keyed by a local address, posts from a worker under VirtualTime, and
 * removes the observer at the end so the shared default center keeps no closure over this case's
 * locals. The URL cases take an assets-library query URL to a filename, and to an external form
 * whose path carries id and ext, then back again.
 */
#include "core/util/FoundationAdditions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <memory>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/URL.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/Worker.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;

TEST(FoundationAdditions, GetObjectAtIndexAnswersNothingOutsideTheBounds) {
    const std::vector<std::string> empty;
    // Index 0 of an empty vector lies outside its bounds too.
    EXPECT_EQ(getObjectAtIndex(empty, 0), nullptr);

    std::vector<std::string> rows{"a", "b", "c"};
    // Negative, one past the end, and both int64 extremes must all miss. The extremes would land
    // in range if the bounds check wrapped when converting or adding the index.
    for (const std::int64_t index :
         {std::int64_t{-1}, std::int64_t{3}, std::numeric_limits<std::int64_t>::max(),
          std::numeric_limits<std::int64_t>::min()})
        EXPECT_EQ(getObjectAtIndex(rows, index), nullptr) << index;
    ASSERT_NE(getObjectAtIndex(rows, 2), nullptr);
    EXPECT_EQ(*getObjectAtIndex(rows, 2), "c");
    *getObjectAtIndex(rows, 0) = "z";
    EXPECT_EQ(rows[0], "z");
}

TEST(FoundationAdditions, LowercaseKeysKeepTheValuesAndTheLastOfEqualKeysWins) {
    // ÄLBUM checks that letters outside ASCII are lowered as well.
    const fnd::Value::Dictionary tags{
        {"ARTIST", "upper"}, {"Artist", "mixed"}, {"TITLE", "Song"}, {"ÄLBUM", "x"}};
    const auto lowered = dictionaryWithLowercaseKeys(tags);
    // Four keys fold to three because ARTIST and Artist both lower to artist.
    EXPECT_EQ(lowered.size(), 3u);
    // The dictionary's order puts "Artist" after "ARTIST".
    EXPECT_EQ(lowered.at("artist"), fnd::Value("mixed"));
    EXPECT_EQ(lowered.at("title"), fnd::Value("Song"));
    EXPECT_EQ(lowered.at("älbum"), fnd::Value("x"));
}

TEST(FoundationAdditions, PercentUnescapingReadsTheBytesAsUTF8) {
    // Only %XX sequences are replaced, so "+" stays a plus sign rather than becoming a space.
    EXPECT_EQ(stringByReplacingRFC3875PercentEscapes("a%20b%2Fc+d"), "a b/c+d");
    EXPECT_EQ(stringByReplacingRFC3875PercentEscapes("stra%C3%9Fe"), "straße");
    // Decoded bytes that are not valid UTF-8 make the whole result nullopt, and so does a sequence
    // cut short at the end.
    EXPECT_EQ(stringByReplacingRFC3875PercentEscapes("%FF%FE"), std::nullopt);
    EXPECT_EQ(stringByReplacingRFC3875PercentEscapes("%C3"), std::nullopt);
}

// Digit runs compare as numbers: 1.10 is newer than 1.9, and 2.0 is older than 10.0. An extra
// trailing component makes 1.0.1 newer than 1.0, and equal versions are neither older nor newer.
TEST(FoundationAdditions, VersionsCompareDigitRunsAsNumbers) {
    const struct {
        const char* version;
        const char* other;
        bool older;
        bool newer;
    } cases[] = {
        {"1.10", "1.9", false, true},     {"1.9", "1.9", false, false},
        {"1.2.9", "1.2.10", true, false}, {"2.0", "10.0", true, false},
        {"1.0.1", "1.0", false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isOlderVersionThan(c.version, c.other), c.older) << c.version << " " << c.other;
        EXPECT_EQ(isNewerVersionThan(c.version, c.other), c.newer) << c.version << " " << c.other;
    }
}

TEST(FoundationAdditions, AWorkerPostsOnTheMainThreadAndWaitsForTheDelivery) {
    test::VirtualTime time;
    std::atomic<bool> deliveredOnMain{false};
    std::atomic<int> deliveries{0};
    // Only the address of owner matters: it keys the observer so that it can be removed at the
    // end.
    const int owner = 0;
    fnd::NotificationCenter::defaultCenter().addObserver(
        &owner, "RefreshFilesViewController", [&](const fnd::Notification& n) {
            deliveredOnMain =
                fnd::RunLoop::main().isMainThread() && n.object == fnd::Value("Music");
            ++deliveries;
        });
    int seenByWorker = -1;
    ASSERT_TRUE(test::runOnWorker([&] {
        postNotificationOnMainThreadName("RefreshFilesViewController", "Music");
        // deliveries is read right after the post returns, so a value of 1 shows that the worker's
        // call waited until the main thread had delivered.
        seenByWorker = deliveries.load();
    }));
    EXPECT_EQ(seenByWorker, 1);
    EXPECT_TRUE(deliveredOnMain);

    // On the main thread it is delivered at once.
    postNotificationOnMainThreadName("RefreshFilesViewController", "Music");
    EXPECT_EQ(deliveries, 2);
    fnd::NotificationCenter::defaultCenter().removeObserver(&owner);
}

// A name needs the assets-library scheme and both id and ext, in either order. It is formed as id,
// a dot, then ext.
TEST(FoundationAdditions, APhotoLibraryItemIsNamedByItsIdAndExtension) {
    const struct {
        const char* url;
        std::optional<std::string> name;
    } cases[] = {
        {"assets-library://asset/asset.JPG?id=ABC&ext=JPG", "ABC.JPG"},
        {"assets-library://asset/asset.MOV?ext=MOV&id=F00-1", "F00-1.MOV"},
        {"assets-library://asset/asset.JPG?id=ABC", std::nullopt},
        {"assets-library://asset/asset.JPG?ext=JPG", std::nullopt},
        {"assets-library://asset/asset.JPG", std::nullopt},
        {"file:///photos/a.jpg?id=ABC&ext=JPG", std::nullopt},
        {"http://h/asset.JPG?id=ABC&ext=JPG", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto url = platform::fnd::URL::fromString(c.url);
        // Every entry must parse as a URL, so each nullopt comes from the helper and not from the
        // parser.
        ASSERT_TRUE(url) << c.url;
        EXPECT_EQ(toExternalFilename(*url), c.name) << c.url;
    }
}

// The external form carries the query in the path and comes back to the same URL; what either
// direction cannot turn stays as it was.
TEST(FoundationAdditions, APhotoLibraryURLTurnsIntoItsExternalFormAndBack) {
    const struct {
        const char* query;
        const char* external;
        const char* back;  // the variables in their own order
    } pairs[] = {
        {"assets-library://asset/asset.JPG?id=ABC&ext=JPG",
         "assets-library://asset/asset.JPG/assetExternalForm/ABC.JPG",
         "assets-library://asset/asset.JPG?id=ABC&ext=JPG"},
        {"assets-library://asset/asset.MOV?ext=MOV&id=F00-1",
         "assets-library://asset/asset.MOV/assetExternalForm/F00-1.MOV",
         "assets-library://asset/asset.MOV?id=F00-1&ext=MOV"},
        {"assets-library://asset/asset.JPG?id=a.b&ext=JPG",
         "assets-library://asset/asset.JPG/assetExternalForm/a.b.JPG",
         "assets-library://asset/asset.JPG?id=a.b&ext=JPG"},
    };
    for (const auto& pair : pairs) {
        const auto query = platform::fnd::URL::fromString(pair.query);
        ASSERT_TRUE(query) << pair.query;
        const auto external = toExternalForm(*query);
        EXPECT_EQ(external.absoluteString(), pair.external);
        EXPECT_EQ(fromExternalForm(external).absoluteString(), pair.back);
    }
    // The first four entries lack the scheme, id or ext, and stay as they are when turned outward.
    // The last three are not external forms (a query URL, an external name with no extension, and
    // an http URL), and stay as they are when turned back.
    const struct {
        const char* url;
        bool external;  // which direction is asked
    } unchanged[] = {
        {"assets-library://asset/asset.JPG?id=ABC", false},
        {"assets-library://asset/asset.JPG?ext=JPG", false},
        {"assets-library://asset/asset.JPG", false},
        {"file:///photos/a.jpg?id=ABC&ext=JPG", false},
        {"assets-library://asset/asset.JPG?id=ABC&ext=JPG", true},
        {"assets-library://asset/asset/assetExternalForm/ABC", true},
        {"http://h/asset.JPG/assetExternalForm/ABC.JPG", true},
    };
    for (const auto& c : unchanged) {
        const auto url = platform::fnd::URL::fromString(c.url);
        ASSERT_TRUE(url) << c.url;
        EXPECT_EQ((c.external ? fromExternalForm(*url) : toExternalForm(*url)).absoluteString(),
                  c.url);
    }
}

}  // namespace
}  // namespace corvanella
