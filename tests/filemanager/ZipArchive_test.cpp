/*
 * Checks the zip reader against fixture archives and the writer against a confined scratch folder.
 * readCurrent drives the reader's per-entry sequence of open, read until zero or a negative count,
 * then close, and folds the outcome into a ZipEntryFailure. readAll walks the entries in the order
 * listEntries gives, advancing with goToNextEntry before every entry after the first. The failure
 * kinds keep a wrong password, a damaged entry and an unknown method apart. The writer tests check
 * that an archive appears only on commit, never overwrites an existing item, and leaves nothing
 * behind when abandoned.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "filemanager/ZipArchiveReader.h"
#include "filemanager/ZipArchiveWriter.h"
#include "tests/support/ScratchFolder.h"

namespace corvanella {
namespace {

namespace fs = std::filesystem;
namespace fnd = platform::fnd;

const fs::path kFixtures = fs::path(CORVANELLA_FIXTURES_DIR) / "zip";

// zlib's crc32 seeded with 0; for an empty string this returns 0, which is the value expected for
// empty.txt.
std::uint32_t crcOf(const std::string& bytes) {
    return static_cast<std::uint32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The current entry read whole, in chunks of `chunk` bytes, and how its close went.
struct ReadBack {
    std::string data;
    ZipEntryFailure failure = ZipEntryFailure::None;
};

// An open failure returns at once with no read and no close. After a negative read count, close is
// still called, but the reader's lastFailure wins over close's result, so a clean close cannot
// hide a failed read.
ReadBack readCurrent(ZipArchiveReader& reader, const std::optional<std::string>& password,
                     std::size_t chunk = 512000) {
    ReadBack back;
    back.failure = reader.openCurrentEntry(password);
    if (back.failure != ZipEntryFailure::None) return back;
    std::vector<std::uint8_t> buffer(chunk);
    long count;
    while ((count = reader.readCurrentEntry(buffer)) > 0)
        back.data.append(reinterpret_cast<const char*>(buffer.data()), std::size_t(count));
    const auto closed = reader.closeCurrentEntry();
    back.failure = count < 0 ? reader.lastFailure() : closed;
    return back;
}

// Every entry of the archive read in order, by name.
std::map<std::string, ReadBack> readAll(const fs::path& archive,
                                        const std::optional<std::string>& password = {}) {
    std::map<std::string, ReadBack> all;
    // Returns an empty map when the archive cannot be opened or listed. Later lookups with
    // operator[] then create a default ReadBack with empty data and no failure, so a missing name
    // looks like an empty, healthy entry.
    auto reader = ZipArchiveReader::open(archive.string());
    if (!reader) return all;
    const auto entries = reader->listEntries();
    if (!entries) return all;
    for (std::size_t i = 0; i < entries->size(); ++i) {
        // The reader starts on the first entry once it has listed them, and must be stepped
        // exactly once per later entry to stay in step with the list.
        if (i > 0) {
            EXPECT_TRUE(reader->goToNextEntry());
        }
        all[(*entries)[i].name] = readCurrent(*reader, password);
    }
    return all;
}

class ZipArchiveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fnd::ConfinedFolder::open(scratch.string());
        ASSERT_TRUE(folder);
    }
    test::ScratchFolder scratchFolder;
    // A reference to the path owned by scratchFolder; it works only because scratchFolder is
    // declared, and so built, before it.
    const fs::path& scratch = scratchFolder.path();
    std::unique_ptr<fnd::ConfinedFolder> folder;
};

TEST_F(ZipArchiveTest, ListsAndReadsANestedArchive) {
    auto reader = ZipArchiveReader::open((kFixtures / "nested.zip").string());
    ASSERT_TRUE(reader);
    const auto entries = reader->listEntries();
    ASSERT_TRUE(entries);
    const std::vector<std::string> names{"project/",
                                         "project/src/",
                                         "project/src/lib/",
                                         "project/src/lib/empty.txt",
                                         "project/src/lib/big.txt",
                                         "project/src/main.cpp",
                                         "project/empty-dir/",
                                         "project/hello.txt",
                                         "project/docs/",
                                         "project/docs/readme.md",
                                         "project/docs/guide/",
                                         "project/docs/guide/chapter1.txt"};
    ASSERT_EQ(entries->size(), names.size());
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ((*entries)[i].name, names[i]);
        EXPECT_EQ((*entries)[i].isFolder(), names[i].back() == '/');
        EXPECT_FALSE((*entries)[i].encrypted);
        total += (*entries)[i].uncompressedLength;
    }
    EXPECT_EQ(total, 11333u);
    // Entry 4 (big.txt) is deflated from 11200 to 555 bytes; entry 7 (hello.txt) is stored, method
    // 0.
    EXPECT_EQ((*entries)[4].method, Z_DEFLATED);
    EXPECT_EQ((*entries)[4].compressedSize, 555u);
    EXPECT_EQ((*entries)[7].method, 0);

    auto all = readAll(kFixtures / "nested.zip");
    // Each CRC is recomputed over the bytes read back, so a correct result shows the inflate
    // output matches the original data.
    const std::map<std::string, std::uint32_t> crcs{
        {"project/src/lib/empty.txt", 0},       {"project/src/lib/big.txt", 0x92CFE489},
        {"project/src/main.cpp", 0x53775AF2},   {"project/hello.txt", 0x7B55A718},
        {"project/docs/readme.md", 0x71F0CF67}, {"project/docs/guide/chapter1.txt", 0x889E315B}};
    for (const auto& [name, crc] : crcs) {
        EXPECT_EQ(all[name].failure, ZipEntryFailure::None) << name;
        EXPECT_EQ(crcOf(all[name].data), crc) << name;
    }
    EXPECT_EQ(all["project/hello.txt"].data, "Hello, world!\n");
    EXPECT_EQ(all["project/src/lib/big.txt"].data.size(), 11200u);
}

TEST_F(ZipArchiveTest, EncryptedEntriesNeedTheirPassword) {
    auto reader = ZipArchiveReader::open((kFixtures / "encrypted.zip").string());
    ASSERT_TRUE(reader);
    const auto entries = reader->listEntries();
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_TRUE((*entries)[0].encrypted);
    EXPECT_FALSE((*entries)[1].encrypted);
    EXPECT_TRUE((*entries)[2].encrypted);

    auto right = readAll(kFixtures / "encrypted.zip", "secret");
    EXPECT_EQ(right["secret.txt"].failure, ZipEntryFailure::None);
    EXPECT_EQ(right["secret.txt"].data, "top secret: the password was right\n");
    EXPECT_EQ(right["docs/notes.txt"].failure, ZipEntryFailure::None);
    EXPECT_EQ(crcOf(right["docs/notes.txt"].data), 0x9DA2A2F3u);
    EXPECT_EQ(right["docs/notes.txt"].data.size(), 1590u);
    // Small reads cross the inflate's input and output edges.
    auto small = ZipArchiveReader::open((kFixtures / "encrypted.zip").string());
    // Listing and then advancing twice places this reader on docs/notes.txt. With 7-byte chunks,
    // its 1590 bytes take 228 reads: 227 full ones and a last one of 1 byte.
    small->listEntries();
    small->goToNextEntry();
    small->goToNextEntry();
    EXPECT_EQ(readCurrent(*small, "secret", 7).data, right["docs/notes.txt"].data);

    // A wrong password and no password both give WrongPassword on the encrypted files, while the
    // unencrypted folder entry still opens.
    for (const std::optional<std::string>& password :
         {std::optional<std::string>("wrong"), std::optional<std::string>()}) {
        auto wrong = readAll(kFixtures / "encrypted.zip", password);
        EXPECT_EQ(wrong["secret.txt"].failure, ZipEntryFailure::WrongPassword);
        EXPECT_EQ(wrong["docs/notes.txt"].failure, ZipEntryFailure::WrongPassword);
        EXPECT_EQ(wrong["docs/"].failure, ZipEntryFailure::None);
    }
}

TEST_F(ZipArchiveTest, DamageAndOddArchivesAreToldApart) {
    // A bad CRC marks only the entry it belongs to as Damaged; the other entries in the same
    // archive still read cleanly.
    auto bad = readAll(kFixtures / "bad-crc.zip");
    EXPECT_EQ(bad["project/hello.txt"].failure, ZipEntryFailure::Damaged);
    EXPECT_EQ(bad["project/docs/readme.md"].failure, ZipEntryFailure::None);

    // A truncated archive and a file that is not a zip fail at open, while an empty archive opens
    // and lists zero entries.
    EXPECT_FALSE(ZipArchiveReader::open((kFixtures / "truncated.zip").string()));
    EXPECT_FALSE(ZipArchiveReader::open((kFixtures / "README.md").string()));
    auto empty = ZipArchiveReader::open((kFixtures / "empty.zip").string());
    ASSERT_TRUE(empty);
    const auto none = empty->listEntries();
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());

    auto names = readAll(kFixtures / "utf8.zip");
    EXPECT_EQ(names["日本語/ファイル.txt"].data, "こんにちは\n");
    EXPECT_EQ(names["café.txt"].data, "crème brûlée\n");
    EXPECT_EQ(names["emoji-😀.txt"].data, "smile 😀\n");
    auto dotdot = readAll(kFixtures / "dotdot.zip");
    // Names are reported exactly as stored, "../" included.
    EXPECT_EQ(dotdot.count("../escape.txt"), 1u);

    // An entry in a method this reader does not know (99: AES) is refused before reading.
    std::string bytes = readFile(kFixtures / "nested.zip");
    // Only central directory records are patched. In each record, bytes 4 to 9 after the PK\1\2
    // signature hold the two version fields and the flags, so byte 10 is the low byte of the
    // compression method. The search resumes 4 bytes on.
    for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos;
         at = bytes.find("PK\x01\x02", at + 4))
        bytes[at + 10] = 99;
    std::ofstream(scratch / "aes.zip", std::ios::binary) << bytes;
    auto aes = readAll(scratch / "aes.zip");
    EXPECT_EQ(aes["project/hello.txt"].failure, ZipEntryFailure::Unsupported);
}

TEST_F(ZipArchiveTest, WrittenArchivesReadBack) {
    // 1.3 million seeded, repeatable bytes. Random data barely compresses, and 524288-byte chunks
    // split it into writes of 524288, 524288 and 251424 bytes.
    std::string random(1300 * 1000, '\0');
    std::mt19937 generator(7);
    for (auto& c : random) c = static_cast<char>(generator());
    // dosDate keeps the date in its high 16 bits, whose top 7 bits count years from 1980, so
    // shifting by 25 gives tm_year minus 80 for the local time of this instant.
    const std::time_t date = 1700000000;
    {
        auto writer = ZipArchiveWriter::create(*folder, "out.zip");
        ASSERT_TRUE(writer);
        // A std::map writes entries in byte order: dir/, dir/empty/, dir/random.bin, dir/zero.txt,
        // then ñame.txt, whose UTF-8 lead byte sorts after ASCII.
        const std::map<std::string, std::string> entries{{"dir/", ""},
                                                         {"dir/empty/", ""},
                                                         {"dir/zero.txt", ""},
                                                         {"dir/random.bin", random},
                                                         {"ñame.txt", "text"}};
        for (const auto& [name, data] : entries) {
            ASSERT_TRUE(writer->openEntry(name, date, 9, data.size()));
            const auto* start = reinterpret_cast<const std::uint8_t*>(data.data());
            for (std::size_t at = 0; at < data.size(); at += 524288)
                ASSERT_TRUE(writer->writeToEntry(
                    std::span(start + at, std::min<std::size_t>(524288, data.size() - at))));
            ASSERT_TRUE(writer->closeEntry());
        }
        // A size that calls for the ZIP64 form, though little is written.
        ASSERT_TRUE(writer->openEntry("large.txt", date, 9, 5ULL << 30));
        ASSERT_TRUE(
            writer->writeToEntry(std::span(reinterpret_cast<const std::uint8_t*>("big"), 3)));
        // Nothing exists under the final name until commit.
        EXPECT_FALSE(fs::exists(scratch / "out.zip"));
        // commit returns an error only on failure, so an empty result means success.
        ASSERT_FALSE(writer->commit());
    }
    auto reader = ZipArchiveReader::open((scratch / "out.zip").string());
    ASSERT_TRUE(reader);
    const auto entries = reader->listEntries();
    ASSERT_TRUE(entries);
    // Five entries from the map plus large.txt; folder and empty entries are recorded as deflated
    // at level 9 too.
    ASSERT_EQ(entries->size(), 6u);
    std::tm local{};
    ::localtime_r(&date, &local);
    for (const auto& entry : *entries) {
        EXPECT_EQ(entry.method, Z_DEFLATED) << entry.name;
        EXPECT_EQ(entry.level, 9) << entry.name;
        EXPECT_EQ(entry.dosDate >> 25, unsigned(local.tm_year - 80)) << entry.name;
    }
    auto all = readAll(scratch / "out.zip");
    EXPECT_EQ(all["dir/random.bin"].data, random);
    EXPECT_EQ(all["dir/zero.txt"].failure, ZipEntryFailure::None);
    EXPECT_EQ(all["ñame.txt"].data, "text");
    EXPECT_EQ(all["large.txt"].data, "big");
    // Only out.zip remains in the scratch folder, so the writer left no working files behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch), {}), 1);
}

TEST_F(ZipArchiveTest, AnArchiveNeverReplacesAnItemAndAnUnfinishedOneLeavesNothing) {
    std::ofstream(scratch / "taken.zip") << "keep";
    {
        auto writer = ZipArchiveWriter::create(*folder, "taken.zip");
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->openEntry("a.txt", 0, 9, 1));
        // Committing onto an existing name fails with EEXIST and leaves the old contents, "keep",
        // unchanged.
        const auto error = writer->commit();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, EEXIST);
    }
    EXPECT_EQ(readFile(scratch / "taken.zip"), "keep");
    {
        auto writer = ZipArchiveWriter::create(*folder, "unfinished.zip");
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->openEntry("a.txt", 0, 9, 1));
    }
    // The writer for unfinished.zip was destroyed without a commit, so only taken.zip remains.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch), {}), 1);
}

}  // namespace
}  // namespace corvanella
