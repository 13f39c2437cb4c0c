/*
 * Checks UploadFile, which writes an upload under a DocumentRoot opened on the TempHome's
 * Documents folder and puts it under its final name only when committed. The tests show that a
 * dropped upload leaves nothing behind, that commit refuses an existing file with EEXIST unless
 * asked to replace it, that a replacing commit reports it replaced and leaves mode 0644, and that
 * a missing parent folder is reported through the error out-parameter.
 */
#include "platform/net/UploadFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TempHome.h"

namespace platform::net {
namespace {

using corvanella::test::TempHome;
namespace fs = std::filesystem;

std::span<const std::uint8_t> bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Counts every entry of the folder, hidden ones included, so a leftover temporary would show in
// the count.
std::size_t entriesIn(const fs::path& folder) {
    return std::size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

std::shared_ptr<const DocumentRoot> rootOf(const TempHome& home) {
    return DocumentRoot::open(home.documents().string());
}

TEST(UploadFile, NothingUnderTheFinalNameUntilCommitted) {
    TempHome home;
    const auto target = home.documents() / "a.txt";
    {
        auto upload = UploadFile::create(rootOf(home), "a.txt");
        ASSERT_TRUE(upload);
        upload->write(bytes("half"));
        EXPECT_FALSE(fs::exists(target));
        EXPECT_EQ(upload->length(), 4);
    }  // dropped without commit: an interrupted transfer
    // Neither the final name nor any temporary remains in Documents.
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(entriesIn(home.documents()), 0u);
}

TEST(UploadFile, CommitWithoutReplaceKeepsWhatIsThere) {
    TempHome home;
    const auto target = home.writeFile("Documents/a.txt", "old");
    auto upload = UploadFile::create(rootOf(home), "a.txt");
    upload->write(bytes("new"));
    const auto error = upload->commit(false);
    // commit answers an optional error: set here with EEXIST, empty on success in the replacing
    // case below.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, EEXIST);
    upload.reset();
    EXPECT_EQ(TempHome::readFile(target), "old");
    // Dropping the refused upload leaves only the old a.txt, still holding "old".
    EXPECT_EQ(entriesIn(home.documents()), 1u);

    // A leading slash names the same file under the document root.
    auto replacing = UploadFile::create(rootOf(home), "/a.txt");
    replacing->write(bytes("newer"));
    bool replaced = false;
    EXPECT_FALSE(replacing->commit(true, &replaced));
    EXPECT_TRUE(replaced);
    EXPECT_EQ(TempHome::readFile(target), "newer");
    // Owner read and write, group and others read only, which is mode 0644.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

TEST(UploadFile, MissingFolderIsReported) {
    TempHome home;
    fnd::Error error;
    EXPECT_FALSE(UploadFile::create(rootOf(home), "none/a.txt", &error));
    EXPECT_EQ(error.code, ENOENT);
}

}  // namespace
}  // namespace platform::net
