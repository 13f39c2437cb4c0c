/*
 * Drives the song info screen as a user would, inside the player fixture. The fixture puts the
 * player in a navigation controller under a tab bar in a key window, writes tagged.mp3 with the
 * title "Blue" and the artist "Band", starts playing it and opens the info screen. Tests enter
 * edit mode with the edit bar button, which reads Save while editing. They type into the seven tag
 * rows of section 0 and the lyrics view of section 1, then check the file through TagLib and the
 * shared MP3UtilsManager. Art changes go through the edit-art button's action sheet. New art is
 * made on a worker, so tests wait until takingNewArt is false.
 */
#include "media/tags/SongInfoViewController.h"

#include <gtest/gtest.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <tpropertymap.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>

#include "core/names/NotificationNames.h"
#include "media/tags/MP3UtilsManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageContext.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/PhotoBrowser.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/Window.h"
#include "tests/media/audio/PlayerFixture.h"
#include "tests/support/ImageFiles.h"

namespace corvanella::test {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;
using Bytes = std::vector<std::uint8_t>;

// Reads the whole file as raw bytes, for before-and-after checks that must match to the byte.
Bytes fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Opens the file without reading audio properties and looks only at the ID3v2 tag. It returns an
// empty string when there is no such tag, no such key or an empty value list; otherwise it returns
// the first value as UTF-8.
std::string taglibText(const std::string& path, const char* key) {
    TagLib::MPEG::File file(path.c_str(), false);
    if (!file.ID3v2Tag()) return {};
    const auto properties = file.ID3v2Tag()->properties();
    const auto found = properties.find(key);
    return found == properties.end() || found->second.isEmpty()
               ? std::string()
               : found->second.front().to8Bit(true);
}

// A solid picture of the given pixel size, as PNG.
std::shared_ptr<ui::Image> picture(double width, double height) {
    // Tests either put the result on the pasteboard or write its data to disk as a .png for the
    // file browser.
    const auto tiny = ui::Image::imageWithData(smallPNG());
    return ui::imageByDrawingImageInContextOfSize(*tiny, {width, height});
}

class SongInfoTest : public PlayerFixture {
  protected:
    SongInfoTest() {
        navigation = std::make_shared<ui::NavigationController>(player);
        tabs->setViewControllers({navigation});
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        player->setTabBarController(tabs);
        auto shape = audioShape(AudioFileKind::Mp3Cbr, 3);
        shape.title = "Blue";
        shape.artist = "Band";
        songPath = home.document("tagged.mp3");
        EXPECT_TRUE(writeAudioFile(songPath, shape));
        // Queues the one song at index 0, and the test fails unless it is then playing.
        startFolderQueue("", {itemFor("tagged.mp3")}, 0);
        EXPECT_TRUE(playing());
        // Opening the info screen begins the tag read. Running the clock for 1.1 gives the screen
        // time to appear before any test begins.
        player->infoButtonTapped();
        time.runFor(1.1);
    }
    // Action sheets, the pasteboard image and the photo library are shared by every test, so each
    // is emptied here.
    ~SongInfoTest() override {
        for (const auto& sheet : ui::ActionSheet::shownSheets())
            sheet->dismissWithClickedButtonIndexAnimated(-1, false);
        ui::Pasteboard::generalPasteboard().setImage(nullptr);
        platform::services::PhotoLibrary::removeAllSavedPhotos();
    }

    SongInfoViewController& info() { return *player->songInfoViewController(); }

    // Returns the cell at this row of section 0, cast to the edit cell; the result is null when
    // that cell is not an edit cell.
    std::shared_ptr<EditID3TagTableViewCell> editRow(std::size_t row) {
        return std::dynamic_pointer_cast<EditID3TagTableViewCell>(
            info().mainTableView()->cellForRowAtIndexPath({0, row}));
    }

    // Taps the field of an edit row and types; Return when asked.
    void typeInto(std::size_t row, const std::string& text, bool pressReturn = false) {
        // Typed text is added to what the field already holds. The background test types " Two"
        // after "Band" and expects "Band Two".
        const auto field = editRow(row)->valueTextField();
        ASSERT_TRUE(field->becomeFirstResponder());
        field->simulateTyping(text);
        if (pressReturn) field->simulateReturnKey();
    }

    // Backspaces until the field is empty, because typing only adds to the text.
    void clearField(std::size_t row) {
        const auto field = editRow(row)->valueTextField();
        ASSERT_TRUE(field->becomeFirstResponder());
        while (!field->text().empty()) field->simulateBackspace();
    }

    // Returns the titles of the visible sheet's buttons in order, or an empty list when no sheet
    // is shown.
    std::vector<std::string> menuTitles() {
        const auto sheet = ui::ActionSheet::visibleSheet();
        std::vector<std::string> titles;
        if (sheet)
            for (long i = 0; i < sheet->numberOfButtons(); ++i)
                titles.push_back(sheet->buttonTitleAtIndex(i));
        return titles;
    }

    // New art is made of a picture on a worker: until it is there.
    void waitForNewArt() {
        ASSERT_TRUE(time.runUntil([&] { return !info().takingNewArt(); }, 60));
    }
    // "Change from Files", then the thumbnail of the photo at `index` of the browser.
    void chooseFromFiles(std::size_t index) {
        // Runs the clock for 0.5 after the menu choice so the browser is presented before it is
        // looked up. The index must be one the browser lists.
        info().editAlbumArtButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
        chooseInMenu("Change from Files");
        time.runFor(0.5);
        const auto browserNavigation =
            std::dynamic_pointer_cast<ui::NavigationController>(player->presentedViewController());
        ASSERT_TRUE(browserNavigation);
        const auto browser =
            std::dynamic_pointer_cast<ui::PhotoBrowser>(browserNavigation->topViewController());
        ASSERT_TRUE(browser);
        ASSERT_LT(index, info().numberOfPhotosInPhotoBrowser(*browser));
        EXPECT_FALSE(browser->simulateThumbTap(index));
    }

    // Taps the first button with exactly this title; if no button has it, the test fails.
    void chooseInMenu(const std::string& title) {
        const auto sheet = ui::ActionSheet::visibleSheet();
        ASSERT_TRUE(sheet);
        for (long i = 0; i < sheet->numberOfButtons(); ++i)
            if (sheet->buttonTitleAtIndex(i) == title) {
                sheet->simulateButtonTap(i);
                return;
            }
        FAIL() << "no " << title;
    }

    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<ui::TabBarController> tabs = std::make_shared<ui::TabBarController>();
    std::shared_ptr<ui::NavigationController> navigation;
    std::string songPath;
};

TEST_F(SongInfoTest, EditedTagsAreSavedIntoTheFileAndShownByThePlayer) {
    // The title label shows the file name, not the tag's title "Blue".
    EXPECT_EQ(info().songTitleLabel()->text(), "tagged.mp3");
    EXPECT_EQ(info().getArtistName(), "Band");
    EXPECT_EQ(info().doneBarButton()->title(), "Done");
    // Entering edit mode turns Done into Cancel and Edit into Save, and shows the art button.
    info().editBarButton()->simulateTap();
    EXPECT_TRUE(info().editMode());
    EXPECT_EQ(info().doneBarButton()->title(), "Cancel");
    EXPECT_EQ(info().editBarButton()->title(), "Save");
    EXPECT_FALSE(info().editAlbumArtButton()->hidden());
    ASSERT_EQ(info().mainTableView()->numberOfSections(), 2u);
    // Section 0 rows run title, artist, album, genre, composer, track, year, as the file checks
    // below bear out. The lyrics editor is in section 1.
    ASSERT_EQ(info().mainTableView()->numberOfRowsInSection(0), 7u);

    // Row 0 is cleared first, because typing adds to the old title.
    clearField(0);
    typeInto(0, "Grün", true);
    typeInto(2, "Album One");
    typeInto(6, "1987");  // committed when the next field begins
    typeInto(5, "3");
    ASSERT_TRUE(info().mainTableView()->cellForRowAtIndexPath({1, 0}));
    const auto lyrics =
        info().mainTableView()->cellForRowAtIndexPath({1, 0})->contentView()->subviews().front();
    // The lyrics editor is the first subview of the first cell in section 1.
    auto* lyricsView = dynamic_cast<ui::TextView*>(lyrics.get());
    ASSERT_TRUE(lyricsView);
    ASSERT_TRUE(lyricsView->becomeFirstResponder());
    lyricsView->simulateTyping("Sing along");
    std::vector<fnd::Value> modified;
    // Collects the object of each file-modified notification, and only while Save runs.
    fnd::NotificationCenter::defaultCenter().addObserver(
        this, kFileModifiedNotification,
        [&](const fnd::Notification& n) { modified.push_back(n.object); });
    info().editBarButton()->simulateTap();  // Save
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    // The Files list hears of the song's new size.
    EXPECT_EQ(
        modified,
        (std::vector<fnd::Value>{fnd::Value(fnd::Value::Array{"", "tagged.mp3", "tagged.mp3"})}));

    // The artist was never touched and keeps "Band"; the other values are the ones typed.
    EXPECT_FALSE(info().editMode());
    EXPECT_EQ(taglibText(songPath, "TITLE"), "Grün");
    EXPECT_EQ(taglibText(songPath, "ARTIST"), "Band");
    EXPECT_EQ(taglibText(songPath, "ALBUM"), "Album One");
    EXPECT_EQ(taglibText(songPath, "DATE"), "1987");
    EXPECT_EQ(taglibText(songPath, "TRACKNUMBER"), "3");
    EXPECT_EQ(taglibText(songPath, "LYRICS"), "Sing along");
    // View mode shows every key with its value; the length reads as minutes and seconds.
    const auto rowOf = [&](const std::string& key) -> std::shared_ptr<SongInfoTablelViewCell> {
        const auto& keys = info().id3DictionaryKeys();
        const auto found = std::find(keys.begin(), keys.end(), key);
        if (found == keys.end()) return nullptr;
        return std::dynamic_pointer_cast<SongInfoTablelViewCell>(
            info().tableViewCellForRowAtIndexPath(*info().mainTableView(),
                                                  {0, std::size_t(found - keys.begin())}));
    };
    // The duration row, which the save never wrote, still shows the song's length.
    const auto rows = {std::tuple{"title", "Title: ", "Grün"},
                       std::tuple{"duration", "Duration: ", "0:03"}};
    for (const auto& [key, label, value] : rows) {
        const auto row = rowOf(key);
        ASSERT_TRUE(row) << key;
        EXPECT_EQ(row->leftLabel()->text(), label);
        EXPECT_EQ(row->valueTextView()->text(), value);
    }

    // Done leaves the screen. After 1.1 of clock, the player's labels and lyrics show what was
    // saved.
    info().doneBarButton()->simulateTap();
    time.runFor(1.1);
    EXPECT_EQ(player->songNavBarLabel()->text(), "Grün");
    EXPECT_EQ(player->albumNavBarLabel()->text(), "Album One");
    EXPECT_EQ(player->lyricsTextView()->text(), "Sing along");
}

TEST_F(SongInfoTest, SaveWithoutChangesWritesNothingButAnEmptiedMissingTagCounts) {
    // The modification time is captured as well as the bytes, so a save that rewrote identical
    // bytes would still be caught.
    const auto before = std::filesystem::last_write_time(songPath);
    const Bytes bytes = fileBytes(songPath);
    // Taps Edit and then Save with nothing typed.
    info().editBarButton()->simulateTap();
    info().editBarButton()->simulateTap();
    EXPECT_EQ(fileBytes(songPath), bytes);
    EXPECT_EQ(std::filesystem::last_write_time(songPath), before);

    // The file has no genre: an empty one is a change.
    ASSERT_FALSE(info().id3Dictionary().count("genre"));
    info().editBarButton()->simulateTap();
    typeInto(3, "", true);
    info().editBarButton()->simulateTap();
    EXPECT_NE(fileBytes(songPath), bytes);
    // After the save the screen's dictionary holds the genre as an empty string instead of lacking
    // it.
    EXPECT_EQ(info().id3Dictionary().at("genre"), fnd::Value(""));
}

TEST_F(SongInfoTest, YearTakesFourDigitsOnly) {
    info().editBarButton()->simulateTap();
    // Focuses the title field without typing, to read its keyboard type.
    typeInto(0, "");
    EXPECT_EQ(editRow(0)->valueTextField()->keyboardType(), ui::KeyboardType::Default);
    typeInto(6, "99", true);  // two digits: refused
    EXPECT_EQ(editRow(6)->valueTextField()->text(), "");
    typeInto(6, "20245", true);  // a fifth digit cannot be typed
    EXPECT_EQ(editRow(6)->valueTextField()->text(), "2024");
    // Focuses the year field holding "2024". One backspace leaves "202", then "x" makes it no
    // longer a year.
    typeInto(6, "", false);
    editRow(6)->valueTextField()->simulateBackspace();
    editRow(6)->valueTextField()->simulateTyping("x");
    editRow(6)->valueTextField()->simulateReturnKey();  // not a year: the last one again
    EXPECT_EQ(editRow(6)->valueTextField()->text(), "2024");
    // The year field uses the number pad, while the title field used the default keyboard.
    EXPECT_EQ(editRow(6)->valueTextField()->keyboardType(), ui::KeyboardType::NumberPad);
}

TEST_F(SongInfoTest, GoingToTheBackgroundInEditModeSaves) {
    info().editBarButton()->simulateTap();
    typeInto(1, " Two");
    // The background notification alone saves the edit and leaves edit mode, with no tap on Save.
    fnd::NotificationCenter::defaultCenter().postNotificationName(
        ui::kApplicationDidEnterBackgroundNotification);
    EXPECT_FALSE(info().editMode());
    EXPECT_EQ(info().editBarButton()->title(), "Edit");
    EXPECT_EQ(taglibText(songPath, "ARTIST"), "Band Two");
}

TEST_F(SongInfoTest, ALongValueIsMeasuredAtMostSeventyPointsHigh) {
    info().editBarButton()->simulateTap();
    // A composer of 404 characters with a single space, confirmed with Return and then saved.
    typeInto(4, std::string(400, 'w') + " end", true);
    info().editBarButton()->simulateTap();
    const auto& keys = info().id3DictionaryKeys();
    const auto row = std::size_t(std::find(keys.begin(), keys.end(), "composer") - keys.begin());
    auto& table = *info().mainTableView();
    // The row measures 90 high. Once it is displayed, its value view is 80 high, 10 less than the
    // row.
    EXPECT_EQ(info().tableViewHeightForRowAtIndexPath(table, {0, row}), 90.0);
    const auto cell =
        std::dynamic_pointer_cast<SongInfoTablelViewCell>(table.cellForRowAtIndexPath({0, row}));
    ASSERT_TRUE(cell);
    info().tableViewWillDisplayCellForRowAtIndexPath(table, *cell, {0, row});
    EXPECT_EQ(cell->valueTextView()->frame().height(), 80.0);
}

TEST_F(SongInfoTest, SearchGoesToTheBrowserTabAndPostsTheValue) {
    std::vector<std::string> searched;
    fnd::NotificationCenter::defaultCenter().addObserver(
        this, kSearchSongInfoNotification,
        [&](const fnd::Notification& n) { searched.push_back(*n.object.string()); });
    const auto& keys = info().id3DictionaryKeys();
    const auto row = std::size_t(std::find(keys.begin(), keys.end(), "artist") - keys.begin());
    const auto cell = std::dynamic_pointer_cast<SongInfoTablelViewCell>(
        info().mainTableView()->cellForRowAtIndexPath({0, row}));
    ASSERT_TRUE(cell);
    // The search button posts the value only after a delay: nothing has arrived at 0.2, and the
    // value has arrived by 0.3.
    cell->searchButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    time.runFor(0.2);
    EXPECT_TRUE(searched.empty());
    time.runFor(0.1);
    EXPECT_EQ(searched, std::vector<std::string>{"Band"});
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
}

// A screen closed while its song's huge tag is still being read hears nothing of the answer.
TEST_F(SongInfoTest, AScreenClosedBeforeItsTagsArriveIsLeftAlone) {
    const auto path = home.document("crowded.mp3");
    ASSERT_TRUE(writeAudioFile(path, audioShape(AudioFileKind::Mp3Cbr, 3)));
    // 100,000 frames make the tag slow enough to read that the screen can be dropped while the
    // read is still going.
    ASSERT_TRUE(prependTagOfManyFrames(path, "Crowded", 100'000));
    auto closing = std::make_shared<SongInfoViewController>();
    bool told = false;
    closing->setTagsReadAction([&] { told = true; });
    closing->setFileItem(itemFor("crowded.mp3"));
    closing->parseID3Tags();
    // While the read is going, the title shows the file name and Save is disabled.
    EXPECT_TRUE(closing->isReadingTags());
    EXPECT_EQ(closing->songTitleLabel()->text(), "crowded.mp3");
    EXPECT_FALSE(closing->editBarButton()->enabled());
    // Drops the test's reference to the screen while its read is still running.
    closing.reset();
    // Time stands still until the read has ended; its answer then finds no screen.
    EXPECT_FALSE(time.runUntil([&] { return told; }, 1));
}

// Only the last song's tags are shown when an earlier read ends later.
TEST_F(SongInfoTest, TheTagsOfTheLastSongOpenedAreTheOnesShown) {
    const auto path = home.document("crowded.mp3");
    ASSERT_TRUE(writeAudioFile(path, audioShape(AudioFileKind::Mp3Cbr, 3)));
    ASSERT_TRUE(prependTagOfManyFrames(path, "Crowded", 100'000));
    info().setFileItem(itemFor("crowded.mp3"));
    // The crowded song's read starts first and the plain song's read starts after it; the plain
    // one finishes first.
    info().parseID3Tags();
    info().setFileItem(itemFor("tagged.mp3"));
    info().parseID3Tags();
    ASSERT_TRUE(tagsShown());
    EXPECT_EQ(info().getSongTitle(), "Blue");
    EXPECT_TRUE(info().editBarButton()->enabled());
    // For one unit of clock the crowded read's late answer must never replace "Blue".
    EXPECT_FALSE(time.runUntil([&] { return info().getSongTitle() == "Crowded"; }, 1));
    EXPECT_EQ(info().getSongTitle(), "Blue");
}

TEST_F(SongInfoTest, ArtFromTheFilesIsMadeSquareAndSaved) {
    info().editBarButton()->simulateTap();
    info().editAlbumArtButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    // With no art in the tag, the menu offers only these three entries.
    EXPECT_EQ(menuTitles(),
              (std::vector<std::string>{"Change from Camera Roll", "Change from Files", "Cancel"}));
    chooseInMenu("Cancel");

    // "Change from Files" with no image anywhere opens an empty grid.
    info().editAlbumArtButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    chooseInMenu("Change from Files");
    time.runFor(0.5);
    auto browserNavigation =
        std::dynamic_pointer_cast<ui::NavigationController>(player->presentedViewController());
    ASSERT_TRUE(browserNavigation);
    auto browser =
        std::dynamic_pointer_cast<ui::PhotoBrowser>(browserNavigation->topViewController());
    ASSERT_TRUE(browser);
    // No image is in the documents yet, so the browser lists none.
    EXPECT_EQ(info().numberOfPhotosInPhotoBrowser(*browser), 0u);
    player->dismissViewControllerAnimatedCompletion(false, nullptr);
    time.runFor(0.5);
    EXPECT_TRUE(info().editMode());  // the disappearance the browser caused ended nothing

    const auto wide = picture(1200, 800);
    ASSERT_TRUE(wide);
    std::filesystem::create_directories(home.documents() / "pics");
    std::ofstream(home.document("pics/wide.png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(wide->data().data()),
               std::streamsize(wide->data().size()));
    // The 1200 by 800 PNG is the only picture, so it is at index 0. It becomes a 600 square shown
    // in edit mode and is saved at that size.
    chooseFromFiles(0);
    waitForNewArt();
    time.runFor(0.5);
    // The browser is gone, and the screen stays in edit mode.
    EXPECT_FALSE(player->presentedViewController());
    EXPECT_TRUE(info().editMode());
    const auto art = info().albumArtImageView()->image();
    ASSERT_TRUE(art);
    EXPECT_EQ(art->size().width, 600);
    EXPECT_EQ(art->size().height, 600);
    info().editBarButton()->simulateTap();

    const auto saved = MP3UtilsManager::sharedInstance().getId3TagDataForPath(songPath, true);
    ASSERT_TRUE(saved.artwork);
    EXPECT_EQ(saved.artwork->size().width, 600);
    EXPECT_EQ(saved.artwork->size().height, 600);
}

// Art of any size comes out as the one square: a small picture is scaled up to fit it.
TEST_F(SongInfoTest, NewArtFillsTheSquareWhetherSmallerOrLarger) {
    info().editBarButton()->simulateTap();
    for (const auto& [width, height] : std::vector<std::pair<double, double>>{
             {300, 200}, {200, 300}, {1200, 800}, {600, 600}, {20, 20}}) {
        // Each size goes through the pasteboard and "Paste": wider, taller, larger, already square
        // and tiny pictures.
        ui::Pasteboard::generalPasteboard().setImage(picture(width, height));
        info().editAlbumArtButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
        chooseInMenu("Paste");
        waitForNewArt();
        const auto art = info().albumArtImageView()->image();
        ASSERT_TRUE(art);
        EXPECT_EQ(art->size().width, 600) << width << " x " << height;
        EXPECT_EQ(art->size().height, 600) << width << " x " << height;
    }
    info().editBarButton()->simulateTap();
    const auto saved = MP3UtilsManager::sharedInstance().getId3TagDataForPath(songPath, true);
    ASSERT_TRUE(saved.artwork);
    EXPECT_EQ(saved.artwork->size().width, 600);
}

// A picture of 7000 by 7000 becomes art on a worker while the screen answers, and a file too
// large to be a picture is refused with a message, the art staying as it was.
TEST_F(SongInfoTest, LargePicturesBecomeArtBesideTheScreenAndAFileTooLargeIsRefused) {
    const std::string large = imageMadeByFFmpeg("png", 7000, 7000);
    ASSERT_FALSE(large.empty());
    std::filesystem::create_directories(home.documents() / "pics");
    std::ofstream(home.document("pics/a-large.png"), std::ios::binary) << large;
    // The 512 MiB file is named b-huge and the 7000 PNG a-large; the a- and b- prefixes give the
    // order that indices 0 and 1 assume below.
    writeHugePictureFile(home.document("pics/b-huge.jpg"), std::uint64_t(512) << 20);
    info().editBarButton()->simulateTap();
    const auto before = info().albumArtImageView()->image();

    chooseFromFiles(0);
    // Right after the pick the conversion is still running, so the old art stays and Save is off.
    EXPECT_TRUE(info().takingNewArt());
    EXPECT_EQ(info().albumArtImageView()->image(), before);
    EXPECT_FALSE(info().editBarButton()->enabled()) << "a save would go without the new art";
    // The screen answers meanwhile.
    info().editAlbumArtButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    EXPECT_FALSE(menuTitles().empty());
    chooseInMenu("Cancel");
    waitForNewArt();
    EXPECT_TRUE(info().editBarButton()->enabled());
    const auto art = info().albumArtImageView()->image();
    ASSERT_NE(art, before);
    EXPECT_EQ(art->size().width, 600);
    EXPECT_EQ(art->size().height, 600);

    // Runs the clock for 0.5 so the browser has closed before it is opened again.
    time.runFor(0.5);
    chooseFromFiles(1);
    waitForNewArt();
    // The file too large to be a picture leaves the art as it was, and one alert says why.
    EXPECT_EQ(info().albumArtImageView()->image(), art);
    const auto alerts = ui::AlertView::shownAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), "This file is too large to be a picture.");
}

TEST_F(SongInfoTest, DeleteCopyPasteAndCancelOfTheArt) {
    // A picture to start with, pasted.
    ui::Pasteboard::generalPasteboard().setImage(picture(50, 100));
    info().editBarButton()->simulateTap();
    info().editAlbumArtButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    chooseInMenu("Paste");
    waitForNewArt();
    // The 50 by 100 picture is scaled into the 600 square.
    EXPECT_EQ(info().albumArtImageView()->image()->size().width, 600);  // made square
    info().editBarButton()->simulateTap();
    const Bytes withArt = fileBytes(songPath);
    ASSERT_TRUE(MP3UtilsManager::sharedInstance().getId3TagDataForPath(songPath, true).artwork);

    // Changed, then cancelled: the file is untouched and the old art is back.
    const auto shown = info().albumArtImageView()->image();
    info().editBarButton()->simulateTap();
    info().editAlbumArtButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    // With art present, the menu grows to these seven entries.
    EXPECT_EQ(menuTitles(),
              (std::vector<std::string>{"Delete", "Change from Camera Roll", "Change from Files",
                                        "Copy", "Paste", "Save to Camera Roll", "Cancel"}));
    chooseInMenu("Delete");
    // Delete shows the default image at once, before any save.
    EXPECT_EQ(info().albumArtImageView()->image(), info().defualtAlbumArtImage());
    // In edit mode this button is Cancel: the old art returns and the file keeps its bytes.
    info().doneBarButton()->simulateTap();
    time.runFor(1.1);
    EXPECT_EQ(info().albumArtImageView()->image(), shown);
    EXPECT_EQ(fileBytes(songPath), withArt);

    // Saved to the album, then picked from it.
    player->infoButtonTapped();
    time.runFor(1.1);
    info().editBarButton()->simulateTap();
    info().editAlbumArtButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    chooseInMenu("Save to Camera Roll");
    time.runFor(0.1);
    ASSERT_EQ(platform::services::PhotoLibrary::savedPhotos().size(), 1u);
    info().editAlbumArtButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    chooseInMenu("Change from Camera Roll");
    time.runFor(0.5);
    const auto picker = player->presentedViewController();
    ASSERT_TRUE(picker);
    bool picked = false;
    // Finds the picker's table, whose first row is the saved photo "Photo 1", and taps that row.
    for (const auto& view : picker->view()->subviews())
        if (const auto list = std::dynamic_pointer_cast<ui::TableView>(view)) {
            const auto row = list->cellForRowAtIndexPath({0, 0});
            ASSERT_TRUE(row);
            EXPECT_EQ(row->textLabel()->text(), "Photo 1");
            picked = list->simulateTapOnRowAtIndexPath({0, 0});
        }
    EXPECT_TRUE(picked);
    // Waits up to 60 for the picked photo to count as changed art, then gives the picker 0.5 to
    // close.
    ASSERT_TRUE(time.runUntil([&] { return info().albumArtWasChanged(); }, 60));
    time.runFor(0.5);
    EXPECT_FALSE(player->presentedViewController());

    // Deleted and saved: the tag has no picture.
    info().editAlbumArtButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    chooseInMenu("Delete");
    info().editBarButton()->simulateTap();
    EXPECT_FALSE(MP3UtilsManager::sharedInstance().getId3TagDataForPath(songPath, true).artwork);
    // With no art left, the image view shows the named portrait background.
    EXPECT_EQ(info().albumArtImageView()->image()->name(), "AudioBackgroundPortrait.png");
}

}  // namespace
}  // namespace corvanella::test
