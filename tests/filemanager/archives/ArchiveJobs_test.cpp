/*
 * Runs the file manager's archive jobs end to end through the FileJobsTest fixture. Each test
 * builds or copies a ZIP or RAR into the documents folder, starts extraction or compression
 * through the manager as the Files screen would, and waits for the jobs. It then checks the
 * resulting tree, the file bytes or zlib CRC-32s, and the alert texts. The ArchiveJobs helpers
 * keep the call order the manager needs: set the items array and selection before extractFileItem,
 * answer the password alert only after checking its tag, and dismiss each error alert before the
 * next run. Alerts that are not dismissed pile up in alertTexts. Disk room and file-size limits
 * come from scoped objects whose lifetime bounds one extraction.
 */
#include <minizip/zip.h>
#include <zlib.h>

#include "filemanager/archives/ZipArchiveReader.h"
#include "filemanager/archives/ZipArchiveWriter.h"
#include "tests/filemanager/FileJobsFixture.h"
#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/StandInDisk.h"
#include "tests/support/StoredRar.h"

namespace corvanella::test {
namespace {

namespace ui = platform::ui;

// kHintError begins with the whole of kPlainError, so a starts_with(kPlainError) check also passes
// for a hint alert; only starts_with(kHintError) tells the two apart.
const std::string kPlainError = "Error / An Error occurred while uncompressing this archive.";
const std::string kHintError =
    "Error / An Error occurred while uncompressing this archive.\n (Hint: May be the password "
    "you entered was invalid)";

// Writes a ZIP archive of the entries (name, data) in order.
void writeZip(const fs::path& path,
              const std::vector<std::pair<std::string, std::string>>& entries) {
    // The writer works inside a folder opened on the archive's parent and takes only the bare file
    // name, so path must name a file directly inside that folder.
    auto folder = platform::fnd::ConfinedFolder::open(path.parent_path().string());
    auto writer = ZipArchiveWriter::create(*folder, path.filename().string());
    for (const auto& [name, data] : entries) {
        // The exact byte count of each entry is declared when it opens, before any of its data is
        // written.
        writer->openEntry(name, 0, 1, data.size());
        writer->writeToEntry(
            std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
        writer->closeEntry();
    }
    // commit reports an error by returning something that tests true. Being an ASSERT inside a
    // void helper, a failure returns from writeZip only, and the calling test carries on.
    ASSERT_FALSE(writer->commit());
}

// Files f10.bin, f11.bin, ... of `size` random bytes each.
std::vector<std::pair<std::string, std::string>> numberedFiles(int count, std::size_t size) {
    std::vector<std::pair<std::string, std::string>> files;
    // Entry i is named f(10+i).bin and seeded with i, so the third entry is f12.bin holding
    // randomBytes(size, 2). Starting at 10 keeps names two digits long for counts up to 90, so
    // name order matches archive order; expectCancelledHalfWay relies on both facts.
    for (int i = 0; i < count; ++i)
        files.emplace_back("f" + std::to_string(10 + i) + ".bin", randomBytes(size, unsigned(i)));
    return files;
}

// Helpers that end in waitForJobs return only after the queued jobs have finished. An ASSERT
// failure inside a helper leaves only the helper, not the test.
class ArchiveJobs : public FileJobsTest {
  protected:
    // Extracts `item`, as the Files screen's "Extract" does, and waits for the job.
    void extract(const std::shared_ptr<FileItem>& item) {
        // The item is made the only entry of the items array and selected at index 0 before the
        // extract call, matching what the screen holds when Extract is tapped.
        manager().setItemsArray({item});
        manager().setSelectFileItemIndex(0);
        manager().extractFileItem(item);
        ASSERT_TRUE(waitForJobs());
    }
    // The password alert, answered with `password` (or cancelled).
    void answerPassword(const std::optional<std::string>& password) {
        // The alert must already be up when this is called: for an encrypted archive,
        // extractFileItem shows it synchronously, before any job runs.
        const auto alert = ui::AlertView::visibleAlert();
        ASSERT_TRUE(alert);
        ASSERT_EQ(alert->tag(), FileUtilsManager::kArchivePasswordAlertTag);
        // Button 1 confirms with the typed text and button 0 cancels. On cancel the field is left
        // as it was.
        if (password) alert->textFieldAtIndex(0)->setText(*password);
        alert->simulateButtonTap(password ? 1 : 0);
        ASSERT_TRUE(waitForJobs());
        // After the job the field must be empty again, so the typed password does not stay behind
        // in the alert.
        EXPECT_EQ(alert->textFieldAtIndex(0)->text(), "");
    }
    // First lines of a closing report: the alert, then one line per failed item.
    static bool reports(const std::string& alert, const std::string& line) {
        // Prefixing a newline requires the phrase to start one of the report's lines, so text that
        // only occurs in the header or in the middle of a line does not match.
        return alert.find("\n" + line) != std::string::npos;
    }
    // Extracts `archive` (20 files f10.bin … f29.bin) and cancels it at f15.bin: the files before
    // are whole, the one in hand may be, nothing after it is there.
    void expectCancelledHalfWay(const std::string& archive, std::size_t size) {
        // The output folder is the archive name without its extension, so many.zip gives many.
        const std::string folder = platform::fnd::stringByDeletingPathExtension(archive);
        manager().setItemsArray({fileRecord("", archive)});
        manager().extractFileItem(fileRecord("", archive));
        ASSERT_TRUE(cancelAt("f15.bin"));
        ASSERT_TRUE(waitForJobs());
        const auto done = tree(documents() / folder);
        // Five entries are f10.bin to f14.bin. A sixth allows for f15.bin if it finished before
        // the cancel took hold. Anything more means extraction ran on past the cancel.
        EXPECT_GE(done.size(), 5u);
        EXPECT_LE(done.size(), 6u);
        for (std::size_t i = 0; i < done.size(); ++i) {
            // Position i must hold f(10+i).bin with seed i, so a gap fails. For example, f16.bin
            // at position 5 would be compared against f15.bin and fail.
            EXPECT_EQ(done[i], "f" + std::to_string(10 + i) + ".bin");
            EXPECT_EQ(read(folder + "/" + done[i]), randomBytes(size, unsigned(i)));
        }
        // A cancel yields this single alert, with no per-item report lines.
        EXPECT_EQ(alertTexts(), std::vector<std::string>{"Error / Operation cancelled by user"});
    }
    // Extracts `archive` on a disk with `room` bytes free above the reserve: the job is refused
    // and its new output folder stays empty. The alert and the folder go afterwards.
    void expectRefusedWithRoom(const std::shared_ptr<FileItem>& archive, std::int64_t room) {
        const std::string folder = platform::fnd::stringByDeletingPathExtension(archive->name());
        {
            // The disk object lives only for this block, so the extraction sees the limited room
            // while the checks and cleanup after it run on the normal disk.
            const StandInDisk disk(StandInDisk::filledBy(documents() / folder, room));
            extract(archive);
        }
        // The room value is streamed into the failure message, so a caller looping over several
        // rooms can see which one failed.
        EXPECT_EQ(tree(documents() / folder), std::vector<std::string>{}) << room;
        const auto alerts = alertTexts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_TRUE(alerts[0].starts_with(kPlainError)) << alerts[0];
        EXPECT_TRUE(reports(alerts[0], folder + ": there is not enough free space")) << alerts[0];
        // Dismissing the alert and removing the folder let the same archive be extracted again
        // without a stale alert and without landing in a renamed " (1)" folder.
        ui::AlertView::visibleAlert()->dismissWithClickedButtonIndexAnimated(0, false);
        fs::remove_all(documents() / folder);
    }
    static bool noPartialFiles(const fs::path& folder) {
        // Any path containing .partial- counts as leftover output from an entry that did not
        // finish.
        for (const auto& path : tree(folder))
            if (path.find(".partial-") != std::string::npos) return false;
        return true;
    }
};

// --- ZIP extraction ---

TEST_F(ArchiveJobs, ANestedZipUnpacksWholeBesideItself) {
    // Starting from one sub-item, the count of 2 at the end shows the new output folder was added
    // exactly once.
    screen->folder->setSubItemsCount(1);
    const auto item = copyFixture("zip/nested.zip", "nested.zip");
    extract(item);
    // Folders are listed with a trailing slash. empty-dir/ shows that empty folders are made, and
    // empty.txt shows that zero-byte files are.
    EXPECT_EQ(tree(documents() / "nested"),
              (std::vector<std::string>{"project/", "project/docs/", "project/docs/guide/",
                                        "project/docs/guide/chapter1.txt", "project/docs/readme.md",
                                        "project/empty-dir/", "project/hello.txt", "project/src/",
                                        "project/src/lib/", "project/src/lib/big.txt",
                                        "project/src/lib/empty.txt", "project/src/main.cpp"}));
    EXPECT_EQ(read("nested/project/hello.txt"), "Hello, world!\n");
    // Larger files are compared by the CRC-32 of their bytes rather than by inline contents.
    EXPECT_EQ(crcOf(read("nested/project/src/lib/big.txt")), 0x92CFE489u);
    EXPECT_EQ(crcOf(read("nested/project/docs/guide/chapter1.txt")), 0x889E315Bu);
    EXPECT_EQ(read("nested/project/src/lib/empty.txt"), "");
    EXPECT_EQ(screen->folder->subItemsCount(), 2);
    // Exactly one refresh is recorded for the job, and the screen's own refresh count must reach 1
    // within the limit passed to runUntil.
    EXPECT_EQ(refreshed, std::vector<std::string>{""});
    EXPECT_TRUE(time.runUntil([&] { return screen->refreshes == 1; }, 1));
    EXPECT_TRUE(alertTexts().empty());
    // No progress dialog remains once the job has ended.
    EXPECT_FALSE(dialog());
}

TEST_F(ArchiveJobs, TheOutputFolderIsNewAndNamedAfterTheArchive) {
    // An existing album_2015 folder with its own file forces the new output to a fresh name
    // instead of merging into it.
    fs::create_directories(documents() / "album_2015");
    write("album_2015/mine.txt", "mine");
    // For this ZIP, the dot left in album.2015 after dropping .zip becomes an underscore. The
    // clash with the existing folder then gives album_2015 (1), and mine.txt stays as it was.
    extract(copyFixture("zip/utf8.zip", "album.2015.zip"));
    EXPECT_EQ(tree(documents() / "album_2015"), std::vector<std::string>{"mine.txt"});
    EXPECT_EQ(tree(documents() / "album_2015 (1)"),
              (std::vector<std::string>{"ascii.txt", "café.txt", "emoji-😀.txt", "Ελληνικά.txt",
                                        "日本語/", "日本語/ファイル.txt"}));
    EXPECT_EQ(read("album_2015 (1)/日本語/ファイル.txt"), "こんにちは\n");
    EXPECT_EQ(read("album_2015 (1)/Ελληνικά.txt"), "καλημέρα\n");

    // The RAR path keeps the dot, so album.2015.rar unpacks to album.2015, which clashes with
    // nothing.
    extract(copyFixture("rar/plain.rar", "album.2015.rar"));
    EXPECT_TRUE(fs::is_directory(documents() / "album.2015"));
}

TEST_F(ArchiveJobs, EntriesNeverLandOutsideTheOutputFolder) {
    // The earlier state of /tmp/abs.txt is recorded, so the check below runs only when a file
    // there could only have come from this extraction.
    const bool absoluteExisted = fs::exists("/tmp/abs.txt");
    // Both archives are placed in inner, so an entry climbing one level with .. would land
    // directly in documents and appear in the listing below.
    extract(copyFixture("zip/dotdot.zip", "dotdot.zip", "inner"));
    extract(copyFixture("zip/absolute.zip", "absolute.zip", "inner"));
    // The whole documents tree is compared, so any file written outside inner/ fails here. The
    // absolute entry shows up as inner/absolute/tmp/abs.txt.
    EXPECT_EQ(tree(documents()),
              (std::vector<std::string>{
                  "inner/", "inner/absolute.zip", "inner/absolute/", "inner/absolute/safe.txt",
                  "inner/absolute/tmp/", "inner/absolute/tmp/abs.txt", "inner/dotdot.zip",
                  "inner/dotdot/", "inner/dotdot/escape.txt", "inner/dotdot/safe.txt"}));
    // escape.txt keeps its content while sitting inside dotdot, so the entry was unpacked inside
    // the folder rather than dropped.
    EXPECT_EQ(read("inner/dotdot/escape.txt"),
              "if you can read this outside the target dir, extraction escaped\n");
    if (!absoluteExisted) {
        EXPECT_FALSE(fs::exists("/tmp/abs.txt"));
    }
    EXPECT_TRUE(alertTexts().empty());
}

TEST_F(ArchiveJobs, RarNamesAndLinksStayInsideToo) {
    // StoredRarWriter builds this archive in the test so each of the tricky names is exact.
    StoredRarWriter rar((documents() / "tricks.rar").string());
    rar.addFile("../escape.txt", "up");
    rar.addFile("/tmp/abs-rar.txt", "absolute");
    // Each .. step is dropped rather than followed, so dir/../../../deep.txt lands as
    // tricks/dir/deep.txt.
    rar.addFile("dir/../../../deep.txt", "deep");
    rar.addFile("C:\\drive.txt", "drive");
    // A name made only of .. leaves nothing to write, so it is reported in the alert instead of
    // extracted.
    rar.addFile("..", "nothing");
    rar.close();
    const bool absoluteExisted = fs::exists("/tmp/abs-rar.txt");
    extract(fileRecord("", "tricks.rar"));
    if (!absoluteExisted) {
        EXPECT_FALSE(fs::exists("/tmp/abs-rar.txt"));
    }
    EXPECT_EQ(tree(documents()),
              (std::vector<std::string>{
                  "tricks.rar", "tricks/", "tricks/dir/", "tricks/dir/deep.txt", "tricks/drive.txt",
                  "tricks/escape.txt", "tricks/tmp/", "tricks/tmp/abs-rar.txt"}));
    EXPECT_EQ(read("tricks/escape.txt"), "up");
    const auto alerts = alertTexts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(reports(alerts[0], "..: the name is not usable")) << alerts[0];

    // A ZIP entry stored by a Unix host as a symbolic link is not made.
    std::string bytes = TempHome::readFile(fixture("zip/nested.zip"));
    const std::string name = "project/hello.txt";
    // Each central directory record starts with PK\x01\x02 and its file name begins 46 bytes after
    // that. Only the record naming project/hello.txt is changed.
    for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos;
         at = bytes.find("PK\x01\x02", at + 4)) {
        if (bytes.compare(at + 46, name.size(), name) != 0) continue;
        bytes[at + 5] = 3;   // made by a Unix host
        // The external attributes are four little-endian bytes at offsets 38 to 41, with the mode
        // in the top two. 0120777 is 0xA1FF, so it is written as FF then A1.
        bytes[at + 38] = 0;  // external attributes: 0120777 << 16
        bytes[at + 39] = 0;
        bytes[at + 40] = char(0xFF);
        bytes[at + 41] = char(0xA1);
    }
    write("linked.zip", bytes);
    extract(fileRecord("", "linked.zip"));
    // Only the linked entry is missing; the rest of the archive still unpacks.
    EXPECT_FALSE(fs::exists(documents() / "linked/project/hello.txt"));
    EXPECT_TRUE(fs::exists(documents() / "linked/project/docs/readme.md"));
    // The RAR alert above was never dismissed, so this run's alert is the second.
    ASSERT_EQ(alertTexts().size(), 2u);
    EXPECT_TRUE(reports(alertTexts()[1], "project/hello.txt: links are not unpacked"));
}

TEST_F(ArchiveJobs, AFullDiskEndsAnExtractionWithoutAPartialFile) {
    // The 3 MiB file is three times the 1 MiB file-size limit set below, so big.bin cannot be
    // written in either format.
    const std::string big = randomBytes(3 * 1024 * 1024, 9);
    writeZip(documents() / "big.zip",
             {{"small.txt", "small"}, {"big.bin", big}, {"after.txt", "a"}});
    StoredRarWriter rar((documents() / "big.rar").string());
    rar.addFile("small.txt", "small");
    rar.addFile("big.bin", big);
    rar.addFile("after.txt", "a");
    rar.close();
    // The same three-entry layout is tried for both formats. Each pass removes its folder and
    // alert so the next one starts clean.
    for (const std::string archive : {"big.zip", "big.rar"}) {
        {
            // The file-size limit holds only during the extraction and is lifted before the
            // checks.
            const ScopedFileSizeLimit limit(1024 * 1024);
            extract(fileRecord("", archive));
        }
        const std::string folder = platform::fnd::stringByDeletingPathExtension(archive);
        // small.txt is kept whole and big.bin leaves nothing behind. after.txt is never reached,
        // because the failure ends the job.
        EXPECT_EQ(tree(documents() / folder), std::vector<std::string>{"small.txt"}) << archive;
        const auto alerts = alertTexts();
        ASSERT_EQ(alerts.size(), 1u) << archive;
        EXPECT_TRUE(alerts[0].starts_with(kPlainError)) << alerts[0];
        // The report line names big.bin, the entry that hit the limit.
        EXPECT_TRUE(reports(alerts[0], "big.bin: File too large")) << alerts[0];
        ui::AlertView::visibleAlert()->dismissWithClickedButtonIndexAnimated(0, false);
        fs::remove_all(documents() / folder);
    }
}

// A ZIP of `count` stored entries that hold four bytes each but declare almost 4 GiB each once
// unpacked: together more than any disk here.
void writeZipDeclaringTerabytes(const fs::path& path, int count) {
    // APPEND_STATUS_CREATE creates a new file at path.
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_TRUE(zip);
    const std::string data = "tiny";
    for (int i = 0; i < count; ++i) {
        zip_fileinfo info{};
        const std::string name = "huge" + std::to_string(i) + ".bin";
        // Method 0 at level 0 with raw set to 1 stores the bytes as given, and leaves the unpacked
        // size and CRC for the caller to supply at close instead of minizip computing them.
        ASSERT_EQ(zipOpenNewFileInZip3_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                          0, 0, 1, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                          nullptr, 0, 0),
                  ZIP_OK);
        zipWriteInFileInZip(zip, data.data(), unsigned(data.size()));
        // 0xFFFFFFFE is declared as the unpacked size of four stored bytes, so 1000 entries
        // declare about 4.29e12 bytes in total. The value stays below 0xFFFFFFFF, which the ZIP
        // format reserves to signal Zip64 sizes, so the 32-bit header holds it with zip64 off.
        zipCloseFileInZipRaw64(zip, 0xFFFFFFFEu, crcOf(data));
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

TEST_F(ArchiveJobs, AZipDeclaringMoreThanTheFreeSpaceIsNotUnpacked) {
    // With 1000 entries the declared total is about 4 TB, while the file itself is only a few
    // kilobytes of headers.
    writeZipDeclaringTerabytes(documents() / "bomb.zip", 1000);
    extract(fileRecord("", "bomb.zip"));
    // The refusal is made from the listed sizes before any entry is written, so the output folder
    // stays empty.
    EXPECT_EQ(tree(documents() / "bomb"), std::vector<std::string>{});
    const auto alerts = alertTexts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(reports(alerts[0], "bomb: there is not enough free space")) << alerts[0];
}

TEST_F(ArchiveJobs, AZipThatWouldReachTheDiskReserveMakesNoneOfItsFolders) {
    // nested.zip lists 11,333 bytes of files below six folders.
    const auto archive = copyFixture("zip/nested.zip", "nested.zip");
    // 11332 is one byte short of the listed 11,333, so not even the folders are made. The helper
    // then removes the folder and the alert.
    expectRefusedWithRoom(archive, 11332);
    // With exactly 11,333 bytes of room the same archive unpacks fully, so the check asks for room
    // at least equal to the listed total.
    const StandInDisk disk(StandInDisk::filledBy(documents() / "nested", 11333));
    extract(archive);
    // Twelve paths: six folders and six files, as listed in the first test.
    EXPECT_EQ(tree(documents() / "nested").size(), 12u);
    EXPECT_EQ(read("nested/project/hello.txt"), "Hello, world!\n");
    EXPECT_TRUE(alertTexts().empty());
}

TEST_F(ArchiveJobs, ARarThatWouldReachTheDiskReserveIsNotUnpacked) {
    // plain.rar lists 40 bytes of files.
    const auto archive = copyFixture("rar/plain.rar", "plain.rar");
    // Both no room at all and one byte short of the 40 listed bytes are refused.
    for (const std::int64_t room : {std::int64_t(0), std::int64_t(39)})
        expectRefusedWithRoom(archive, room);
    const StandInDisk disk(StandInDisk::filledBy(documents() / "plain", 40));
    extract(archive);
    EXPECT_EQ(read("plain/testdir/test.txt"), "test text document\r\n");
    // The one alert left is the report for the link entry, which is never made.
    EXPECT_EQ(alertTexts().size(), 1u);  // the link only
}

TEST_F(ArchiveJobs, ARarStopsAtTheDiskReserveWhenOthersFillTheDiskMeanwhile) {
    // The listing fits; from then on another writer has taken the room.
    int asked = 0;
    // The callback answers each free-space query. The first answer clears the reserve by 1 MiB,
    // and every later answer is one byte below it.
    const StandInDisk disk([&asked](const std::string&) {
        return std::optional(++asked == 1 ? kDiskReserve + 1024 * 1024 : kDiskReserve - 1);
    });
    extract(copyFixture("rar/compress-normal.rar", "normal.rar"));
    // At least two queries show the job checks the room again after the listing, not only once up
    // front.
    EXPECT_GE(asked, 2);
    // Folders only: the entry under way is not kept.
    for (const std::string& path : tree(documents() / "normal"))
        EXPECT_TRUE(path.ends_with("/")) << path;
    const auto alerts = alertTexts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].starts_with(kPlainError)) << alerts[0];
    EXPECT_NE(alerts[0].find(": the disk is full"), std::string::npos) << alerts[0];
}

TEST_F(ArchiveJobs, AZipWithAPasswordAsksForItSecurelyAndForgetsIt) {
    const auto item = copyFixture("zip/encrypted.zip", "encrypted.zip");
    manager().setItemsArray({item});
    manager().setSelectFileItemIndex(0);
    manager().extractFileItem(item);
    // Right after extractFileItem the password alert is already up and nothing is processing, so
    // the job starts only after the answer.
    const auto alert = ui::AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Password");
    // The secure text style hides the typed characters.
    EXPECT_EQ(alert->alertViewStyle(), ui::AlertViewStyle::SecureTextInput);
    EXPECT_EQ(alert->textFieldAtIndex(0)->placeholder(), "Enter password for archive");
    EXPECT_FALSE(manager().isProcessing());
    answerPassword("secret");
    EXPECT_EQ(read("encrypted/secret.txt"), "top secret: the password was right\n");
    EXPECT_EQ(crcOf(read("encrypted/docs/notes.txt")), 0x9DA2A2F3u);
    // The manager holds no password once the job has ended.
    EXPECT_FALSE(manager().compressedFilePasswordString());
    EXPECT_TRUE(alertTexts().empty());
}

TEST_F(ArchiveJobs, AWrongOrEmptyZipPasswordEndsWithTheHint) {
    const auto item = copyFixture("zip/encrypted.zip", "encrypted.zip");
    // An empty answer is handled like a wrong one and ends with the hint alert.
    for (const std::string password : {"wrong", ""}) {
        // The previous pass's folder is removed, so this run reuses the name encrypted instead of
        // getting encrypted (1).
        fs::remove_all(documents() / "encrypted");
        manager().setItemsArray({item});
        manager().setSelectFileItemIndex(0);
        manager().extractFileItem(item);
        answerPassword(password);
        // docs/ is made before secret.txt fails, but no file is written.
        EXPECT_EQ(tree(documents() / "encrypted"), std::vector<std::string>{"docs/"});
        const auto alerts = alertTexts();
        ASSERT_EQ(alerts.size(), 1u) << password;
        EXPECT_TRUE(alerts[0].starts_with(kHintError));
        EXPECT_TRUE(reports(alerts[0], "secret.txt: the password is wrong"));
        ui::AlertView::visibleAlert()->dismissWithClickedButtonIndexAnimated(0, false);
        EXPECT_FALSE(manager().compressedFilePasswordString());
    }
    // Cancel on the password alert starts nothing.
    manager().extractFileItem(item);
    answerPassword(std::nullopt);
    EXPECT_TRUE(alertTexts().empty());
}

TEST_F(ArchiveJobs, DamagedZipsNeverEndAsDone) {
    extract(copyFixture("zip/bad-crc.zip", "bad-crc.zip"));
    const auto badFiles = tree(documents() / "bad-crc");
    // The entry whose CRC does not match is absent, while the entries around it are kept.
    EXPECT_EQ(std::count(badFiles.begin(), badFiles.end(), "project/hello.txt"), 0);
    EXPECT_EQ(read("bad-crc/project/src/main.cpp"), "int main() { return 0; }\n");
    // No .partial- file from the failed entry is left behind.
    EXPECT_TRUE(noPartialFiles(documents() / "bad-crc"));
    auto alerts = alertTexts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].starts_with(kPlainError));
    EXPECT_TRUE(reports(alerts[0], "project/hello.txt: the data are damaged"));
    ui::AlertView::visibleAlert()->dismissWithClickedButtonIndexAnimated(0, false);

    extract(copyFixture("zip/truncated.zip", "truncated.zip"));
    // A truncated archive yields nothing at all, with only the plain error.
    EXPECT_TRUE(tree(documents() / "truncated").empty());
    alerts = alertTexts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].starts_with(kPlainError));
    ui::AlertView::visibleAlert()->dismissWithClickedButtonIndexAnimated(0, false);

    // An archive with no entries still gets its output folder and reports no error.
    extract(copyFixture("zip/empty.zip", "empty.zip"));
    EXPECT_TRUE(fs::is_directory(documents() / "empty"));
    EXPECT_TRUE(tree(documents() / "empty").empty());
    EXPECT_TRUE(alertTexts().empty());
}

TEST_F(ArchiveJobs, AZipExtractionCancelledHalfWayKeepsWholeEntriesOnly) {
    // Twenty entries of 200 KiB give cancelAt room to catch f15.bin in the middle of the run.
    writeZip(documents() / "many.zip", numberedFiles(20, 200 * 1024));
    expectCancelledHalfWay("many.zip", 200 * 1024);
}

// --- RAR extraction ---

TEST_F(ArchiveJobs, RarArchivesUnpackWithTheirChecksums) {
    extract(copyFixture("rar/plain.rar", "plain.rar"));
    EXPECT_EQ(
        tree(documents() / "plain"),
        (std::vector<std::string>{"test.txt", "testdir/", "testdir/test.txt", "testemptydir/"}));
    EXPECT_EQ(read("plain/test.txt"), "test text document\r\n");
    // The link is not made.
    auto alerts = alertTexts();
    ASSERT_EQ(alerts.size(), 1u);
    // This alert has its own title rather than kPlainError. It lists the skipped link under "These
    // items failed".
    EXPECT_EQ(alerts[0],
              "Extracting Error / These items failed:\ntestlink: links are not unpacked");
    ui::AlertView::visibleAlert()->dismissWithClickedButtonIndexAnimated(0, false);

    // visibleAlert is dereferenced at the end of each pass, so each of these fixtures must leave
    // an alert showing. The HTML file has the same CRC at the top level and in testdir.
    for (const char* name : {"compress-normal", "compress-best"}) {
        extract(copyFixture(std::string("rar/") + name + ".rar", std::string(name) + ".rar"));
        const std::string folder = name;
        EXPECT_EQ(crcOf(read(folder + "/LibarchiveAddingTest.html")), 0x5E05A663u) << name;
        EXPECT_EQ(crcOf(read(folder + "/testdir/LibarchiveAddingTest.html")), 0x5E05A663u);
        EXPECT_EQ(read(folder + "/testdir/test.txt"), "test text document\r\n");
        EXPECT_TRUE(fs::is_directory(documents() / folder / "testemptydir"));
        ui::AlertView::visibleAlert()->dismissWithClickedButtonIndexAnimated(0, false);
    }

    extract(copyFixture("rar/rar5.rar", "rar5.rar"));
    EXPECT_EQ(crcOf(read("rar5/test.bin")), 0x7CCA70CDu);
    extract(copyFixture("rar/old/rar15-comment.rar", "rar15-comment.rar"));
    EXPECT_EQ(read("rar15-comment/FILE1.TXT"), "foooo\r\n");
    EXPECT_EQ(read("rar15-comment/FILE2.TXT"), "baaaar\r\n");
    // rar5 and rar15-comment raise no alert.
    EXPECT_TRUE(alertTexts().empty());
}

TEST_F(ArchiveJobs, RarNamesInOtherScriptsArriveIntact) {
    extract(copyFixture("rar/unicode.rar", "unicode.rar"));
    EXPECT_EQ(tree(documents() / "unicode"),
              (std::vector<std::string>{"abcdefghijklmnopqrsテスト.txt", "表だよ/",
                                        "表だよ/新しいフォルダ/",
                                        "表だよ/新しいフォルダ/新規テキスト ドキュメント.txt",
                                        "表だよ/漢字長いファイル名long-filename-in-漢字.txt"}));
    EXPECT_EQ(read("unicode/表だよ/漢字長いファイル名long-filename-in-漢字.txt"), "kanji");
    EXPECT_EQ(read("unicode/abcdefghijklmnopqrsテスト.txt"), "aaaaaaaaaaaaaaa\n");
}

TEST_F(ArchiveJobs, RarPasswordsAreAskedForAndTested) {
    struct Case {
        const char* archive;
        const char* password;
        std::vector<std::string> files;
    };
    // Each encrypted fixture is tried first with a wrong password, then with the right one in the
    // same folder after it has been cleared.
    for (const Case& c :
         {Case{"solid-encrypted.rar", "password", {"a.txt", "b.txt", "c.txt", "d.txt"}},
          Case{"encrypted-data.rar", "12345678", {"bar.txt", "foo.txt"}},
          Case{"encrypted-headers.rar", "12345678", {"bar.txt", "foo.txt"}}}) {
        const auto item = copyFixture(std::string("rar/") + c.archive, c.archive);
        const std::string folder = platform::fnd::stringByDeletingPathExtension(c.archive);
        manager().setItemsArray({item});
        manager().setSelectFileItemIndex(0);
        manager().extractFileItem(item);
        answerPassword("wrong");
        // A wrong password leaves the folder empty for every kind: solid, data-encrypted, and the
        // one whose headers are encrypted.
        EXPECT_TRUE(tree(documents() / folder).empty()) << c.archive;
        auto alerts = alertTexts();
        ASSERT_EQ(alerts.size(), 1u) << c.archive;
        EXPECT_TRUE(alerts[0].starts_with(kHintError)) << c.archive;
        ui::AlertView::visibleAlert()->dismissWithClickedButtonIndexAnimated(0, false);

        fs::remove_all(documents() / folder);
        manager().extractFileItem(item);
        answerPassword(c.password);
        EXPECT_EQ(tree(documents() / folder), c.files) << c.archive;
        EXPECT_TRUE(alertTexts().empty()) << c.archive;
        // After a successful run, no password is left in the manager either.
        EXPECT_FALSE(manager().compressedFilePasswordString());
    }
    EXPECT_EQ(read("solid-encrypted/d.txt"), "This is from d.txt");
    EXPECT_EQ(read("encrypted-headers/foo.txt"), "data of foo.txt\n");
}

TEST_F(ArchiveJobs, BrokenRarsFailTheEntryThatHoldsTheDamage) {
    // corrupt.rar reports its damage under the hint alert, not the plain one.
    extract(copyFixture("rar/corrupt.rar", "corrupt.rar"));
    EXPECT_TRUE(tree(documents() / "corrupt").empty());
    auto alerts = alertTexts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].starts_with(kHintError));
    EXPECT_TRUE(reports(alerts[0], "test: the data are damaged"));
    ui::AlertView::visibleAlert()->dismissWithClickedButtonIndexAnimated(0, false);

    // A volume is missing: the entry fails without waiting for it.
    fs::create_directories(documents() / "volumes");
    fs::copy_file(fixture("rar/multivolume.part3.rar"),
                  documents() / "volumes/multivolume.part3.rar");
    extract(copyFixture("rar/multivolume.part1.rar", "multivolume.part1.rar", "volumes"));
    EXPECT_TRUE(tree(documents() / "volumes/multivolume.part1").empty());
    alerts = alertTexts();
    ASSERT_EQ(alerts.size(), 1u);
    // kPlainError is followed by a blank line before the first failed item.
    EXPECT_TRUE(alerts[0].starts_with(kPlainError + "\n\n"));
    EXPECT_TRUE(reports(alerts[0], "multivolume.part1.rar: a volume of the archive is missing"))
        << alerts[0];
    ui::AlertView::visibleAlert()->dismissWithClickedButtonIndexAnimated(0, false);
    fs::copy_file(fixture("rar/multivolume.part2.rar"),
                  documents() / "volumes/multivolume.part2.rar");
    // The empty folder from the failed run is removed so the retry reuses its name.
    fs::remove_all(documents() / "volumes/multivolume.part1");
    extract(fileRecord("volumes", "multivolume.part1.rar"));
    EXPECT_EQ(crcOf(read("volumes/multivolume.part1/LibarchiveAddingTest.html")), 0x5E05A663u);

    // Not an archive: no job.
    const auto notRar = copyFixture("rar/README.md", "readme.rar");
    // README.md renamed to .rar is rejected before any job starts. Nothing is processing right
    // after the call, the only alert is the corrupt-archive one, and no output folder exists.
    manager().extractFileItem(notRar);
    EXPECT_FALSE(manager().isProcessing());
    EXPECT_EQ(alertTexts(), std::vector<std::string>{"Error / This archive is corrupt."});
    EXPECT_FALSE(fs::exists(documents() / "readme"));
}

TEST_F(ArchiveJobs, ARarExtractionCancelledHalfWayKeepsWholeEntriesOnly) {
    StoredRarWriter writer((documents() / "many.rar").string());
    for (const auto& [name, data] : numberedFiles(20, 300 * 1024)) writer.addFile(name, data);
    writer.close();
    expectCancelledHalfWay("many.rar", 300 * 1024);
}

// --- Compression ---

TEST_F(ArchiveJobs, CompressionPacksFoldersFilesAndEmptyFoldersDatedADayBefore) {
    const std::string big = randomBytes(1300 * 1000, 3);
    write("shown/pack/a.txt", "alpha");
    write("shown/pack/sub/big.bin", big);
    fs::create_directories(documents() / "shown/pack/empty");
    write("shown/zero.txt", "");
    // An older out.zip is already in place, so the new archive must take the name out (1).zip and
    // leave the old one unchanged.
    write("shown/out.zip", "an older archive");
    screen->folder = folderRecord("", "shown");
    manager().setItemsArray(
        {folderRecord("shown", "pack", true), fileRecord("shown", "zero.txt", true)});
    // The time taken before the call sets the day the entries are expected to carry.
    const std::time_t before = std::time(nullptr);
    manager().addToZip("out.zip");
    ASSERT_TRUE(waitForJobs());
    EXPECT_EQ(read("shown/out.zip"), "an older archive");
    EXPECT_TRUE(time.runUntil([&] { return screen->refreshes == 1; }, 1));

    auto reader = ZipArchiveReader::open((documents() / "shown/out (1).zip").string());
    ASSERT_TRUE(reader);
    const auto entries = reader->listEntries();
    ASSERT_TRUE(entries);
    std::vector<std::string> names;
    for (const auto& entry : *entries) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"pack/", "pack/a.txt", "pack/empty/", "pack/sub/",
                                               "pack/sub/big.bin", "zero.txt"}));
    std::tm dayBefore{};
    // Going back 86400 seconds from before gives yesterday's local day of the month.
    const std::time_t yesterday = before - 86400;
    ::localtime_r(&yesterday, &dayBefore);
    for (const auto& entry : *entries) {
        // Every entry, folders included, is stored at level 9.
        EXPECT_EQ(entry.level, 9);
        // dosDate holds the DOS date in its upper 16 bits, with the day of the month in that
        // date's low five bits, so bits 16 to 20 are compared.
        EXPECT_EQ((entry.dosDate >> 16) & 0x1F, unsigned(dayBefore.tm_mday)) << entry.name;
    }

    // What was packed unpacks to the same tree.
    extract(fileRecord("shown", "out (1).zip"));
    EXPECT_EQ(tree(documents() / "shown/out (1)"),
              (std::vector<std::string>{"pack/", "pack/a.txt", "pack/empty/", "pack/sub/",
                                        "pack/sub/big.bin", "zero.txt"}));
    EXPECT_EQ(read("shown/out (1)/pack/sub/big.bin"), big);
    EXPECT_TRUE(alertTexts().empty());
}

TEST_F(ArchiveJobs, ACancelledCompressionLeavesNoArchive) {
    for (int i = 0; i < 12; ++i)
        write("pack/f" + std::to_string(10 + i) + ".bin", randomBytes(200 * 1024, unsigned(i)));
    manager().setItemsArray({folderRecord("", "pack", true)});
    manager().addToZip("pack.zip");
    // Cancel is tried only once the Compressing dialog is up, within 10 units of time.
    ASSERT_TRUE(time.runUntil(
        [] { return dialog() && dialog()->titleLabel()->text() == "Compressing"; }, 10));
    ASSERT_TRUE(cancelAt("f15.bin"));
    ASSERT_TRUE(waitForJobs());
    std::vector<std::string> untouched{"pack/"};
    for (int i = 0; i < 12; ++i) untouched.push_back("pack/f" + std::to_string(10 + i) + ".bin");
    // Only pack and its twelve files remain, so no pack.zip, whole or partial, is left in
    // documents.
    EXPECT_EQ(tree(documents()), untouched);
    EXPECT_EQ(alertTexts(), std::vector<std::string>{"Error / Operation cancelled by user"});
}

}  // namespace
}  // namespace corvanella::test
