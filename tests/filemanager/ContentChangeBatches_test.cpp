// How change notices of one folder are gathered until the main loop takes them.
#include "filemanager/ContentChangeBatches.h"

#include <gtest/gtest.h>

namespace corvanella {
namespace {

using Names = std::vector<std::string>;

// Only the first notice of a folder opens a batch and returns a handle. Each later notice of that
// folder returns nothing and folds into the open batch, so the 2000 repeated adds leave "Music"
// holding each name once, in order of first arrival. Folder "" keeps a batch of its own.
TEST(ContentChangeBatches, ABurstOpensOneBatchPerFolderWithEachNameOnce) {
    ContentChangeBatches batches;
    const auto music = batches.add("Music", "a.mp3.download");
    const auto root = batches.add("", "a.mp3.download");
    ASSERT_TRUE(music && root);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_FALSE(batches.add("Music", "a.mp3.download"));
        EXPECT_FALSE(batches.add("Music", "b.mp3.download"));
    }
    EXPECT_EQ(batches.take(music), (Names{"a.mp3.download", "b.mp3.download"}));
    EXPECT_EQ(batches.take(root), (Names{"a.mp3.download"}));
    // Taken: the next notice opens a new batch.
    EXPECT_TRUE(batches.add("Music", "a.mp3.download"));
}

// close ends the folder's open batch without taking it, so the next notice opens a second batch
// with a new handle. The later "b" joins that second batch. A batch is empty once taken, so taking
// `first` again yields nothing.
TEST(ContentChangeBatches, AnotherChangeOfTheFolderClosesItsBatch) {
    ContentChangeBatches batches;
    const auto first = batches.add("", "a");
    batches.close("");
    const auto second = batches.add("", "a");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_FALSE(batches.add("", "b"));
    EXPECT_EQ(batches.take(first), Names{"a"});
    EXPECT_EQ(batches.take(second), (Names{"a", "b"}));
    EXPECT_TRUE(batches.take(first).empty());
}

}  // namespace
}  // namespace corvanella
