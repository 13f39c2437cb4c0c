/*
 * Tests how FileManager picks a name not yet taken in a folder: numbered suffixes before the
 * extension, the .download temporary names, cutting names too long for the file system, and
 * reducing names that would leave the folder. Each test fills a temporary documents folder with
 * one-byte files and compares the names returned for it.
 */
#include <gtest/gtest.h>

#include "core/filestore/FileManager.h"
#include "tests/support/TempHome.h"

namespace corvanella {
namespace {

class FileNames : public ::testing::Test {
  protected:
    test::TempHome home;
    std::string folder = home.documents().string();
    void touch(const std::string& name) const { home.writeFile("Documents/" + name, "x"); }
};

TEST_F(FileNames, FreeFileNameCountsPastTakenNames) {
    touch("a.mp3");
    touch("a (1).mp3");
    // a.mp3 and a (1).mp3 are both taken, so counting goes on to (2). A free name comes back
    // unchanged, and an already numbered name gets a second suffix instead of having its number
    // raised.
    EXPECT_EQ(FileManager::getValidFileNameForFileNamePath("a.mp3", folder), "a (2).mp3");
    EXPECT_EQ(FileManager::getValidFileNameForFileNamePath("b.mp3", folder), "b.mp3");
    EXPECT_EQ(FileManager::getValidFileNameForFileNamePath("a (1).mp3", folder), "a (1) (1).mp3");
}

TEST_F(FileNames, NamesWithoutExtensionAndFolders) {
    touch("notes");
    std::filesystem::create_directory(home.documents() / "Music");
    // Without an extension, the suffix goes at the end.
    EXPECT_EQ(FileManager::getValidFileNameForFileNamePath("notes", folder), "notes (1)");
    // A folder of the name counts as taken for a file, and the other way round.
    EXPECT_EQ(FileManager::getValidFileNameForFileNamePath("Music", folder), "Music (1)");
    EXPECT_EQ(FileManager::getValidFolderNameForFolderPath("notes", folder), "notes (1)");
    // For folders, the dot does not split off an extension: a taken Music.old becomes Music.old
    // (1), not Music (1).old.
    EXPECT_EQ(FileManager::getValidFolderNameForFolderPath("Music.old", folder), "Music.old");
    std::filesystem::create_directory(home.documents() / "Music.old");
    EXPECT_EQ(FileManager::getValidFolderNameForFolderPath("Music.old", folder), "Music.old (1)");
}

TEST_F(FileNames, DownloadNameAvoidsTheFinalAndTheTemporaryName) {
    touch("movie.mp4");
    // The temporary name is checked against both itself and its final name: movie.mp4 exists, so
    // the temporary becomes movie (1).mp4.download even though movie.mp4.download is free.
    EXPECT_EQ(FileManager::getValidDownloadFileNameForFileNamePath("movie.mp4.download", folder),
              "movie (1).mp4.download");
    touch("movie (1).mp4.download");
    EXPECT_EQ(FileManager::getValidDownloadFileNameForFileNamePath("movie.mp4.download", folder),
              "movie (2).mp4.download");
    EXPECT_EQ(FileManager::getValidDownloadFileNameForFileNamePath("song.download", folder),
              "song.download");
    // Once a file named song exists, song.download turns into song (1).download.
    touch("song");
    EXPECT_EQ(FileManager::getValidDownloadFileNameForFileNamePath("song.download", folder),
              "song (1).download");
}

TEST_F(FileNames, NamesTooLongForTheFileSystemKeepTheirExtensionsAndGiveUpTheirStem) {
    // A 252-byte stem plus .webarchive (11 bytes) makes 263 bytes; the result is cut to 244 + 11 =
    // 255 bytes, keeping the whole extension.
    const std::string stem(252, 's');
    EXPECT_EQ(FileManager::getValidFileNameForFileNamePath(stem + ".webarchive", folder),
              std::string(244, 's') + ".webarchive");
    // "é" takes two bytes: the stem is never cut inside a character.
    std::string accents;
    // 124 two-byte characters make a 248-byte stem.
    for (int i = 0; i < 124; ++i) accents += "\xc3\xa9";
    const std::string temporary =
        FileManager::getValidDownloadFileNameForFileNamePath(accents + ".txt.download", folder);
    // 242 bytes plus .txt.download (13 bytes) is 255, and 242 is even, so the cut falls between
    // characters.
    EXPECT_EQ(temporary, accents.substr(0, 242) + ".txt.download");
    // Creating the final name, with the 9 bytes of .download dropped, takes it, so the next call
    // must number it.
    touch(temporary.substr(0, temporary.size() - 9));
    const std::string numbered =
        FileManager::getValidDownloadFileNameForFileNamePath(accents + ".txt.download", folder);
    // 238 + " (1)" (4 bytes) + 13 = 255: the stem gives up four more bytes for the suffix, still
    // on a character boundary.
    EXPECT_EQ(numbered, accents.substr(0, 238) + " (1).txt.download");
    touch(numbered);  // the file system takes it
    EXPECT_TRUE(std::filesystem::exists(home.documents() / numbered));
    EXPECT_EQ(FileManager::getValidFileNameForFileNamePath("short.txt", folder), "short.txt");
}

TEST_F(FileNames, OutsideNamesStayInsideTheirFolder) {
    touch("x.mp3");
    // Each outside name keeps only its last component. .., . and the empty name become Untitled,
    // and ../x.mp3 still meets the taken x.mp3 in this folder.
    const std::pair<std::string, std::string> cases[] = {
        {"../x.mp3", "x (1).mp3"}, {"/etc/passwd", "passwd"}, {"..", "Untitled"},
        {".", "Untitled"},         {"", "Untitled"},          {"a/b/c.txt", "c.txt"},
    };
    for (const auto& [outside, expected] : cases) {
        const std::string name = FileManager::getValidFileNameForFileNamePath(outside, folder);
        EXPECT_EQ(name, expected) << outside;
        EXPECT_EQ(name.find('/'), std::string::npos);
    }
    // pathInFolder refuses names that climb out of the folder or hold a NUL byte; otherwise it
    // answers the folder and the name joined by a slash.
    EXPECT_FALSE(FileManager::pathInFolder(folder, ".."));
    EXPECT_FALSE(FileManager::pathInFolder(folder, "a/../../b"));
    EXPECT_FALSE(FileManager::pathInFolder(folder, std::string("a\0b", 3)));
    EXPECT_EQ(FileManager::pathInFolder(folder, "ok.txt"), folder + "/ok.txt");
}

}  // namespace
}  // namespace corvanella
