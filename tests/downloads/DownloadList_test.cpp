/*
 * Checks the list that keeps downloads between runs: where it lives, how downloadListEntry turns
 * an item into a dictionary, and how readDownloadList turns the file back into items. It also
 * checks what reading does to statuses, odd entries and damaged files. Each case gets a fresh
 * home; write stores a list at the real list path, and the case reads it back and compares.
 * Reading maps statuses as if no transfer survived the restart, and a file that holds no array
 * gives no result and is moved aside.
 */
#include "downloads/DownloadList.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/filestore/FileItem.h"
#include "downloads/DownloadItem.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/TempHome.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;

class DownloadList : public ::testing::Test {
  protected:
    test::TempHome home;
    std::string path = downloadListPath();

    // writePropertyListToFile gives a false value on success, hence ASSERT_FALSE. Inside a helper,
    // a failed assertion ends only the helper, not the test.
    void write(const fnd::Value& list) { ASSERT_FALSE(fnd::writePropertyListToFile(path, list)); }
};

TEST_F(DownloadList, LivesInTheSettingsFolder) {
    EXPECT_EQ(path, (home.settings() / "downloads.plist").string());
}

TEST_F(DownloadList, EveryFieldSurvivesAWriteAndARead) {
    DownloadItem item;
    item.fileItem()->setName("talk.mp3.download");
    item.fileItem()->setFolderPath("Music/Talks");
    item.fileItem()->setType(7);
    item.setCanResumeFlag(true);
    item.setUrlString("http://example.org/talk.mp3");
    // Five billion bytes exceed 32 bits, so the counts must be stored and read as 64-bit integers.
    item.setCurrentBytes(5'000'000'000);
    item.setTotalBytes(6'000'000'000);
    item.setProgress(0.75f);
    item.setDownloadStatusValue(DownloadStatus::Failed);
    item.setErrorID(-12);
    item.setIsCloudDownloadaValue(true);
    item.setDownloadRate(1234);
    write(fnd::Value::Array{downloadListEntry(item)});

    const auto items = readDownloadList(path);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 1u);
    const DownloadItem& back = *items->front();
    EXPECT_EQ(back.fileItem()->name(), "talk.mp3.download");
    EXPECT_EQ(back.fileItem()->folderPath(), "Music/Talks");
    EXPECT_EQ(back.fileItem()->type(), 7);
    EXPECT_TRUE(back.canResumeFlag());
    EXPECT_EQ(back.urlString(), "http://example.org/talk.mp3");
    EXPECT_EQ(back.currentBytes(), 5'000'000'000);
    EXPECT_EQ(back.totalBytes(), 6'000'000'000);
    EXPECT_FLOAT_EQ(back.progress(), 0.75f);
    EXPECT_EQ(back.downloadStatus(), DownloadStatus::Failed);
    EXPECT_EQ(back.errorID(), -12);
    EXPECT_TRUE(back.isCloudDownload());
    // What lives in memory only is not kept.
    EXPECT_EQ(back.downloadRate(), 0);
    EXPECT_EQ(back.connection(), nullptr);
    EXPECT_EQ(back.downloadDelegate(), nullptr);
}

TEST_F(DownloadList, EntryKeysAndAnAbsentFolder) {
    DownloadItem item;
    item.fileItem()->setName("a.zip");
    item.setDownloadStatusValue(DownloadStatus::Downloading);
    const auto entry = downloadListEntry(item);
    // An item with no folder writes no folderPath key at all, rather than an empty one.
    EXPECT_FALSE(entry.contains("folderPath"));
    EXPECT_EQ(entry.at("downloadStatus").integerValue(), 3);  // running is stored as paused
    for (const char* key :
         {"fileName", "fileType", "canResumeFlag", "urlString", "currentBytes", "totalBytes",
          "progress", "downloadStatus", "errorID", "isCloudDownload"})
        EXPECT_TRUE(entry.contains(key)) << key;
    // Value kinds matter: the flag must be a bool, progress a real and the byte counts integers.
    EXPECT_TRUE(entry.at("canResumeFlag").isBool());
    EXPECT_TRUE(entry.at("progress").isReal());
    EXPECT_TRUE(entry.at("currentBytes").isInteger());
}

TEST_F(DownloadList, StatusesComeBackAsNoTransferSurvivedTheRestart) {
    // Stored status, stored progress → status after reading.
    const struct {
        int stored;
        double progress;
        DownloadStatus expected;
    } cases[] = {
        {0, 0.5, DownloadStatus::Paused},         {1, 0.5, DownloadStatus::Paused},
        {2, 0.5, DownloadStatus::Paused},         {3, 0.5, DownloadStatus::Paused},
        {4, 0.5, DownloadStatus::Paused},         {5, 0.0, DownloadStatus::Cancelled},
        {6, 0.5, DownloadStatus::Failed},         {7, 0.5, DownloadStatus::Completed},
        {8, 0.0, DownloadStatus::WaitingToStart}, {9, 0.5, DownloadStatus::WaitingToResume},
        {10, 0.0, DownloadStatus::New},           {4, 1.0, DownloadStatus::Completed},
        {6, 1.5, DownloadStatus::Completed},      {42, 0.1, static_cast<DownloadStatus>(42)},
    };
    fnd::Value::Array list;
    // Stored codes 0 to 4 come back as Paused. A progress of 1 or more reads as Completed whatever
    // the code, as the 4 at 1.0 and the 6 at 1.5 show. An unknown code such as 42 is kept
    // unchanged. Every entry gets an address, because entries without one are dropped unless
    // finished.
    for (const auto& c : cases)
        list.push_back(fnd::Value::Dictionary{
            {"downloadStatus", c.stored}, {"progress", c.progress}, {"urlString", "http://h/f"}});
    write(list);
    const auto items = readDownloadList(path);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ((*items)[i]->downloadStatus(), cases[i].expected) << "case " << i;
}

TEST_F(DownloadList, MissingKeysReadAsEmptyAndOtherEntriesAreSkipped) {
    // Only the dictionary survives; the string and the number are skipped.
    write(fnd::Value::Array{"not a dictionary", fnd::Value::Dictionary{{"urlString", "http://h/a"}},
                            17});
    const auto items = readDownloadList(path);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 1u);
    const DownloadItem& item = *items->front();
    EXPECT_EQ(item.fileItem()->name(), "");
    // A missing folder reads as absent, not empty, and missing byte counts read as 0, unlike the
    // -1 of a new item.
    EXPECT_FALSE(item.fileItem()->folderPath());
    EXPECT_EQ(item.urlString(), "http://h/a");
    EXPECT_EQ(item.currentBytes(), 0);
    EXPECT_EQ(item.totalBytes(), 0);
    EXPECT_FALSE(item.canResumeFlag());
    // No status says nothing of a transfer: the download waits for the user as a failed one.
    EXPECT_EQ(item.downloadStatus(), DownloadStatus::Failed);
}

// Without an address nothing can be fetched: only a finished download keeps its row.
TEST_F(DownloadList, EntriesWithoutAnAddressAreDroppedUnlessFinished) {
    // The paused entry and the entry with no status lack an address and are dropped. The finished
    // entry stays, and the entry with an address but no status reads as Failed.
    write(fnd::Value::Array{
        fnd::Value::Dictionary{{"fileName", "paused.bin.download"}, {"downloadStatus", 3}},
        fnd::Value::Dictionary{{"fileName", "nothing.bin"}},
        fnd::Value::Dictionary{{"fileName", "done.jpeg"}, {"downloadStatus", 7}},
        fnd::Value::Dictionary{{"fileName", "kept.bin"}, {"urlString", "http://h/kept.bin"}},
    });
    const auto items = readDownloadList(path);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2u);
    EXPECT_EQ((*items)[0]->fileItem()->name(), "done.jpeg");
    EXPECT_EQ((*items)[1]->fileItem()->name(), "kept.bin");
    EXPECT_EQ((*items)[1]->downloadStatus(), DownloadStatus::Failed);
}

// What a damaged list held (finished and paused downloads, whose partial files lie in
// Documents) is not lost to the next write of the list: the file is kept aside.
TEST_F(DownloadList, AFileThatIsNoArrayGivesNothingAndIsKeptAside) {
    // A missing file gives nothing and makes no copy aside.
    EXPECT_FALSE(readDownloadList(path));  // missing
    EXPECT_FALSE(std::filesystem::exists(home.settings() / "downloads (unreadable).plist"));
    home.writeFile("Library/Settings/downloads.plist", "not a property list");
    EXPECT_FALSE(readDownloadList(path));
    EXPECT_EQ(test::TempHome::readFile(home.settings() / "downloads (unreadable).plist"),
              "not a property list");
    // A dictionary is valid but is not an array, so it too is set aside. Because the first name is
    // already taken, this copy gets "(1)", and nothing is left at the list path.
    write(fnd::Value::Dictionary{{"fileName", "a"}});
    EXPECT_FALSE(readDownloadList(path));
    EXPECT_TRUE(std::filesystem::exists(home.settings() / "downloads (unreadable) (1).plist"));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(DownloadList, TheShippedSeedIsAnEmptyList) {
    // The seed in the main bundle must read as a list with no items, not as no result.
    const auto seed = fnd::Bundle::mainBundle().pathForResource("downloads", "plist");
    ASSERT_TRUE(seed);
    const auto items = readDownloadList(*seed);
    ASSERT_TRUE(items);
    EXPECT_TRUE(items->empty());
}

}  // namespace
}  // namespace corvanella
