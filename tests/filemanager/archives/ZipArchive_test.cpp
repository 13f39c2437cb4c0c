/*
 * Exercises the ZIP reader and writer against fixture archives and byte-patched copies of them.
 * Helpers read every entry through the reader's cursor: list the entries, then open, read in
 * chunks and close each one, moving on with goToNextEntry. Other helpers find an entry's central
 * and local records so tests can rewrite its CRC, length or method in place. Tests check listings,
 * contents by CRC, password handling and the failure kind given for damaged, short or unsupported
 * entries. They also check that the writer makes a file only on commit and never writes over an
 * existing one.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "filemanager/archives/ZipArchiveReader.h"
#include "filemanager/archives/ZipArchiveWriter.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScratchFolder.h"

namespace corvanella {
namespace {

namespace fs = std::filesystem;
namespace fnd = platform::fnd;

fs::path zipFixture(const std::string& name) {
    // Fixtures live under the "zip/" folder of the shared fixture path.
    return test::fixturePath("zip/" + name);
}

std::uint32_t crcOf(const std::string& bytes) {
    // zlib's crc32 started from 0 gives the CRC-32 of the whole string, the value a ZIP record
    // stores; an empty string gives 0, as the nested archive's table expects for empty.txt.
    return static_cast<std::uint32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads raw bytes to the end; a missing file gives an empty string rather than an error.
    return {std::istreambuf_iterator<char>(in), {}};
}

// The current entry read whole, in chunks of `chunk` bytes, and how its close went.
struct ReadBack {
    std::string data;
    // Stays None only if the open, every read and the close all succeeded.
    ZipEntryFailure failure = ZipEntryFailure::None;
};

// Opens the current entry with the password, drains it until readCurrentEntry returns 0 or a
// negative count, then closes it. With chunk 7 and a 1590-byte entry this takes 228 reads: 227
// full ones and a last one of a single byte.
ReadBack readCurrent(ZipArchiveReader& reader, const std::optional<std::string>& password,
                     std::size_t chunk = 512000) {
    ReadBack back;
    back.failure = reader.openCurrentEntry(password);
    // A failed open leaves data empty and skips the close.
    if (back.failure != ZipEntryFailure::None) return back;
    std::vector<std::uint8_t> buffer(chunk);
    // Declared outside the loop because its last value, 0 or negative, picks which failure is
    // reported.
    long count;
    while ((count = reader.readCurrentEntry(buffer)) > 0)
        back.data.append(reinterpret_cast<const char*>(buffer.data()), std::size_t(count));
    const auto closed = reader.closeCurrentEntry();
    // A negative count means a read failed, so the reader's lastFailure wins; otherwise the close
    // result is kept, so a failure seen only at close is still returned.
    back.failure = count < 0 ? reader.lastFailure() : closed;
    return back;
}

// Every entry of the archive read in order, by name.
std::map<std::string, ReadBack> readAll(const fs::path& archive,
                                        const std::optional<std::string>& password = {}) {
    std::map<std::string, ReadBack> all;
    auto reader = ZipArchiveReader::open(archive.string());
    if (!reader) return all;
    const auto entries = reader->listEntries();
    if (!entries) return all;
    for (std::size_t i = 0; i < entries->size(); ++i) {
        if (i > 0) {
            EXPECT_TRUE(reader->goToNextEntry());
        }
        // Two entries with the same name would share one slot here; the later read wins.
        all[(*entries)[i].name] = readCurrent(*reader, password);
    }
    return all;
}

std::uint32_t get16(const std::string& bytes, std::size_t at) {
    // Little-endian, as ZIP stores its fields: bytes 0x34 then 0x12 give 0x1234.
    return std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8;
}

std::uint32_t get32(const std::string& bytes, std::size_t at) {
    // Two little-endian halves, the second shifted up by 16.
    return get16(bytes, at) | get16(bytes, at + 2) << 16;
}

void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    // Lowest byte first, the same order get32 reads.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// Where the records of the entry `name` lie in an archive's bytes.
struct EntryRecords {
    std::size_t central = 0;
    std::size_t local = 0;
    std::size_t data = 0;  // the entry's stored bytes (after the encryption header, if any)
};

// Scans for central directory signatures: in each record the name length is at offset 28, the
// local header's offset at 42 and the name at 46. A local header is 30 fixed bytes plus its name
// and extra field, whose lengths sit at its offsets 26 and 28. An unknown name fails the test and
// returns all zeros.
EntryRecords recordsOf(const std::string& bytes, const std::string& name) {
    for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos;
         at = bytes.find("PK\x01\x02", at + 4)) {
        // compare gives 0 only for exactly that length and those bytes, so "docs/" never matches
        // "docs/notes.txt".
        if (bytes.compare(at + 46, get16(bytes, at + 28), name) != 0) continue;
        const std::size_t local = get32(bytes, at + 42);
        return {at, local, local + 30 + get16(bytes, local + 26) + get16(bytes, local + 28)};
    }
    ADD_FAILURE() << "no entry " << name;
    return {};
}

// A copy of a fixture with one entry's records saying something else.
enum class Field { Crc, UncompressedLength };
// Patches the field in both of the entry's headers, so the central directory and the local header
// agree.
std::string withRecorded(std::string bytes, const std::string& name, Field field,
                         std::uint32_t value) {
    const auto records = recordsOf(bytes, name);
    // A central record keeps the CRC at offset 16 and the uncompressed length at 24; a local
    // header keeps each 2 bytes earlier, at 14 and 22, hence central - 2 below.
    const std::size_t central = field == Field::Crc ? 16 : 24;
    put32(bytes, records.central + central, value);
    put32(bytes, records.local + central - 2, value);
    return bytes;
}

class ZipArchiveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The writer tests create their archives through this folder, opened on the scratch
        // directory.
        folder = fnd::ConfinedFolder::open(scratch.string());
        ASSERT_TRUE(folder);
    }
    test::ScratchFolder scratchFolder;
    // Binds to the path owned by scratchFolder, which is built first because it is declared first.
    const fs::path& scratch = scratchFolder.path();
    std::unique_ptr<fnd::ConfinedFolder> folder;
};

TEST_F(ZipArchiveTest, ListsAndReadsANestedArchive) {
    auto reader = ZipArchiveReader::open((zipFixture("nested.zip")).string());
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
        // isFolder must agree with a trailing slash for each entry.
        EXPECT_EQ((*entries)[i].isFolder(), names[i].back() == '/');
        EXPECT_FALSE((*entries)[i].encrypted);
        total += (*entries)[i].uncompressedLength;
    }
    // The uncompressed lengths sum to 11333, of which big.txt alone is 11200.
    EXPECT_EQ(total, 11333u);
    // Index 4 is big.txt, deflated into 555 bytes; index 7, hello.txt, uses method 0 and is kept
    // uncompressed.
    EXPECT_EQ((*entries)[4].method, Z_DEFLATED);
    EXPECT_EQ((*entries)[4].compressedSize, 555u);
    EXPECT_EQ((*entries)[7].method, 0);

    auto all = readAll(zipFixture("nested.zip"));
    const std::map<std::string, std::uint32_t> crcs{
        {"project/src/lib/empty.txt", 0},       {"project/src/lib/big.txt", 0x92CFE489},
        {"project/src/main.cpp", 0x53775AF2},   {"project/hello.txt", 0x7B55A718},
        {"project/docs/readme.md", 0x71F0CF67}, {"project/docs/guide/chapter1.txt", 0x889E315B}};
    // Folders are left out of the table.
    for (const auto& [name, crc] : crcs) {
        EXPECT_EQ(all[name].failure, ZipEntryFailure::None) << name;
        EXPECT_EQ(crcOf(all[name].data), crc) << name;
    }
    EXPECT_EQ(all["project/hello.txt"].data, "Hello, world!\n");
    EXPECT_EQ(all["project/src/lib/big.txt"].data.size(), 11200u);
}

TEST_F(ZipArchiveTest, EncryptedEntriesNeedTheirPassword) {
    auto reader = ZipArchiveReader::open((zipFixture("encrypted.zip")).string());
    ASSERT_TRUE(reader);
    const auto entries = reader->listEntries();
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_TRUE((*entries)[0].encrypted);
    EXPECT_FALSE((*entries)[1].encrypted);
    EXPECT_TRUE((*entries)[2].encrypted);

    auto right = readAll(zipFixture("encrypted.zip"), "secret");
    EXPECT_EQ(right["secret.txt"].failure, ZipEntryFailure::None);
    EXPECT_EQ(right["secret.txt"].data, "top secret: the password was right\n");
    EXPECT_EQ(right["docs/notes.txt"].failure, ZipEntryFailure::None);
    EXPECT_EQ(crcOf(right["docs/notes.txt"].data), 0x9DA2A2F3u);
    EXPECT_EQ(right["docs/notes.txt"].data.size(), 1590u);
    // Small reads cross the inflate's input and output edges.
    auto small = ZipArchiveReader::open((zipFixture("encrypted.zip")).string());
    // From the listing, two steps forward reach docs/notes.txt; reads of 7 bytes then make many
    // passes through one inflate.
    small->listEntries();
    small->goToNextEntry();
    small->goToNextEntry();
    EXPECT_EQ(readCurrent(*small, "secret", 7).data, right["docs/notes.txt"].data);

    // No password fails the same way as a wrong one, while the unencrypted folder entry still
    // opens.
    for (const std::optional<std::string>& password :
         {std::optional<std::string>("wrong"), std::optional<std::string>()}) {
        auto wrong = readAll(zipFixture("encrypted.zip"), password);
        EXPECT_EQ(wrong["secret.txt"].failure, ZipEntryFailure::WrongPassword);
        EXPECT_EQ(wrong["docs/notes.txt"].failure, ZipEntryFailure::WrongPassword);
        EXPECT_EQ(wrong["docs/"].failure, ZipEntryFailure::None);
    }
}

TEST_F(ZipArchiveTest, DamageAndOddArchivesAreToldApart) {
    auto bad = readAll(zipFixture("bad-crc.zip"));
    EXPECT_EQ(bad["project/hello.txt"].failure, ZipEntryFailure::Damaged);
    EXPECT_EQ(bad["project/docs/readme.md"].failure, ZipEntryFailure::None);

    // An archive cut short and a file that is no ZIP both fail to open, while an empty archive
    // opens and lists nothing.
    EXPECT_FALSE(ZipArchiveReader::open((zipFixture("truncated.zip")).string()));
    EXPECT_FALSE(ZipArchiveReader::open((zipFixture("README.md")).string()));
    auto empty = ZipArchiveReader::open((zipFixture("empty.zip")).string());
    ASSERT_TRUE(empty);
    const auto none = empty->listEntries();
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());

    auto names = readAll(zipFixture("utf8.zip"));
    EXPECT_EQ(names["日本語/ファイル.txt"].data, "こんにちは\n");
    EXPECT_EQ(names["café.txt"].data, "crème brûlée\n");
    EXPECT_EQ(names["emoji-😀.txt"].data, "smile 😀\n");
    auto dotdot = readAll(zipFixture("dotdot.zip"));
    // The reader keeps a name holding "../" as stored rather than rejecting or rewriting it.
    EXPECT_EQ(dotdot.count("../escape.txt"), 1u);

    // An entry in a method this reader does not know (99: AES) is refused before reading.
    std::string bytes = readFile(zipFixture("nested.zip"));
    // Offset 10 of a central record is the low byte of its compression method; every entry gets 99
    // there while the local headers stay as they were.
    for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos;
         at = bytes.find("PK\x01\x02", at + 4))
        bytes[at + 10] = 99;
    // The temporary stream is flushed and closed at the end of this statement, before the archive
    // is read.
    std::ofstream(scratch / "aes.zip", std::ios::binary) << bytes;
    auto aes = readAll(scratch / "aes.zip");
    EXPECT_EQ(aes["project/hello.txt"].failure, ZipEntryFailure::Unsupported);
}

// minizip checks no CRC on the raw reads of encrypted entries: a damaged one, or a wrong
// password whose one check byte matches by chance, must still fail.
TEST_F(ZipArchiveTest, ADamagedEncryptedEntryFailsItsCrc) {
    const std::string original = readFile(zipFixture("encrypted.zip"));
    std::string flipped = original;
    // An encrypted entry's stored bytes begin with its 12-byte encryption header, so the flip
    // lands 20 bytes into secret.txt's own data; 0x40 changes one bit.
    flipped[recordsOf(original, "secret.txt").data + 12 + 20] ^= 0x40;
    struct Case {
        const char* label;
        std::string bytes;
        const char* damaged;
    };
    // Each case damages one entry and expects only that one to come back Damaged with the right
    // password. 0x9DA2A2F2 is one less than the docs/notes.txt CRC checked earlier, so only the
    // lowest bit of the recorded CRC differs.
    const Case cases[] = {
        {"a stored entry's data", flipped, "secret.txt"},
        {"a stored entry's CRC", withRecorded(original, "secret.txt", Field::Crc, 0x66F79858),
         "secret.txt"},
        {"a deflated entry's CRC", withRecorded(original, "docs/notes.txt", Field::Crc, 0x9DA2A2F2),
         "docs/notes.txt"},
    };
    for (const auto& [label, bytes, damaged] : cases) {
        SCOPED_TRACE(label);
        // Every case writes over the same changed.zip.
        std::ofstream(scratch / "changed.zip", std::ios::binary) << bytes;
        auto all = readAll(scratch / "changed.zip", "secret");
        for (const char* name : {"secret.txt", "docs/notes.txt"})
            EXPECT_EQ(all[name].failure, name == std::string(damaged) ? ZipEntryFailure::Damaged
                                                                      : ZipEntryFailure::None)
                << name;
    }
}

// An entry whose data ends before the length its records announce is damaged, however it is
// stored; its CRC alone would not tell, as it covers only what is there.
TEST_F(ZipArchiveTest, AnEntryShorterThanAnnouncedIsDamaged) {
    struct Case {
        const char* fixture;
        const char* name;
        std::uint32_t announced;  // the real length and a few bytes more
        std::optional<std::string> password;
    };
    // Real lengths against announced ones: hello.txt holds 14 bytes against 20, secret.txt 35
    // against 40 and docs/notes.txt 1590 against 1600.
    const Case cases[] = {
        {"nested.zip", "project/hello.txt", 20, std::nullopt},
        {"nested.zip", "project/docs/readme.md", 50, std::nullopt},
        {"encrypted.zip", "secret.txt", 40, "secret"},
        {"encrypted.zip", "docs/notes.txt", 1600, "secret"},
    };
    for (const auto& [fixture, name, announced, password] : cases) {
        SCOPED_TRACE(name);
        std::ofstream(scratch / "short.zip", std::ios::binary) << withRecorded(
            readFile(zipFixture(fixture)), name, Field::UncompressedLength, announced);
        auto all = readAll(scratch / "short.zip", password);
        EXPECT_EQ(all[name].failure, ZipEntryFailure::Damaged);
    }
}

TEST_F(ZipArchiveTest, WrittenArchivesReadBack) {
    // 1,300,000 bytes from a fixed seed, so the content and its read-back are the same on every
    // run.
    std::string random(1300 * 1000, '\0');
    std::mt19937 generator(7);
    for (auto& c : random) c = static_cast<char>(generator());
    const std::time_t date = 1700000000;
    {
        auto writer = ZipArchiveWriter::create(*folder, "out.zip");
        ASSERT_TRUE(writer);
        // A std::map visits names in sorted order: dir/, dir/empty/, dir/random.bin, dir/zero.txt,
        // ñame.txt.
        const std::map<std::string, std::string> entries{{"dir/", ""},
                                                         {"dir/empty/", ""},
                                                         {"dir/zero.txt", ""},
                                                         {"dir/random.bin", random},
                                                         {"ñame.txt", "text"}};
        for (const auto& [name, data] : entries) {
            ASSERT_TRUE(writer->openEntry(name, date, 9, data.size()));
            const auto* start = reinterpret_cast<const std::uint8_t*>(data.data());
            // Pieces of 524288 bytes: random.bin goes in as 524288, 524288 and 251424 bytes, while
            // empty data skips the loop, so folders and zero.txt get no write at all.
            for (std::size_t at = 0; at < data.size(); at += 524288)
                ASSERT_TRUE(writer->writeToEntry(
                    std::span(start + at, std::min<std::size_t>(524288, data.size() - at))));
            ASSERT_TRUE(writer->closeEntry());
        }
        // A size that calls for the ZIP64 form, though little is written.
        ASSERT_TRUE(writer->openEntry("large.txt", date, 9, 5ULL << 30));
        ASSERT_TRUE(
            writer->writeToEntry(std::span(reinterpret_cast<const std::uint8_t*>("big"), 3)));
        // Nothing exists under the final name before commit.
        EXPECT_FALSE(fs::exists(scratch / "out.zip"));
        // commit returns an error only on failure, so an empty result means the archive was
        // written.
        ASSERT_FALSE(writer->commit());
    }
    auto reader = ZipArchiveReader::open((scratch / "out.zip").string());
    ASSERT_TRUE(reader);
    const auto entries = reader->listEntries();
    ASSERT_TRUE(entries);
    // The five map entries plus large.txt.
    ASSERT_EQ(entries->size(), 6u);
    std::tm local{};
    ::localtime_r(&date, &local);
    for (const auto& entry : *entries) {
        EXPECT_EQ(entry.method, Z_DEFLATED) << entry.name;
        EXPECT_EQ(entry.level, 9) << entry.name;
        // A DOS date keeps years since 1980 in its top seven bits, while tm_year counts from 1900,
        // hence the 80.
        EXPECT_EQ(entry.dosDate >> 25, unsigned(local.tm_year - 80)) << entry.name;
    }
    auto all = readAll(scratch / "out.zip");
    EXPECT_EQ(all["dir/random.bin"].data, random);
    EXPECT_EQ(all["dir/zero.txt"].failure, ZipEntryFailure::None);
    EXPECT_EQ(all["ñame.txt"].data, "text");
    // large.txt reads back the three bytes written, not the size announced.
    EXPECT_EQ(all["large.txt"].data, "big");
    // Only out.zip is left in the scratch folder after commit.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch), {}), 1);
}

TEST_F(ZipArchiveTest, AnArchiveNeverReplacesAnItemAndAnUnfinishedOneLeavesNothing) {
    std::ofstream(scratch / "taken.zip") << "keep";
    {
        auto writer = ZipArchiveWriter::create(*folder, "taken.zip");
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->openEntry("a.txt", 0, 9, 1));
        // commit will not write over the existing taken.zip and reports EEXIST.
        const auto error = writer->commit();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, EEXIST);
    }
    // The earlier file keeps its content.
    EXPECT_EQ(readFile(scratch / "taken.zip"), "keep");
    {
        // This writer goes out of scope without a commit.
        auto writer = ZipArchiveWriter::create(*folder, "unfinished.zip");
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->openEntry("a.txt", 0, 9, 1));
    }
    // The unfinished archive leaves nothing behind, so taken.zip is the only item.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch), {}), 1);
}

}  // namespace
}  // namespace corvanella
