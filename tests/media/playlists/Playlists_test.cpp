/*
 * Exercises the playlist storage code against a fresh Documents folder. PlaylistFile turns a
 * property-list array of path strings into FileItem records and writes them back, and it marks
 * entries that lead outside Documents. It also appends to playlist files and creates new ones.
 * PlaylistRegistry keeps one registry file per kind of playlist, and its Rescanner rebuilds both
 * registries in the background. The fixture records the FileAdded and FileModified_String
 * notifications, so tests can check which operations announce a change and with what payload, and
 * VirtualTime advances the clock until the rescanner's callbacks have run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/filestore/FileItem.h"
#include "core/filestore/FileManager.h"
#include "media/playlists/PlayListItem.h"
#include "media/playlists/PlaylistFile.h"
#include "media/playlists/PlaylistRegistry.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/uikit/AlertView.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/media/MediaTestHome.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

// Builds a property-list array of string values from C strings; every playlist and registry file
// in these tests has this shape.
fnd::Value::Array strings(std::initializer_list<const char*> values) {
    fnd::Value::Array array;
    for (const char* v : values) array.emplace_back(v);
    return array;
}

class PlaylistsTest : public ::testing::Test {
  protected:
    // The observers are registered before any test body runs, so each notification the code under
    // test posts under one of these two names lands in posted, in posting order; other names are
    // not recorded.
    PlaylistsTest() : home(test::MediaTestHome::fresh()) {
        for (const char* name : {"FileAdded", "FileModified_String"})
            fnd::NotificationCenter::defaultCenter().addObserver(
                this, name, [this](const fnd::Notification& n) { posted.push_back(n); });
    }
    // The observer is removed because its lambda captures this and must not run after the fixture
    // is gone. Leftover alerts are dismissed so that one test's alert never becomes the
    // visibleAlert of the next.
    ~PlaylistsTest() override {
        fnd::NotificationCenter::defaultCenter().removeObserver(this);
        for (const auto& alert : ui::AlertView::shownAlerts())
            alert->dismissWithClickedButtonIndexAnimated(-1, false);
    }

    // Describes a playlist file only by folder and name, so getRealFilePath resolves it under
    // Documents whether or not the file exists yet. The fixed type value is the one every playlist
    // record in these tests carries.
    std::shared_ptr<FileItem> playlistItem(const std::string& folder, const std::string& name) {
        auto item = std::make_shared<FileItem>();
        item->setFolderPath(folder);
        item->setName(name);
        item->setType(31);
        return item;
    }
    void writeList(const std::string& relativePath, const fnd::Value& value) {
        // The test expects the write to give a false result, and it stops at once if that does not
        // happen, since every later read depends on the file being there.
        ASSERT_FALSE(fnd::writePropertyListToFile(home.document(relativePath), value));
    }
    // A missing or unreadable file yields an empty vector, so this helper alone cannot tell an
    // absent file from an empty list.
    std::vector<std::string> entriesOnDisk(const std::string& path) {
        std::vector<std::string> entries;
        for (const auto& v : fnd::readArrayFromFile(path).value_or(fnd::Value::Array{}))
            entries.push_back(v.stringValue());
        return entries;
    }

    test::VirtualTime time;
    test::MediaTestHome& home;
    std::vector<fnd::Notification> posted;
};

// Each entry is split at its last slash: "Music/Live/b.wav" gives folder "Music/Live" and name
// "b.wav", and a bare "a.mp3" gives an empty folder. The type follows the extension, 7 for the
// .mp3 and 8 for the .m4a here. The repeated "a.mp3" stays a row of its own.
TEST_F(PlaylistsTest, EntriesBecomeRecordsAndRecordsEntries) {
    writeList("Mix.aplst", strings({"a.mp3", "Music/a.m4a", "a.mp3", "Music/Live/b.wav"}));
    const auto items = PlaylistFile::readEntries(home.document("Mix.aplst"));
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 4u);
    EXPECT_EQ((*items)[0]->name(), "a.mp3");
    EXPECT_EQ((*items)[0]->folderPath(), "");
    EXPECT_EQ((*items)[0]->type(), 7);
    EXPECT_EQ((*items)[1]->name(), "a.m4a");
    EXPECT_EQ((*items)[1]->folderPath(), "Music");
    EXPECT_EQ((*items)[1]->type(), 8);
    EXPECT_EQ((*items)[3]->folderPath(), "Music/Live");
    for (const auto& item : *items) EXPECT_FALSE(item->isCorruptFlag());

    // Written back as they were read, the size becoming the entry count.
    auto copy = playlistItem("", "Copy.aplst");
    // The records are written back through their folder and name in the same order, duplicates
    // included, and the target record's size is set to the number of entries, 4.
    PlaylistFile::writeAllEntries(*copy, *items);
    EXPECT_EQ(entriesOnDisk(copy->getRealFilePath()),
              (std::vector<std::string>{"a.mp3", "Music/a.m4a", "a.mp3", "Music/Live/b.wav"}));
    EXPECT_EQ(copy->size(), 4);
    EXPECT_TRUE(posted.empty());  // a whole save posts nothing
}

// All four entries are marked. The ".." in "ok/../fine.mp3" is enough even though that path would
// stay inside once resolved, so the check judges the components without resolving them. Marked
// entries still keep their place in the list.
TEST_F(PlaylistsTest, EntriesThatLeadOutOfDocumentsAreMarkedAndKeepTheirRows) {
    writeList("Evil.aplst",
              strings({"../../etc/passwd", "/etc/passwd", "Music/../../x.mp3", "ok/../fine.mp3"}));
    const auto items = PlaylistFile::readEntries(home.document("Evil.aplst"));
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 4u);
    // The streamed path names any entry that escaped marking.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE((*items)[i]->isCorruptFlag()) << (*items)[i]->getFilePath();
    EXPECT_TRUE(PlaylistFile::isDocumentsRelativePath("Music/Live/a.mp3"));
    // The explicit length of 7 keeps the embedded NUL byte, so the check sees a path with a NUL in
    // the middle and rejects it.
    EXPECT_FALSE(PlaylistFile::isDocumentsRelativePath(std::string("a\0b.mp3", 7)));
    // An empty path counts as not relative to Documents.
    EXPECT_FALSE(PlaylistFile::isDocumentsRelativePath(""));
}

// Only a readable empty array yields a value, and that value is an empty list. A truncated file, a
// dictionary at the root and a missing file all yield no value at all.
TEST_F(PlaylistsTest, UnreadableOrEmptyFilesOpenAsEmptyPlaylists) {
    writeList("Empty.aplst", fnd::Value::Array{});
    // The document breaks off inside an element, so parsing fails.
    std::ofstream(home.document("Broken.aplst")) << "<plist><array><string>a.mp3";
    writeList("Dict.aplst", fnd::Value::Dictionary{{"a", "b.mp3"}});
    ASSERT_TRUE(PlaylistFile::readEntries(home.document("Empty.aplst")));
    EXPECT_TRUE(PlaylistFile::readEntries(home.document("Empty.aplst"))->empty());
    EXPECT_FALSE(PlaylistFile::readEntries(home.document("Broken.aplst")));
    EXPECT_FALSE(PlaylistFile::readEntries(home.document("Dict.aplst")));
    EXPECT_FALSE(PlaylistFile::readEntries(home.document("Missing.aplst")));
}

// New entries go after the existing ones, in the order given. One FileModified_String notification
// follows, and its object is the array of folder, name and name again.
TEST_F(PlaylistsTest, AppendingAddsAtTheEndAndAnnouncesTheRow) {
    writeList("Music/Rock.aplst", strings({"a.mp3"}));
    const auto rock = playlistItem("Music", "Rock.aplst");
    const PlaylistFile::FileItems songs{PlaylistFile::fileItemForEntry("Music/b.mp3"),
                                        PlaylistFile::fileItemForEntry("c.mp3")};
    EXPECT_TRUE(PlaylistFile::appendEntries(*rock, songs));
    EXPECT_EQ(entriesOnDisk(rock->getRealFilePath()),
              (std::vector<std::string>{"a.mp3", "Music/b.mp3", "c.mp3"}));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, "FileModified_String");
    EXPECT_EQ(posted[0].object, fnd::Value(strings({"Music", "Rock.aplst", "Rock.aplst"})));

    // A damaged playlist is not overwritten by one song; the notice still goes out.
    std::ofstream(home.document("Music/Damaged.aplst")) << "garbage";
    const auto damaged = playlistItem("Music", "Damaged.aplst");
    // The existing file does not parse as a list, so the append fails and leaves the bytes as they
    // were, yet the notification count still rises to two.
    EXPECT_FALSE(PlaylistFile::appendEntries(*damaged, songs));
    EXPECT_EQ(test::TempHome::readFile(damaged->getRealFilePath()), "garbage");
    EXPECT_EQ(posted.size(), 2u);
    // A queue saved into a new playlist starts it afresh.
    const auto fresh = playlistItem("", "New.aplst");
    // New.aplst does not exist beforehand; with the third argument set, the result holds only the
    // two new songs.
    EXPECT_TRUE(PlaylistFile::appendEntries(*fresh, songs, true));
    EXPECT_EQ(entriesOnDisk(fresh->getRealFilePath()),
              (std::vector<std::string>{"Music/b.mp3", "c.mp3"}));
}

// createPlaylist adds the kind's extension and writes an empty array. The notification's object is
// the array of the folder's parent, the folder and the new file's path: "", "Music" and
// "Music/Rock.aplst" for a playlist in Music, and "Music" as the parent for one in Music/Live.
TEST_F(PlaylistsTest, CreatingWritesAnEmptyPlaylistOnceAndAnnouncesIt) {
    std::filesystem::create_directories(home.documents() / "Music" / "Live");
    const auto rock = PlaylistFile::createPlaylist("Rock", PlayListItem::kAudio, "Music");
    ASSERT_TRUE(rock);
    EXPECT_EQ(rock->getFilePath(), "Music/Rock.aplst");
    EXPECT_TRUE(PlaylistFile::readEntries(home.document("Music/Rock.aplst"))->empty());
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].object, fnd::Value(strings({"", "Music", "Music/Rock.aplst"})));

    const auto live = PlaylistFile::createPlaylist("Rock", PlayListItem::kVideo, "Music/Live");
    ASSERT_TRUE(live);
    EXPECT_EQ(live->name(), "Rock.vplst");
    EXPECT_EQ(posted[1].object,
              fnd::Value(strings({"Music", "Music/Live", "Music/Live/Rock.vplst"})));

    // Again: refused with an alert, the file untouched.
    PlaylistFile::appendEntries(*playlistItem("Music", "Rock.aplst"),
                                {PlaylistFile::fileItemForEntry("a.mp3")});
    // A second create with the same name, kind and folder returns nothing and leaves an alert
    // showing.
    EXPECT_FALSE(PlaylistFile::createPlaylist("Rock", PlayListItem::kAudio, "Music"));
    ASSERT_TRUE(ui::AlertView::visibleAlert());
    EXPECT_EQ(ui::AlertView::visibleAlert()->message(),
              "Playlist already exists, please choose another name");
    EXPECT_EQ(PlaylistFile::readEntries(home.document("Music/Rock.aplst"))->size(), 1u);

    // Nothing for an empty name; a name with folders in it stays one file in the folder chosen.
    EXPECT_FALSE(PlaylistFile::createPlaylist("", PlayListItem::kAudio, "Music"));
    // Only the last component of the name is kept, so "../../Sly" becomes Sly.aplst inside Music.
    const auto sly = PlaylistFile::createPlaylist("../../Sly", PlayListItem::kAudio, "Music");
    ASSERT_TRUE(sly);
    EXPECT_EQ(sly->getFilePath(), "Music/Sly.aplst");
    EXPECT_TRUE(std::filesystem::exists(home.documents() / "Music" / "Sly.aplst"));
}

// appendToRegistry adds the item's folder-and-name path to the registry of its type. rock has no
// type set and still lands in the audio registry. readRegistry gives each record the registry's
// kind as its type, with no items counted.
TEST_F(PlaylistsTest, RegistriesAppendAndReadByTheirKind) {
    EXPECT_TRUE(PlaylistRegistry::readRegistry(PlayListItem::kAudio).empty());
    PlayListItem rock;
    rock.setName("Rock.aplst");
    rock.setFolderPath("Music");
    PlaylistRegistry::appendToRegistry(rock);
    PlaylistRegistry::appendToRegistry(rock);  // no test for duplicates
    PlayListItem movies;
    movies.setName("Films.aplst");  // the registry decides the kind, not the extension
    movies.setType(PlayListItem::kVideo);
    PlaylistRegistry::appendToRegistry(movies);

    const auto audio = PlaylistRegistry::readRegistry(PlayListItem::kAudio);
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_EQ(audio[0]->getFilePath(), "Music/Rock.aplst");
    EXPECT_EQ(audio[0]->type(), PlayListItem::kAudio);
    const auto video = PlaylistRegistry::readRegistry(PlayListItem::kVideo);
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0]->name(), "Films.aplst");
    EXPECT_EQ(video[0]->type(), PlayListItem::kVideo);
    EXPECT_EQ(video[0]->noOfItems(), 0);
    // The audio registry file holds both appends as plain path strings.
    EXPECT_EQ(entriesOnDisk(FileManager::getAudioPlayListDBPath()),
              (std::vector<std::string>{"Music/Rock.aplst", "Music/Rock.aplst"}));

    // A damaged registry reads as empty and takes the next append alone.
    std::ofstream(FileManager::getVideoPlayListDBPath()) << "\x01\x02";
    EXPECT_TRUE(PlaylistRegistry::readRegistry(PlayListItem::kVideo).empty());
    // The append after the unreadable registry starts a new list holding only this entry; it does
    // not fail.
    PlaylistRegistry::appendToRegistry(movies);
    EXPECT_EQ(PlaylistRegistry::readRegistry(PlayListItem::kVideo).size(), 1u);
}

// The rescan finds playlist files in nested folders and routes each one by extension regardless of
// case, so ".APLST" counts as audio. It then replaces the damaged audio registry. runUntil returns
// false if the three callbacks have not all run within its limit of 5, and that fails the test.
TEST_F(PlaylistsTest, RescanRebuildsBothRegistriesFromTheFiles) {
    std::ofstream(FileManager::getAudioPlayListDBPath()) << "damaged";
    writeList("Rock.aplst", fnd::Value::Array{});
    writeList("Music/Live/Jazz.APLST", fnd::Value::Array{});
    writeList("Films/Trip.vplst", fnd::Value::Array{});
    std::vector<std::string> steps;
    PlaylistRegistry::Rescanner rescanner;
    rescanner.start({[&] { steps.push_back("start"); }, [&] { steps.push_back("reload"); },
                     [&] { steps.push_back("stop"); }});
    ASSERT_TRUE(time.runUntil([&] { return steps.size() == 3; }, 5));
    EXPECT_EQ(steps, (std::vector<std::string>{"start", "reload", "stop"}));
    auto audio = entriesOnDisk(FileManager::getAudioPlayListDBPath());
    // Sorted because the test does not fix the order in which the walk visits files.
    std::sort(audio.begin(), audio.end());
    EXPECT_EQ(audio, (std::vector<std::string>{"Music/Live/Jazz.APLST", "Rock.aplst"}));
    EXPECT_EQ(entriesOnDisk(FileManager::getVideoPlayListDBPath()),
              (std::vector<std::string>{"Films/Trip.vplst"}));

    // With no playlist anywhere both registries become empty.
    std::filesystem::remove_all(home.documents());
    std::filesystem::create_directories(home.documents());
    steps.clear();
    // An empty start callback is accepted; only reload and stop are counted here.
    rescanner.start({{}, [&] { steps.push_back("reload"); }, [&] { steps.push_back("stop"); }});
    ASSERT_TRUE(time.runUntil([&] { return steps.size() == 2; }, 5));
    EXPECT_TRUE(entriesOnDisk(FileManager::getAudioPlayListDBPath()).empty());
    // The video registry is still written when no video playlist exists, so the file is present
    // but empty.
    EXPECT_TRUE(std::filesystem::exists(FileManager::getVideoPlayListDBPath()));
}

// The cancel comes from inside the start callback, so the walk ends without calling reload. The
// audio registry keeps its single entry, no video registry file is created, and stop still runs.
TEST_F(PlaylistsTest, ACancelledRescanLeavesTheRegistriesAsTheyWere) {
    PlayListItem rock;
    rock.setName("Rock.aplst");
    PlaylistRegistry::appendToRegistry(rock);
    writeList("Other.aplst", fnd::Value::Array{});
    std::atomic<bool> stopped = false;
    bool reloaded = false;
    PlaylistRegistry::Rescanner rescanner;
    // Cancelled while the screen's start step runs: the walk finds itself cancelled.
    rescanner.start(
        {[&] { rescanner.cancel(); }, [&] { reloaded = true; }, [&] { stopped = true; }});
    ASSERT_TRUE(time.runUntil([&] { return stopped.load(); }, 5));
    EXPECT_FALSE(reloaded);
    EXPECT_EQ(entriesOnDisk(FileManager::getAudioPlayListDBPath()),
              (std::vector<std::string>{"Rock.aplst"}));
    EXPECT_FALSE(std::filesystem::exists(FileManager::getVideoPlayListDBPath()));
}

}  // namespace
}  // namespace corvanella
