/*
 * Checks a password store keyed by service and account, kept in a property-list file under the
 * user's Library folder. Each test works in a fresh temporary home, so the file starts absent or
 * as the test writes it. The tests check that the file is readable by the owner only, that values
 * survive being read back by another instance, that accounts can be listed and removed singly or
 * per service, and that a broken file counts as empty and is replaced by the next write.
 */
#include "platform/foundation/CredentialStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/TempHome.h"

namespace platform::fnd {
namespace {

using corvanella::test::TempHome;

// Masking with 0777 drops the file-type bits, so a regular file with mode 0100600 gives 0600; if
// stat fails the test fails and the zeroed info yields 0.
unsigned permissions(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 0777;
}

TEST(CredentialStore, KeepsSecretsInAFileOnlyTheUserMayRead) {
    TempHome home;
    auto& store = CredentialStore::sharedStore();
    EXPECT_EQ(store.path(), (home.path() / "Library/Credentials.plist").string());
    EXPECT_FALSE(store.passwordForServiceAccount("Passcode", "kPasscodeVKey"));

    ASSERT_TRUE(store.setPasswordForServiceAccount("4711", "Passcode", "kPasscodeVKey"));
    EXPECT_EQ(store.passwordForServiceAccount("Passcode", "kPasscodeVKey"), "4711");
    EXPECT_EQ(permissions(store.path()), 0600u);
    // Nothing of it lands in the user defaults' folder.
    EXPECT_TRUE(std::filesystem::is_empty(home.preferences()));
}

TEST(CredentialStore, AFileMadeReadableByOthersIsReplacedByAPrivateOne) {
    TempHome home;
    const auto path = home.writeFile("Library/Credentials.plist", "");
    // The file is made readable by group and others before the store writes it.
    std::filesystem::permissions(path, std::filesystem::perms(0644));
    CredentialStore store;
    ASSERT_TRUE(store.setPasswordForServiceAccount("x", "S", "a"));
    EXPECT_EQ(permissions(path), 0600u);
}

TEST(CredentialStore, MakesTheLibraryFolderWhenMissing) {
    TempHome home;
    std::filesystem::remove_all(home.path() / "Library");
    CredentialStore store;
    ASSERT_TRUE(store.setPasswordForServiceAccount("x", "S", "a"));
    EXPECT_EQ(store.passwordForServiceAccount("S", "a"), "x");
}

TEST(CredentialStore, ValuesRoundTripWhateverTheyHold) {
    TempHome home;
    CredentialStore store;
    // Each value, including an empty one, XML markup, non-ASCII text and a newline, is read back
    // by a separate instance.
    for (const std::string value : {"", "<a>&amp;\"'</a>", "ünïcödé ✓", "line\nbreak"}) {
        ASSERT_TRUE(store.setPasswordForServiceAccount(value, "S", "a"));
        EXPECT_EQ(CredentialStore().passwordForServiceAccount("S", "a"), value);
    }
}

TEST(CredentialStore, RemovesOneAccountOrAllOfAService) {
    TempHome home;
    CredentialStore store;
    store.setPasswordForServiceAccount("1", "DropBox", "alice");
    store.setPasswordForServiceAccount("2", "DropBox", "bob");
    store.setPasswordForServiceAccount("3", "Passcode", "kPasscodeVKey");

    // Vector equality also checks the order, alice before bob.
    EXPECT_EQ(store.accountsForService("DropBox"), (std::vector<std::string>{"alice", "bob"}));
    EXPECT_TRUE(store.accountsForService("None").empty());

    EXPECT_TRUE(store.removePasswordForServiceAccount("DropBox", "alice"));
    EXPECT_EQ(store.accountsForService("DropBox"), (std::vector<std::string>{"bob"}));
    EXPECT_FALSE(store.removePasswordForServiceAccount("DropBox", "alice"));
    // Only bob is left after the single removal, so one account goes; the repeat finds none and
    // gives 0.
    EXPECT_EQ(store.removeAllAccountsForService("DropBox"), 1u);
    EXPECT_EQ(store.removeAllAccountsForService("DropBox"), 0u);
    EXPECT_EQ(store.passwordForServiceAccount("Passcode", "kPasscodeVKey"), "3");
}

TEST(CredentialStore, ABrokenFileReadsAsEmpty) {
    TempHome home;
    // A dict that is never closed; reading gives nothing and the next set writes a good file.
    home.writeFile("Library/Credentials.plist", "<plist><dict><key>S</key>");
    CredentialStore store;
    EXPECT_FALSE(store.passwordForServiceAccount("S", "a"));
    ASSERT_TRUE(store.setPasswordForServiceAccount("v", "S", "a"));
    EXPECT_EQ(store.passwordForServiceAccount("S", "a"), "v");
}

}  // namespace
}  // namespace platform::fnd
