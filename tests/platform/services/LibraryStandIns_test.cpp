// The stand-ins of the device's libraries and of their pickers as the program meets them:
// songs and photos are files under the home (no link is taken for one, no name of theirs
// throws), a song's picture is read only when asked for, and the pickers' lists scroll to
// their last item.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <utility>

#include "platform/services/ImagePickerController.h"
#include "platform/services/ItemsPickerController.h"
#include "platform/services/MusicLibrary.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TableView.h"
#include "tests/support/AllocatedBytes.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/media/AudioFiles.h"

namespace corvanella::test {
namespace {

namespace fs = std::filesystem;
namespace svc = platform::services;
namespace ui = platform::ui;
using Bytes = std::vector<std::uint8_t>;

class LibraryStandIns : public ::testing::Test {
  protected:
    // Paths under the TempHome's Music and Photos folders, which the tests fill with the files the
    // libraries are expected to list.
    fs::path music(const std::string& relative) const { return home.path() / "Music" / relative; }
    fs::path photos(const std::string& relative) const { return home.path() / "Photos" / relative; }

    // A one-second MP3 at `path`, titled when a title is given.
    static void song(const fs::path& path, std::optional<std::string> title) {
        // Parent folders are made first, so nested paths such as Podcasts/p.mp3 can be written.
        fs::create_directories(path.parent_path());
        auto shape = audioShape(AudioFileKind::Mp3Cbr, 1, 22050);
        shape.title = std::move(title);
        // A fatal assertion inside a void helper returns only from the helper; the calling test
        // carries on after it fails.
        ASSERT_TRUE(writeAudioFile(path.string(), shape));
    }
    static void write(const fs::path& path, const Bytes& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // The list of a picker whose view is loaded.
    static std::shared_ptr<ui::TableView> listOf(ui::ViewController& picker) {
        // Answers the first TableView among the view's direct subviews, or nullptr when there is
        // none, which each test asserts against before using the list.
        for (const auto& view : picker.view()->subviews())
            if (auto table = std::dynamic_pointer_cast<ui::TableView>(view)) return table;
        return nullptr;
    }
    static std::string titleOfRow(ui::TableView& list, std::size_t row) {
        // cellForRowAtIndexPath answers null for a row that is not on screen, so such a row reads
        // as "(not shown)" in a failed comparison instead of being dereferenced.
        const auto cell = list.cellForRowAtIndexPath({0, row});
        return cell ? cell->textLabel()->text() : "(not shown)";
    }
    // Drags the list to its end, as a finger does.
    static void scrollToEnd(ui::TableView& list) {
        // Drags to the largest vertical offset, then lays the list out so the rows now in view
        // have cells before they are asked for.
        list.simulateDragToContentOffset({0, list.maximumContentOffset().y});
        list.layoutIfNeeded();
    }

    TempHome home;
    VirtualTime time;
};

TEST_F(LibraryStandIns, SongsAreTheAudioFilesOfMusicAndPodcastsButNoLink) {
    // Three songs sit under Music and Podcasts; notes.txt is not audio, and both links point
    // outside the home, so exactly three items must be listed.
    song(music("b.mp3"), "Bee");
    song(music("a.mp3"), std::nullopt);
    song(music("Podcasts/p.mp3"), "Pod");
    write(music("notes.txt"), {'n'});
    ScratchFolder outside;
    song(outside.path() / "secret.mp3", "Secret");
    fs::create_symlink(outside.path() / "secret.mp3", music("link.mp3"));
    fs::create_symlink(outside.path() / "secret.mp3", music("Podcasts/link.mp3"));

    auto items = svc::MusicLibrary::items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].fileName, "a.mp3");
    // A song without a title reports an empty title, not its file name.
    EXPECT_EQ(items[0].title, "");
    EXPECT_EQ(items[1].fileName, "b.mp3");
    EXPECT_EQ(items[1].title, "Bee");
    EXPECT_EQ(items[2].fileName, "p.mp3");
    EXPECT_EQ(items[2].mediaType, svc::kMediaTypePodcast);
    for (const auto& item : items) {
        // Each listed asset URL must resolve back to an exporter for an mp3, while a URL with an
        // id no song has must resolve to none.
        const auto exporter = svc::SongExporter::exporterForAssetURL(item.assetURL);
        ASSERT_TRUE(exporter) << item.assetURL;
        EXPECT_EQ(exporter->fileExtension(), "mp3");
    }
    EXPECT_FALSE(svc::SongExporter::exporterForAssetURL("ipod-library://item/item.mp3?id=3"));

    // A podcast folder that is a link is no library folder either.
    fs::remove_all(music("Podcasts"));
    fs::create_directories(outside.path() / "casts");
    song(outside.path() / "casts/q.mp3", "Elsewhere");
    // Podcasts is now a link to a folder outside the home: q.mp3 must not be listed, and p.mp3
    // went with the removed folder, leaving only a.mp3 and b.mp3.
    fs::create_directory_symlink(outside.path() / "casts", music("Podcasts"));
    items = svc::MusicLibrary::items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].fileName, "b.mp3");
}

// Pictures are large: the listing keeps none, a song's is read from its file when asked for.
TEST_F(LibraryStandIns, ASongsPictureIsReadWhenAskedForAndTheListingKeepsNone) {
    // Twelve songs each carry a 600,000-byte picture; a listing that kept them all would hold
    // about 7.2 MB, while the test allows less than one picture's size.
    constexpr std::size_t kSongs = 12;
    constexpr std::size_t kPictureBytes = 600'000;
    song(music("s00.mp3"), "Song");
    Bytes picture = smallPNG();
    // The PNG is padded with 0x5A bytes up to the picture size and must be read back byte for
    // byte.
    picture.resize(kPictureBytes, 0x5A);  // as large as a photo; kept as stored
    ASSERT_TRUE(addMP3LyricsAndArtwork(music("s00.mp3").string(), "words", picture));
    for (std::size_t i = 1; i < kSongs; ++i)
        fs::copy_file(music("s00.mp3"), music("s" + std::to_string(10 + i) + ".mp3"));

    const std::size_t before = allocatedBytes();
    const auto items = svc::MusicLibrary::items();
    // If allocations fell below the earlier figure, min makes the subtraction zero instead of
    // wrapping around as an unsigned value.
    const std::size_t kept = allocatedBytes() - std::min(before, allocatedBytes());
    ASSERT_EQ(items.size(), kSongs);
    EXPECT_LT(kept, kPictureBytes) << "the listing holds the pictures";

    // In name order the songs run s00, s11, s12, s13, so items[3] is s13.mp3.
    EXPECT_EQ(svc::MusicLibrary::artwork(items[3]), picture);
    song(music("s13.mp3"), "Without a picture now");
    // After s13.mp3 is rewritten without a picture the answer is empty, so artwork reads the file
    // on each call rather than keeping what an earlier call read.
    EXPECT_TRUE(svc::MusicLibrary::artwork(items[3]).empty());
}

TEST_F(LibraryStandIns, AnAlbumFileWithoutAnExtensionIsAnAssetNamedAsItIs) {
    // Three album files: an upper-case PNG, one with no extension, and a video beginning with an
    // ftyp box.
    write(photos("IMG_0001.PNG"), smallPNG());
    write(photos("scan"), smallPNG());
    write(photos("IMG_0002.MOV"), {0, 0, 0, 0x18, 'f', 't', 'y', 'p'});
    std::vector<svc::PhotoAsset> assets;
    ASSERT_NO_THROW(assets = svc::PhotoLibrary::assets());
    ASSERT_EQ(assets.size(), 3u);
    EXPECT_EQ(assets[0].fileName, "IMG_0001.PNG");
    // The asset URL is built from the file's stem as id and its extension as ext, with the
    // extension's case kept.
    EXPECT_EQ(assets[0].url, "assets-library://asset/asset.PNG?id=IMG_0001&ext=PNG");
    // The expected order is IMG_0001.PNG, IMG_0002.MOV, then scan, and the MOV is typed as a
    // video.
    EXPECT_EQ(assets[1].type, "ALAssetTypeVideo");
    EXPECT_EQ(assets[2].fileName, "scan");
    // With no extension both the suffix after "asset." and ext are empty, and the path still names
    // the file as it is.
    EXPECT_EQ(assets[2].url, "assets-library://asset/asset.?id=scan&ext=");
    EXPECT_EQ(assets[2].path, photos("scan").string());
    EXPECT_EQ(assets[2].type, "ALAssetTypePhoto");
}

// A phone shows about a dozen rows: the rest are reached by scrolling, as in any list.
TEST_F(LibraryStandIns, TheItemsPickersListScrollsAndPicksInTheOrderTapped) {
    std::vector<std::size_t> handed;
    int cancels = 0;
    // The picker starts with no item names and a limit of 2 picks, as the refused third tap below
    // shows; the last two callbacks record the picks handed over and count cancels.
    const auto picker = std::make_shared<svc::ItemsPickerController>(
        "Songs", std::vector<std::string>{}, 2,
        [&](svc::ItemsPickerController&, const std::vector<std::size_t>& picked) {
            handed = picked;
        },
        [&](svc::ItemsPickerController&) { ++cancels; });
    const auto list = listOf(*picker);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->numberOfRowsInSection(0), 0u);  // until the items come

    std::vector<std::string> names;
    for (int i = 1; i <= 30; ++i) names.push_back("Song " + std::to_string(i));
    picker->setItemNames(names);
    EXPECT_EQ(titleOfRow(*list, 0), "Song 1");
    // Row 20 lies below the first screen, so it has no cell and a tap on it is refused until the
    // list scrolls.
    EXPECT_EQ(list->cellForRowAtIndexPath({0, 19}), nullptr) << "row 20 shows without scrolling";
    EXPECT_FALSE(list->simulateTapOnRowAtIndexPath({0, 19}));

    scrollToEnd(*list);
    EXPECT_EQ(titleOfRow(*list, 29), "Song 30");
    ASSERT_TRUE(list->simulateTapOnRowAtIndexPath({0, 19}));
    ASSERT_TRUE(list->simulateTapOnRowAtIndexPath({0, 29}));
    ASSERT_TRUE(list->simulateTapOnRowAtIndexPath({0, 25}));  // one more than allowed
    // With rows 19 and 29 picked the limit is reached, so the tap on row 25 leaves it unchecked.
    EXPECT_EQ(list->cellForRowAtIndexPath({0, 19})->accessoryType(),
              ui::TableViewCellAccessoryType::Checkmark);
    EXPECT_EQ(list->cellForRowAtIndexPath({0, 25})->accessoryType(),
              ui::TableViewCellAccessoryType::None);
    ASSERT_TRUE(list->simulateTapOnRowAtIndexPath({0, 29}));  // taken back
    // Taking back row 29 frees a place, so row 25 is now picked, making the picks 19 then 25.
    ASSERT_TRUE(list->simulateTapOnRowAtIndexPath({0, 25}));
    EXPECT_EQ(list->cellForRowAtIndexPath({0, 29})->accessoryType(),
              ui::TableViewCellAccessoryType::None);

    // Presses every top-level button of the picker: the picks reach the first callback as {19,
    // 25}, in the order tapped, and the cancel callback runs once.
    for (const auto& view : picker->view()->subviews())
        if (const auto button = std::dynamic_pointer_cast<ui::Button>(view))
            button->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    EXPECT_EQ(handed, (std::vector<std::size_t>{19, 25}));
    EXPECT_EQ(cancels, 1);
}

// A row's picture is made on a worker when the row first shows, the list answering taps
// meanwhile, and kept: made once for each row however often the row is drawn again.
TEST_F(LibraryStandIns, AnItemsPickersRowPicturesAreMadeBesideTheListAndKept) {
    // Every row's picture work waits on this promise, so the list can be shown to answer taps
    // while no picture is made yet.
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<int> made{0};
    // Sets the promise at most once; the destructor sets it too, so when a failed assertion ends
    // the test early the workers still waiting on released are let go.
    struct Releaser {
        std::promise<void>& promise;
        bool done = false;
        void operator()() {
            if (!std::exchange(done, true)) promise.set_value();
        }
        ~Releaser() { (*this)(); }
    } releaser{release};
    const auto picture = ui::Image::imageWithData(smallPNG());
    const auto picker = std::make_shared<svc::ItemsPickerController>(
        "Songs", std::vector<std::string>{"A", "B"}, 2, nullptr, nullptr,
        [&](std::size_t) -> svc::ItemsPickerController::RowImageWork {
            // Each work holds its own copy of the shared future, all on the same state, and counts
            // in made how often any work actually ran.
            return [&, released] {
                released.wait();
                ++made;
                return picture;
            };
        });
    const auto list = listOf(*picker);
    ASSERT_TRUE(list);
    // Right after the list loads, row 0 has no picture because its work is still blocked.
    EXPECT_FALSE(list->cellForRowAtIndexPath({0, 0})->imageView()->image());
    ASSERT_TRUE(list->simulateTapOnRowAtIndexPath({0, 0}));  // answered while it is made
    EXPECT_EQ(list->cellForRowAtIndexPath({0, 0})->accessoryType(),
              ui::TableViewCellAccessoryType::Checkmark);
    // Lets all pending work finish; runUntil then advances VirtualTime until both rows show a
    // picture, giving up after 60.
    releaser();
    ASSERT_TRUE(time.runUntil(
        [&] {
            return list->cellForRowAtIndexPath({0, 0})->imageView()->image() &&
                   list->cellForRowAtIndexPath({0, 1})->imageView()->image();
        },
        60));
    // Tapping row 1 redraws it, yet its picture is the same object and made stays at 2, so no work
    // ran a second time.
    ASSERT_TRUE(list->simulateTapOnRowAtIndexPath({0, 1}));
    EXPECT_EQ(list->cellForRowAtIndexPath({0, 1})->imageView()->image(), picture);
    EXPECT_EQ(made, 2);
}

TEST_F(LibraryStandIns, TheImagePickerListsEveryPhotoOfTheAlbumAndHandsTheTappedOne) {
    // Fifteen photos named with a zero-padded number: 7 gives IMG_0007.PNG and 12 gives
    // IMG_0012.PNG.
    for (int i = 1; i <= 15; ++i) {
        const auto png = smallPNG();
        Bytes marked = png;
        // The byte appended equals i, so the fifteenth photo's data ends in 15.
        marked.push_back(std::uint8_t(i));  // trailing bytes tell the photos apart
        write(photos(std::string("IMG_00") + (i < 10 ? "0" : "") + std::to_string(i) + ".PNG"),
              marked);
    }
    struct Delegate : svc::ImagePickerControllerDelegate {
        void imagePickerControllerDidFinishPickingMediaWithInfo(
            svc::ImagePickerController&, const svc::PickedMedia& media) override {
            picked = media.originalImage;
        }
        void imagePickerControllerDidCancel(svc::ImagePickerController&) override {}
        std::shared_ptr<ui::Image> picked;
    } delegate;
    const auto picker = std::make_shared<svc::ImagePickerController>(&delegate);
    const auto list = listOf(*picker);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->numberOfRowsInSection(0), 15u);
    // Fifteen rows are more than the first screen shows, so row 14 needs scrolling.
    EXPECT_EQ(list->cellForRowAtIndexPath({0, 14}), nullptr);
    scrollToEnd(*list);
    // Rows are titled "Photo" and their number, not the file name.
    EXPECT_EQ(titleOfRow(*list, 14), "Photo 15");
    ASSERT_TRUE(list->simulateTapOnRowAtIndexPath({0, 14}));
    // Read on a worker: handed over once read.
    EXPECT_FALSE(delegate.picked);
    ASSERT_TRUE(time.runUntil([&] { return delegate.picked != nullptr; }, 60));
    // The last byte being 15 shows that the tapped row handed over the fifteenth photo, its
    // trailing byte kept.
    EXPECT_EQ(delegate.picked->data().back(), 15);
}

// A gigabyte in the album named like a photo: listed without being read, and refused with a
// message when tapped; the picker answers taps while a photo is read.
TEST_F(LibraryStandIns, TheImagePickerReadsOnlyTheTappedPhotoAndRefusesOneTooLarge) {
    write(photos("IMG_0001.PNG"), smallPNG());
    // 1 << 30 bytes is one gibibyte, with a picture's name.
    writeHugePictureFile(photos("IMG_0002.JPG"), std::uint64_t(1) << 30);
    struct Delegate : svc::ImagePickerControllerDelegate {
        void imagePickerControllerDidFinishPickingMediaWithInfo(
            svc::ImagePickerController&, const svc::PickedMedia& media) override {
            picked.push_back(media.originalImage);
        }
        void imagePickerControllerDidCancel(svc::ImagePickerController&) override {}
        std::vector<std::shared_ptr<ui::Image>> picked;
    } delegate;
    const auto picker = std::make_shared<svc::ImagePickerController>(&delegate);
    const auto list = listOf(*picker);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->numberOfRowsInSection(0), 2u);
    // Tapping the huge file starts a read, and readingPhoto stays true until that read has ended.
    ASSERT_TRUE(list->simulateTapOnRowAtIndexPath({0, 1}));
    EXPECT_TRUE(picker->readingPhoto());
    ASSERT_TRUE(time.runUntil([&] { return !picker->readingPhoto(); }, 60));
    // The huge file is refused: nothing is handed to the delegate and exactly one alert explains
    // why.
    EXPECT_TRUE(delegate.picked.empty());
    const auto alerts = ui::AlertView::shownAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), "This file is too large to be a picture.");
    alerts[0]->dismissWithClickedButtonIndexAnimated(0, false);

    // After the refusal the small photo can still be picked, and it arrives with data identical to
    // the file.
    ASSERT_TRUE(list->simulateTapOnRowAtIndexPath({0, 0}));
    ASSERT_TRUE(time.runUntil([&] { return !delegate.picked.empty(); }, 60));
    ASSERT_TRUE(delegate.picked[0]);
    EXPECT_EQ(delegate.picked[0]->data(), smallPNG());
}

}  // namespace
}  // namespace corvanella::test
