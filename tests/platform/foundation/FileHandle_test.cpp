/*
 * Tests open real files in a temporary home through each FileHandle factory and check reading,
 * writing, seeking, truncating and closing. The writing factory opens an existing file without
 * creating or truncating it, the new-file factory refuses a path that already exists, the updating
 * factory allows reads and writes, and the reading factory is read-only. Failures come back either
 * as a returned optional Error or through an Error out-parameter, and the tests check the POSIX
 * errno carried in it. The last test covers openRegularFile and contentsOfRegularFile, which turn
 * down anything that is not a regular file.
 */
#include "platform/foundation/FileHandle.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tests/support/TempHome.h"

namespace platform::fnd {
namespace {

using corvanella::test::TempHome;

// Copies the bytes into a std::string so read results, including embedded zero bytes, can be
// compared with string literals.
std::string text(const std::vector<std::uint8_t>& data) {
    return {data.begin(), data.end()};
}

// A missing path fails with ENOENT instead of being created. Writing one byte at offset 0 replaces
// the "h" in place, so the length stays 11, seeking to the end returns 11, and appending "!"
// leaves the offset at 12.
TEST(FileHandle, WritingNeitherCreatesNorTruncates) {
    TempHome home;
    Error error;
    EXPECT_EQ(FileHandle::fileHandleForWritingAtPath((home.path() / "missing").string(), &error),
              nullptr);
    EXPECT_EQ(error.code, ENOENT);

    const auto path = home.writeFile("file", "hello world").string();
    auto handle = FileHandle::fileHandleForWritingAtPath(path);
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->offsetInFile(), 0u);
    // writeData reports success as an empty optional, so comparing with nullopt is the success
    // check.
    EXPECT_EQ(handle->writeData("J"), std::nullopt);
    EXPECT_EQ(handle->seekToEndOfFile(), 11u);
    EXPECT_EQ(handle->writeData("!"), std::nullopt);
    EXPECT_EQ(handle->offsetInFile(), 12u);
    handle.reset();
    EXPECT_EQ(TempHome::readFile(path), "Jello world!");
}

// The second open of the same path must fail with EEXIST and leave "fresh" untouched, which shows
// this factory never truncates an existing file.
TEST(FileHandle, ANewFileIsCreatedEmptyAndNeverReplacesOne) {
    TempHome home;
    const auto path = (home.path() / "new.bin").string();
    const auto handle = FileHandle::fileHandleForUpdatingNewFileAtPath(path);
    ASSERT_NE(handle, nullptr);
    // EXPECT_FALSE on the returned optional Error is the same success check as comparing with
    // nullopt.
    EXPECT_FALSE(handle->writeData(std::string_view("fresh")));
    EXPECT_EQ(TempHome::readFile(path), "fresh");
    Error error;
    EXPECT_EQ(FileHandle::fileHandleForUpdatingNewFileAtPath(path, &error), nullptr);
    EXPECT_EQ(error.code, EEXIST);
    EXPECT_EQ(TempHome::readFile(path), "fresh");
}

TEST(FileHandle, LargeWriteAndReadBack) {
    TempHome home;
    const auto path = home.writeFile("big", "").string();
    // Byte i holds the low 8 bits of i*7 (byte 37 is 259 mod 256 = 3), so a byte that lands at the
    // wrong position shows up as a mismatch on read-back.
    std::vector<std::uint8_t> data(3 * 1024 * 1024 + 17);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
    auto handle = FileHandle::fileHandleForUpdatingAtPath(path);
    ASSERT_TRUE(handle);
    ASSERT_EQ(handle->writeData(data), std::nullopt);
    ASSERT_EQ(handle->synchronize(), std::nullopt);
    ASSERT_EQ(handle->seekToFileOffset(0), std::nullopt);
    EXPECT_EQ(handle->readDataOfLength(data.size()), data);
    // After the full read the offset sits at the end, so a further read returns an empty vector
    // rather than an error.
    EXPECT_TRUE(handle->readDataOfLength(10).empty()) << "at the end";
    ASSERT_EQ(handle->seekToFileOffset(data.size() - 2), std::nullopt);
    // Asking for 100 bytes two bytes before the end yields exactly 2, because readDataOfLength
    // comes up short only when the file runs out.
    EXPECT_EQ(handle->readDataOfLength(100).size(), 2u) << "fewer only at the end";
}

// Truncating to 3 also moves the offset to 3. Extending to 5 pads with zero bytes, so reading from
// 0 gives "abc" followed by two NULs.
TEST(FileHandle, TruncateShortensOrExtendsWithZeros) {
    TempHome home;
    const auto path = home.writeFile("file", "abcdef").string();
    auto handle = FileHandle::fileHandleForUpdatingAtPath(path);
    ASSERT_TRUE(handle);
    ASSERT_EQ(handle->truncateFileAtOffset(3), std::nullopt);
    EXPECT_EQ(handle->offsetInFile(), 3u);
    EXPECT_EQ(handle->seekToEndOfFile(), 3u);
    ASSERT_EQ(handle->truncateFileAtOffset(5), std::nullopt);
    ASSERT_EQ(handle->seekToFileOffset(0), std::nullopt);
    EXPECT_EQ(text(handle->readDataOfLength(10)), std::string("abc\0\0", 5));
}

// /dev/full opens normally but fails every write with ENOSPC, so the failure has to surface as a
// POSIX-domain Error.
TEST(FileHandle, FullDiskIsReported) {
    auto handle = FileHandle::fileHandleForWritingAtPath("/dev/full");
    ASSERT_TRUE(handle);
    const auto error = handle->writeData("data");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ENOSPC);
    EXPECT_EQ(error->domain, Error::kPOSIXErrorDomain);
}

// A read-only handle answers a write with EBADF but still reads. Once closed, a read returns empty
// with EBADF, offsetInFile returns nullopt, and every later closeFile returns an Error with EBADF.
TEST(FileHandle, ReadingHandleRefusesWritesAndClosedHandleRefusesAll) {
    TempHome home;
    const auto path = home.writeFile("file", "abc").string();
    auto handle = FileHandle::fileHandleForReadingAtPath(path);
    ASSERT_TRUE(handle);
    const auto refused = handle->writeData("x");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, EBADF);
    EXPECT_EQ(text(handle->readDataOfLength(2)), "ab");

    EXPECT_EQ(handle->closeFile(), std::nullopt);
    Error error;
    EXPECT_TRUE(handle->readDataOfLength(1, &error).empty());
    EXPECT_EQ(error.code, EBADF);
    EXPECT_EQ(handle->offsetInFile(), std::nullopt);
    ASSERT_TRUE(handle->closeFile());
    EXPECT_EQ(handle->closeFile()->code, EBADF);
}

// Reading and updating a FIFO fail at once with EINVAL instead of waiting for a writer.
TEST(FileHandle, WhatIsNoRegularFileIsRefusedAtOnce) {
    TempHome home;
    // A FIFO nobody writes to would hold a blocking open for ever.
    const auto fifo = home.path() / "pipe.mp3";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    Error error;
    EXPECT_EQ(FileHandle::fileHandleForReadingAtPath(fifo.string(), &error), nullptr);
    EXPECT_EQ(error.code, EINVAL);
    EXPECT_EQ(FileHandle::fileHandleForUpdatingAtPath(fifo.string()), nullptr);
    EXPECT_EQ(FileHandle::fileHandleForWritingAtPath(fifo.string(), &error), nullptr);
    EXPECT_EQ(error.code, ENXIO);  // nobody reads it
    // openRegularFile returns -1 and contentsOfRegularFile returns nullopt for the FIFO, and the
    // latter does the same for a directory.
    EXPECT_EQ(openRegularFile(fifo.string(), O_RDONLY), -1);
    EXPECT_EQ(contentsOfRegularFile(fifo.string()), std::nullopt);
    EXPECT_EQ(contentsOfRegularFile(home.path().string()), std::nullopt);  // a folder

    const auto file = home.writeFile("plain.txt", "plain").string();
    EXPECT_EQ(contentsOfRegularFile(file), "plain");
    const int fd = openRegularFile(file, O_RDONLY);
    ASSERT_GE(fd, 0);
    // The descriptor returned for a regular file has O_NONBLOCK clear, so later reads on it block
    // in the ordinary way.
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    ::close(fd);
}

}  // namespace
}  // namespace platform::fnd
