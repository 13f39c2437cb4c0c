/*
 * Drives the copy and move jobs of the shared FileUtilsManager through FileJobsTest. Each test
 * writes files under the temporary Documents folder and hands the manager a listing of records,
 * some flagged as selected. A copy then runs as a job with a progress dialog, and the test runs
 * virtual time until the manager stops processing; the dialog's status label and Cancel button let
 * a test stop a copy at a chosen point. Results are read from disk, from the folders posted to
 * `refreshed`, and from the alert texts. A move returns its table rows at once, with no job to
 * wait for.
 */
#include "media/audio/AudioPlayerViewController.h"
#include "platform/foundation/PropertyList.h"
#include "tests/filemanager/FileJobsFixture.h"
#include "tests/support/ScopedFileSizeLimit.h"

namespace corvanella::test {
namespace {

// `list` replaces the manager's items array wholesale; which items count as selected comes from
// each record's own flag.
class CopyJob : public FileJobsTest {
  protected:
    // The listing of the Documents folder with `selected` names selected.
    void list(const std::vector<FileRecord>& records) { manager().setItemsArray(records); }
    // The destination is a top-level folder record, so its path is just `destination`.
    void copyTo(const std::string& destination) {
        manager().copySelectedItemsToFolder(folderRecord("", destination));
    }
};

// A copy never overwrites. A taken file name gets " (1)" before its extension, as c.txt becomes "c
// (1).txt". A taken folder name makes the whole folder arrive as "docs (1)" rather than merging
// into dest/docs, whose old.txt is left alone.
TEST_F(CopyJob, CopiesATreeWithEmptyFoldersAndNeverReplaces) {
    // One file is just over 524288 bytes and one is exactly that size. Seeds 1 and 2 make their
    // contents differ.
    const std::string big = randomBytes(600 * 1024, 1);
    const std::string exact = randomBytes(524288, 2);
    write("docs/a.txt", "alpha");
    write("docs/sub/b.bin", big);
    fs::create_directories(documents() / "docs/empty/deeper");
    // An empty source must arrive as an empty file, not be skipped.
    write("c.txt", "");
    write("d.bin", exact);
    // Present on disk but unselected in the listing, so it must not appear in dest.
    write("skipped.txt", "not selected");
    write("dest/c.txt", "already here");
    write("dest/docs/old.txt", "old");
    // dest itself is listed unselected; only docs, c.txt and d.bin are copied.
    list({folderRecord("", "docs", true), folderRecord("", "dest"), fileRecord("", "c.txt", true),
          fileRecord("", "d.bin", true), fileRecord("", "skipped.txt")});

    copyTo("dest");
    // The manager counts as processing as soon as the copy is asked for, before the loop has run.
    EXPECT_TRUE(manager().isProcessing());
    ASSERT_TRUE(waitForJobs());

    // tree() sorts as plain text, so "c (1).txt" comes before "c.txt" (space sorts before '.') and
    // "docs (1)/" before "docs/".
    EXPECT_EQ(
        tree(documents() / "dest"),
        (std::vector<std::string>{"c (1).txt", "c.txt", "d.bin", "docs (1)/", "docs (1)/a.txt",
                                  "docs (1)/empty/", "docs (1)/empty/deeper/", "docs (1)/sub/",
                                  "docs (1)/sub/b.bin", "docs/", "docs/old.txt"}));
    EXPECT_EQ(read("dest/c.txt"), "already here");
    EXPECT_EQ(read("dest/c (1).txt"), "");
    EXPECT_EQ(read("dest/d.bin"), exact);
    EXPECT_EQ(read("dest/docs (1)/sub/b.bin"), big);
    EXPECT_EQ(read("dest/docs (1)/a.txt"), "alpha");
    // Two posts, in order: the destination folder, then "", the folder the recording screen shows.
    EXPECT_EQ(refreshed, (std::vector<std::string>{"dest", ""}));
    EXPECT_TRUE(alertTexts().empty());
    EXPECT_FALSE(dialog());
    EXPECT_FALSE(manager().isProcessing());
}

// A listing with nothing selected still runs a job. It shows the "Copying" dialog with a lone
// Cancel button and still sends both refresh posts, while dest stays empty.
TEST_F(CopyJob, TheDialogShowsTheJobAndAnEmptySelectionWritesNothing) {
    write("a.txt", "a");
    list({fileRecord("", "a.txt")});
    fs::create_directories(documents() / "dest");
    copyTo("dest");
    // Gives the dialog up to 10 seconds of virtual time to appear.
    ASSERT_TRUE(time.runUntil([] { return dialog() != nullptr; }, 10));
    EXPECT_EQ(dialog()->titleLabel()->text(), "Copying");
    EXPECT_EQ(dialog()->buttonTitles(), std::vector<std::string>{"Cancel"});
    ASSERT_TRUE(waitForJobs());
    EXPECT_TRUE(tree(documents() / "dest").empty());
    EXPECT_EQ(refreshed, (std::vector<std::string>{"dest", ""}));
}

TEST_F(CopyJob, UnreadableItemsAreReportedAndNeverCopiedEmpty) {
    write("docs/good.txt", "good");
    fs::create_directories(documents() / "docs");
    // A link to a path that does not exist, so reading it fails while its name is still listed in
    // docs.
    fs::create_symlink(documents() / "nowhere", documents() / "docs/broken.txt");
    fs::create_directories(documents() / "dest");
    // gone.txt is selected but was never written, so the copy meets a missing source.
    list({folderRecord("", "docs", true), fileRecord("", "gone.txt", true)});
    copyTo("dest");
    ASSERT_TRUE(waitForJobs());
    EXPECT_EQ(tree(documents() / "dest"), (std::vector<std::string>{"docs/", "docs/good.txt"}));
    const auto alerts = alertTexts();
    ASSERT_EQ(alerts.size(), 1u);
    // Both failures are gathered into the single report, each named as "path: reason", while
    // good.txt is still copied.
    EXPECT_NE(alerts[0].find("Copying Error / These items failed:"), std::string::npos);
    EXPECT_NE(alerts[0].find("docs/broken.txt: "), std::string::npos);
    EXPECT_NE(alerts[0].find("gone.txt: "), std::string::npos);
}

// Twelve 64 KiB files named f10 to f21; two-digit numbers make text order match number order.
// Cancelling while the dialog names f14.bin must leave between 1 and 11 files, each a complete
// byte-for-byte copy.
TEST_F(CopyJob, CancelledHalfWayLeavesWholeFilesOnly) {
    std::vector<FileRecord> records;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "f" + std::to_string(10 + i) + ".bin";
        write("many/" + name, randomBytes(64 * 1024, unsigned(i)));
    }
    fs::create_directories(documents() / "dest");
    list({folderRecord("", "many", true)});
    copyTo("dest");
    // cancelAt taps Cancel once the dialog's status label reads "f14.bin".
    ASSERT_TRUE(cancelAt("f14.bin"));
    ASSERT_TRUE(waitForJobs());

    const auto copied = tree(documents() / "dest/many");
    EXPECT_GE(copied.size(), 1u);
    EXPECT_LT(copied.size(), 12u);
    for (const auto& name : copied) {
        // No leftover name containing ".partial" may remain after the cancel.
        EXPECT_EQ(name.find(".partial"), std::string::npos) << name;
        EXPECT_EQ(read("dest/many/" + name), read("many/" + name)) << name;
    }
    // A cancel shows a single alert titled plain "Error", not "Copying Error".
    EXPECT_EQ(alertTexts(), std::vector<std::string>{"Error / Operation cancelled by user"});
    EXPECT_FALSE(manager().isProcessing());
    // The work thread is cleared once the cancelled job has ended.
    EXPECT_FALSE(manager().workThread());
}

TEST_F(CopyJob, CancelledInsideALargeFileLeavesNoPart) {
    // 8 × 524288 bytes, so one file takes several progress steps.
    write("big.bin", std::string(8 * 524288, 'x'));
    fs::create_directories(documents() / "dest");
    list({fileRecord("", "big.bin", true)});
    copyTo("dest");
    // Waits up to 600 seconds until the current-file bar is strictly between 0 and 1, so the tap
    // lands in the middle of the file.
    ASSERT_TRUE(time.runUntil(
        [] {
            const auto shown = dialog();
            return shown && shown->currentProgressView()->progress() > 0 &&
                   shown->currentProgressView()->progress() < 1;
        },
        600));
    ASSERT_TRUE(dialog()->simulateButtonTap(0));
    ASSERT_TRUE(waitForJobs());
    // Stopping inside the file leaves nothing in dest at all.
    EXPECT_TRUE(tree(documents() / "dest").empty());
    EXPECT_EQ(alertTexts(), std::vector<std::string>{"Error / Operation cancelled by user"});
}

// With a 1 MiB file-size limit, b-large.bin (3 × 524288 = 1572864 bytes) cannot be written. The
// job stops there: a-small.txt is copied, and c-after.txt never is.
TEST_F(CopyJob, AFailedWriteStopsTheJobAndLeavesNoPart) {
    write("a-small.txt", "small");
    write("b-large.bin", std::string(3 * 524288, 'y'));
    write("c-after.txt", "after");
    fs::create_directories(documents() / "dest");
    list({fileRecord("", "a-small.txt", true), fileRecord("", "b-large.bin", true),
          fileRecord("", "c-after.txt", true)});
    {
        // The limit lives only in this block, so the checks below read files without it.
        const ScopedFileSizeLimit limit(1024 * 1024);
        copyTo("dest");
        ASSERT_TRUE(waitForJobs());
    }
    // Only a-small.txt arrived; no trace of b-large.bin remains.
    EXPECT_EQ(tree(documents() / "dest"), std::vector<std::string>{"a-small.txt"});
    const auto alerts = alertTexts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("Copying Error / An error occurred:"), std::string::npos);
    EXPECT_NE(alerts[0].find("b-large.bin: "), std::string::npos);
}

// A copy asked for while another runs cancels the running one at once. It gets a new work thread
// and its own dialog.
TEST_F(CopyJob, ANewJobCancelsTheRunningOneAndSharesNothingWithIt) {
    // 16 × 524288 bytes keeps the first job busy long enough to be interrupted.
    write("first.bin", std::string(16 * 524288, 'f'));
    write("second.txt", "second");
    fs::create_directories(documents() / "one");
    fs::create_directories(documents() / "two");
    list({fileRecord("", "first.bin", true)});
    copyTo("one");
    // Waits until the first copy has made some progress, so it is mid-file when replaced.
    ASSERT_TRUE(time.runUntil(
        [] { return dialog() && dialog()->currentProgressView()->progress() > 0; }, 600));
    const auto firstDialog = dialog();
    const auto firstThread = manager().workThread();

    list({fileRecord("", "second.txt", true)});
    copyTo("two");
    // The old thread is flagged cancelled already on return from copyTo, before the loop runs.
    EXPECT_TRUE(firstThread->isCancelled());
    EXPECT_NE(manager().workThread(), firstThread);
    EXPECT_TRUE(manager().isProcessing());
    // The first dialog's Cancel concerns the first job alone.
    firstDialog->simulateButtonTap(0);
    // Tapping the first job's stale Cancel leaves the second job's thread in place.
    EXPECT_TRUE(manager().workThread());
    ASSERT_TRUE(waitForJobs());

    // The interrupted copy leaves nothing in "one"; the only alert is the first job's cancel.
    EXPECT_TRUE(tree(documents() / "one").empty());
    EXPECT_EQ(read("two/second.txt"), "second");
    EXPECT_EQ(alertTexts(), std::vector<std::string>{"Error / Operation cancelled by user"});
}

class MoveOperation : public FileJobsTest {};

// Seven items are selected, and only four move: folder, song, list and movies. dest is refused for
// going into itself, and taken.txt because dest already holds that name. playing.aplst is refused
// because the audio player holds it as its playlist, and that refusal gets an alert of its own,
// shown first.
TEST_F(MoveOperation, MovesTheSelectionAndReportsWhatStays) {
    write("dest/taken.txt", "theirs");
    write("taken.txt", "mine");
    write("song.mp3", "mp3");
    write("list.aplst", "");
    write("playing.aplst", "");
    write("movies.vplst", "");
    write("folder/inner.txt", "inner");
    write("unselected.txt", "u");
    const auto song = fileRecord("", "song.mp3", true);
    const auto list = fileRecord("", "list.aplst", true);
    const auto playing = fileRecord("", "playing.aplst", true);
    const auto movies = fileRecord("", "movies.vplst", true);
    const auto destination = folderRecord("", "dest", true);  // into itself: refused
    manager().setItemsArray({folderRecord("", "folder", true), destination,
                             fileRecord("", "unselected.txt"), fileRecord("", "taken.txt", true),
                             song, list, playing, movies});
    // The player holds playing.aplst, which is what makes that playlist unmovable.
    auto player = std::make_shared<AudioPlayerViewController>();
    player->setPlaylistFileItem(fileRecord("", "playing.aplst"));
    manager().setAudioPlayerViewController(player);
    // The audio and video playlist registries list the playlists by path. After the move the test
    // checks that these entries follow the files.
    platform::fnd::writePropertyListToFile(
        FileManager::getAudioPlayListDBPath(),
        platform::fnd::Value::Array{"list.aplst", "playing.aplst"});
    platform::fnd::writePropertyListToFile(FileManager::getVideoPlayListDBPath(),
                                           platform::fnd::Value::Array{"movies.vplst"});
    std::vector<std::shared_ptr<FileItem>> audio{song};

    // `audio` is passed by reference; the moved song is removed from it.
    const auto rows = manager().moveSelectedItemsToFolder(folderRecord("", "dest"), audio, true);

    // One row for each of the four items moved.
    EXPECT_EQ(rows, (std::vector<platform::ui::IndexPath>{{0, 1}, {0, 5}, {0, 6}, {0, 8}}));
    EXPECT_TRUE(audio.empty());
    // The listing drops from eight records to four.
    EXPECT_EQ(manager().itemsArray().size(), 4u);
    EXPECT_EQ(tree(documents() / "dest"),
              (std::vector<std::string>{"folder/", "folder/inner.txt", "list.aplst", "movies.vplst",
                                        "song.mp3", "taken.txt"}));
    EXPECT_EQ(read("taken.txt"), "mine");
    EXPECT_EQ(read("dest/taken.txt"), "theirs");
    EXPECT_TRUE(fs::exists(documents() / "playing.aplst"));
    // Counted on the listed dest record, not on the target record built for the call: one item
    // already there (taken.txt) plus the four moved gives 5.
    EXPECT_EQ(destination->subItemsCount(), 5);
    EXPECT_EQ(refreshed, std::vector<std::string>{""});
    // Registry paths of moved playlists gain the "dest/" prefix; the one still in place keeps its
    // path.
    EXPECT_EQ(platform::fnd::readArrayFromFile(FileManager::getAudioPlayListDBPath()),
              (platform::fnd::Value::Array{"dest/list.aplst", "playing.aplst"}));
    EXPECT_EQ(platform::fnd::readArrayFromFile(FileManager::getVideoPlayListDBPath()),
              platform::fnd::Value::Array{"dest/movies.vplst"});

    // One alert for the playing playlist, then one report listing every other refusal with its
    // reason.
    const auto alerts = alertTexts();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0], "Error / Cannot move playlist while it is being played.");
    EXPECT_NE(alerts[1].find("dest: a folder cannot go into itself"), std::string::npos);
    EXPECT_NE(alerts[1].find("taken.txt: an item of that name is already there"),
              std::string::npos);
    // The manager is shared by every case, so the player is dropped before the next one.
    manager().setAudioPlayerViewController(nullptr);
}

// The screen shows folder "a", and only file.txt is selected. A move into a missing folder returns
// no rows and keeps the file in place. Once the folder exists, the same move succeeds and posts
// the target folder before "".
TEST_F(MoveOperation, AFolderElsewhereIsRefreshedByNotice) {
    write("a/b/keep.txt", "k");
    write("a/file.txt", "f");
    // The current folder is "a", not the root the other tests use.
    screen->folder = folderRecord("", "a");
    manager().setItemsArray({folderRecord("a", "b"), fileRecord("a", "file.txt", true)});
    std::vector<std::shared_ptr<FileItem>> audio;
    const auto rows = manager().moveSelectedItemsToFolder(folderRecord("", "other"), audio, false);
    // No folder "other": the move fails and nothing is lost.
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(fs::exists(documents() / "a/file.txt"));
    fs::create_directories(documents() / "other");
    // Posts from the failed attempt are dropped, so only the successful move's posts are checked.
    refreshed.clear();
    EXPECT_EQ(manager().moveSelectedItemsToFolder(folderRecord("", "other"), audio, false),
              (std::vector<platform::ui::IndexPath>{{0, 1}}));
    EXPECT_EQ(read("other/file.txt"), "f");
    EXPECT_EQ(refreshed, (std::vector<std::string>{"other", ""}));
}

}  // namespace
}  // namespace corvanella::test
