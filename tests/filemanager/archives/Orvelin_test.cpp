/*
 * Runs the Orvelin RAR reader directly on fixture archives, without the file manager. Each test
 * opens a reader with readerFor, which opens the file before setting the delegate, then lists
 * headers, extracts every entry or streams one entry by name. Unpacked serves as both delegate and
 * entry visitor. Its orvelinChoiceForEntry records each entry in order and, for a file, sets
 * current so the data chunks that follow are appended under that name. Its orvelinDidExtractEntry
 * stores each entry's result code. Results are checked against CRC-32s of the gathered bytes and
 * against the reader's named codes for a missing password, bad data, a bad archive and a failed
 * open.
 */
#include "filemanager/archives/Orvelin.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "tests/support/Fixtures.h"
#include "tests/support/ScratchFolder.h"

namespace corvanella {
namespace {

namespace fs = std::filesystem;

fs::path rarFixture(const std::string& name) {
    return test::fixturePath("rar/" + name);
}

std::uint32_t crcOf(const std::string& bytes) {
    return static_cast<std::uint32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Gathers what each unpacked entry delivered, by its name.
class Unpacked : public OrvelinDelegate, public OrvelinEntryVisitor {
  public:
    std::map<std::string, std::string> data;
    std::map<std::string, int> results;
    std::vector<std::string> order;
    // Counts every chunk delivered. The default stopAfterChunks of -1 is never reached by the
    // count, so by default nothing is stopped.
    int chunks = 0;
    int stopAfterChunks = -1;
    // Name of the entry that the next chunks belong to. It stays empty when no choice was made, as
    // with extractStream.
    std::string current;

    int orvelinExtractDataRecieved(Orvelin&, std::span<const std::uint8_t> bytes) override {
        data[current].append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // When the count reaches stopAfterChunks, -1 is returned to ask the reader to stop.
        return ++chunks == stopAfterChunks ? -1 : 0;
    }
    // Any exception reported by the reader fails the test.
    void orvelinExceptionOccured(Orvelin&, const std::exception&) override { ADD_FAILURE(); }
    Choice orvelinChoiceForEntry(Orvelin&, const OrvelinEntry& entry) override {
        order.push_back(entry.utf8FileName);
        // Folders and links are skipped, so they appear in order but never in data.
        if (entry.isDirectory() || entry.isLink) return Choice::Skip;
        current = entry.utf8FileName;
        // Creating the map entry now lets a zero-byte file, which gets no chunks, still count in
        // data.size().
        data[current];
        return Choice::Extract;
    }
    void orvelinDidExtractEntry(Orvelin&, const OrvelinEntry& entry, int result) override {
        results[entry.utf8FileName] = result;
    }
};

// The delegate is set after the file is opened. A null delegate leaves a reader used for listing
// only.
Orvelin readerFor(const fs::path& path, OrvelinDelegate* delegate = nullptr) {
    Orvelin reader;
    reader.unrarOpenFile(path.string());
    reader.setDelegate(delegate);
    return reader;
}

int unpack(const fs::path& path, Unpacked& into,
           const std::optional<std::string>& password = std::nullopt) {
    Orvelin reader = readerFor(path, &into);
    return reader.extractEntries(password, into);
}

class OrvelinTest : public ::testing::Test {
  protected:
    test::ScratchFolder scratchFolder;
    // scratchFolder is declared first, so it is built before this reference binds to its path.
    const fs::path& scratch = scratchFolder.path();
};

TEST_F(OrvelinTest, ListsEntriesInArchiveOrderWithFoldersLinksAndSizes) {
    Orvelin reader = readerFor(rarFixture("plain.rar"));
    const auto entries = reader.unrarListFileHeader();
    ASSERT_TRUE(entries);
    // Five headers in archive order, with testdir/test.txt coming before its own folder testdir.
    ASSERT_EQ(entries->size(), 5u);
    const std::vector<std::string> names{"test.txt", "testlink", "testdir/test.txt", "testdir",
                                         "testemptydir"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ((*entries)[i].utf8FileName, names[i]);
        // Both name fields agree for these ASCII names, and index is the position in the listing.
        EXPECT_EQ((*entries)[i].fileName, names[i]);
        EXPECT_EQ((*entries)[i].index, i);
    }
    EXPECT_EQ((*entries)[0].unpSize, 20);
    EXPECT_FALSE((*entries)[0].isDirectory());
    EXPECT_TRUE((*entries)[1].isLink);
    EXPECT_EQ((*entries)[3].flags & 0xE0, 0xE0);
    EXPECT_TRUE((*entries)[4].isDirectory());
    // 0 means not protected. The password test expects 1 for a protected archive, and the damage
    // test expects -1 for a file that is not an archive or does not exist.
    EXPECT_EQ(reader.isRARPasswordProtected(), 0);
}

TEST_F(OrvelinTest, UnpacksEveryFixtureWithItsChecksums) {
    struct Case {
        const char* archive;
        std::optional<std::string> password;
        std::map<std::string, std::uint32_t> crcs;
    };
    const std::map<std::string, std::uint32_t> compressed{
        {"LibarchiveAddingTest.html", 0x5E05A663},
        {"testdir/test.txt", 0xBEC8A242},
        {"testdir/LibarchiveAddingTest.html", 0x5E05A663}};
    const std::vector<Case> cases{
        {"plain.rar", std::nullopt, {{"test.txt", 0xBEC8A242}, {"testdir/test.txt", 0xBEC8A242}}},
        {"compress-normal.rar", std::nullopt, compressed},
        {"compress-best.rar", std::nullopt, compressed},
        {"solid-encrypted.rar",
         "password",
         {{"a.txt", 0xEE5A6E55},
          {"b.txt", 0xA9FA1485},
          {"c.txt", 0x949A3D35},
          {"d.txt", 0x26BAE125}}},
        {"encrypted-data.rar", "12345678", {{"foo.txt", 0xA6AD865C}, {"bar.txt", 0xCD90E2BE}}},
        {"encrypted-headers.rar", "12345678", {{"foo.txt", 0xA6AD865C}, {"bar.txt", 0xCD90E2BE}}},
        {"multivolume.part1.rar", std::nullopt, {{"LibarchiveAddingTest.html", 0x5E05A663}}},
        {"rar5.rar", std::nullopt, {{"test.bin", 0x7CCA70CD}}},
        {"old/rar15-comment.rar",
         std::nullopt,
         {{"FILE1.TXT", 0xE27F07A9}, {"FILE2.TXT", 0x3C4306F7}}},
        {"old/rar2-unix-owner.rar", std::nullopt, {{"file.txt", 0x7E3265A8}}},
    };
    for (const Case& c : cases) {
        Unpacked unpacked;
        // 0 means every entry succeeded. The data count must equal the expected files exactly, so
        // no file is missing or extra.
        EXPECT_EQ(unpack(rarFixture(c.archive), unpacked, c.password), 0) << c.archive;
        EXPECT_EQ(unpacked.data.size(), c.crcs.size()) << c.archive;
        for (const auto& [name, crc] : c.crcs) {
            EXPECT_EQ(crcOf(unpacked.data[name]), crc) << c.archive << ": " << name;
            EXPECT_EQ(unpacked.results[name], 0) << c.archive << ": " << name;
        }
    }
    Unpacked old;
    // This older archive is checked only for two files and zero results, without CRCs.
    EXPECT_EQ(unpack(rarFixture("old/rar202-comment-psw.rar"), old, "password"), 0);
    EXPECT_EQ(old.data.size(), 2u);
    for (const auto& [name, result] : old.results) EXPECT_EQ(result, 0) << name;
}

TEST_F(OrvelinTest, NonAsciiNamesComeThroughWhateverTheProcessLocale) {
    Unpacked unpacked;
    ASSERT_EQ(unpack(rarFixture("unicode.rar"), unpacked), 0);
    const std::vector<std::string> order{"表だよ/新しいフォルダ/新規テキスト ドキュメント.txt",
                                         "表だよ/漢字長いファイル名long-filename-in-漢字.txt",
                                         "表だよ/新しいフォルダ",
                                         "表だよ",
                                         "表だよ/ファイル",
                                         "abcdefghijklmnopqrsテスト.txt"};
    // Visits follow archive order, with each folder after its contents.
    EXPECT_EQ(unpacked.order, order);
    // The first file is empty; it is still in data because the choice created its entry.
    EXPECT_EQ(unpacked.data[order[0]], "");
    EXPECT_EQ(unpacked.data[order[1]], "kanji");
    EXPECT_EQ(unpacked.data[order[5]], "aaaaaaaaaaaaaaa\n");
}

TEST_F(OrvelinTest, PasswordsMissingOrWrongAreToldApart) {
    for (const char* archive : {"solid-encrypted.rar", "encrypted-data.rar"}) {
        EXPECT_EQ(readerFor(rarFixture(archive)).isRARPasswordProtected(), 1) << archive;
        Unpacked none;
        // No password returns kMissingPassword and a wrong one returns kBadData, so a caller can
        // tell a prompt apart from a failure.
        EXPECT_EQ(unpack(rarFixture(archive), none), Orvelin::kMissingPassword) << archive;
        Unpacked wrong;
        EXPECT_EQ(unpack(rarFixture(archive), wrong, "wrong"), Orvelin::kBadData) << archive;
    }
    // Encrypted headers: nothing is listed without the password.
    Orvelin hidden = readerFor(rarFixture("encrypted-headers.rar"));
    EXPECT_EQ(hidden.isRARPasswordProtected(), 1);
    // Without the password the header list itself cannot be read, so listing fails.
    EXPECT_FALSE(hidden.unrarListFileHeader());
    const auto listed = hidden.unrarListFileHeader("12345678");
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 2u);
    EXPECT_EQ((*listed)[0].utf8FileName, "foo.txt");
    EXPECT_TRUE((*listed)[0].isEncrypted());
    Unpacked none;
    EXPECT_EQ(unpack(rarFixture("encrypted-headers.rar"), none), Orvelin::kMissingPassword);
    Unpacked wrong;
    EXPECT_EQ(unpack(rarFixture("encrypted-headers.rar"), wrong, "wrong"), Orvelin::kBadData);
    // With encrypted headers, a wrong password stops before any entry is chosen, so not even an
    // empty data entry exists.
    EXPECT_TRUE(wrong.data.empty());
}

TEST_F(OrvelinTest, DamageFailsTheEntryThatHoldsIt) {
    Unpacked corrupt;
    EXPECT_EQ(unpack(rarFixture("corrupt.rar"), corrupt), Orvelin::kBadData);
    EXPECT_EQ(corrupt.results["test"], Orvelin::kBadData);

    // The first 10000 bytes of an intact archive: three entries whole, the fourth cut.
    std::ifstream in(rarFixture("compress-normal.rar"), std::ios::binary);
    // The first 10000 bytes of the fixture are read and written out as cut.rar.
    std::string head(10000, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::ofstream(scratch / "cut.rar", std::ios::binary) << head;
    Unpacked cut;
    EXPECT_EQ(unpack(scratch / "cut.rar", cut), Orvelin::kBadData);
    EXPECT_EQ(cut.results["LibarchiveAddingTest.html"], 0);
    EXPECT_EQ(cut.results["testdir/test.txt"], 0);
    // The entry crossing the cut fails with kBadData while those before it succeed, and the whole
    // call returns kBadData as well.
    EXPECT_EQ(cut.results["testdir/LibarchiveAddingTest.html"], Orvelin::kBadData);

    // -1 covers both a file that is not a RAR and a path that does not exist.
    EXPECT_EQ(readerFor(rarFixture("README.md")).isRARPasswordProtected(), -1);
    EXPECT_EQ(readerFor(scratch / "missing.rar").isRARPasswordProtected(), -1);
    EXPECT_FALSE(readerFor(rarFixture("README.md")).unrarListFileHeader());
    Unpacked notAnArchive;
    EXPECT_EQ(unpack(rarFixture("README.md"), notAnArchive), Orvelin::kBadArchive);
}

TEST_F(OrvelinTest, AMissingVolumeEndsTheEntryInsteadOfWaitingForIt) {
    fs::copy_file(rarFixture("multivolume.part1.rar"), scratch / "multivolume.part1.rar");
    fs::copy_file(rarFixture("multivolume.part3.rar"), scratch / "multivolume.part3.rar");
    Unpacked unpacked;
    // Part 2 is missing, so the entry spanning it fails with kOpenFailed, and so does the whole
    // call, instead of waiting for the volume.
    EXPECT_EQ(unpack(scratch / "multivolume.part1.rar", unpacked), Orvelin::kOpenFailed);
    EXPECT_EQ(unpacked.results["LibarchiveAddingTest.html"], Orvelin::kOpenFailed);
    int failure = 0;
    // The optional out-parameter receives the failure code when listing fails; the empty braces
    // pass no password.
    EXPECT_FALSE(readerFor(scratch / "multivolume.part1.rar").unrarListFileHeader({}, &failure));
    EXPECT_EQ(failure, Orvelin::kOpenFailed);
}

TEST_F(OrvelinTest, ExtractStreamFindsOneEntryByName) {
    Unpacked unpacked;
    Orvelin reader = readerFor(rarFixture("compress-normal.rar"), &unpacked);
    // extractStream never calls orvelinChoiceForEntry, so current stays empty and the bytes
    // collect under the empty name.
    EXPECT_EQ(reader.extractStream("testdir/test.txt", std::nullopt), 0);
    EXPECT_EQ(unpacked.data[""], "test text document\r\n");

    Unpacked nothing;
    Orvelin quiet = readerFor(rarFixture("unicode.rar"), &nothing);
    EXPECT_EQ(
        quiet.extractStream("表だよ/新しいフォルダ/新規テキスト ドキュメント.txt", std::nullopt),
        0);
    // A name not in the archive also returns 0, as does the empty file above, so only the chunk
    // count of 0 shows that nothing was delivered.
    EXPECT_EQ(quiet.extractStream("not there", std::nullopt), 0);
    EXPECT_EQ(nothing.chunks, 0);

    // A delegate that stops at the first chunk hears no second one.
    Unpacked stopping;
    stopping.stopAfterChunks = 1;
    Orvelin stopped = readerFor(rarFixture("compress-normal.rar"), &stopping);
    // Returning -1 from the data callback makes extractStream return nonzero, and no further chunk
    // arrives.
    EXPECT_NE(stopped.extractStream("LibarchiveAddingTest.html", std::nullopt), 0);
    EXPECT_EQ(stopping.chunks, 1);
}

}  // namespace
}  // namespace corvanella
