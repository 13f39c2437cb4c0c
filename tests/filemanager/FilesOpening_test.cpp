// Opening files by their type, files handed over by other applications, playlists, search and
// sound recordings from the Files screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "core/names/NotificationNames.h"
#include "core/names/SettingsKeys.h"
#include "core/views/VLActivityIndicator.h"
#include "filemanager/FileNotificationNames.h"
#include "filemanager/FilesTableViewCell.h"
#include "filemanager/viewers/DocViewerViewController.h"
#include "filemanager/viewers/FilesPhotoBrowser.h"
#include "media/playlists/editor/PlaylistItemsViewController.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/media/PCMSource.h"
#include "platform/media/VoiceRecordingOverlay.h"
#include "platform/services/PDFDocument.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/PhotoBrowser.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/SearchBar.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/Toolbar.h"
#include "platform/webkit/ScriptedEngine.h"
#include "tests/filemanager/FilesFixture.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/PdfFiles.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;
using Array = fnd::Value::Array;

// Fixture for the Files screen that adds helpers for reading what the screen pushes, posts and
// finds. Each test gets a freshly installed scripted engine.
class Opening : public test::FilesScreenTest {
  protected:
    // The document viewer's web view talks to an engine the test plays.
    std::shared_ptr<platform::web::ScriptedEngine> engine =
        platform::web::ScriptedEngine::install();
    // The recording test swaps in a tone source as the process-wide default factory; clearing it
    // on teardown keeps that source out of later tests.
    ~Opening() override { platform::media::PCMSource::setDefaultFactory(nullptr); }

    template <class T>
    std::shared_ptr<T> topAs() const {
        // Yields null when the top controller is not a T, so callers can assert against nullptr
        // instead of crashing.
        return std::dynamic_pointer_cast<T>(top());
    }
    // What the notification center carries under `name` while `body` runs.
    std::vector<fnd::Value> posted(const char* name, const std::function<void()>& body) {
        // Only notifications posted while body runs are caught. Anything the main loop delivers
        // after body returns is missed.
        std::vector<fnd::Value> objects;
        auto& center = fnd::NotificationCenter::defaultCenter();
        // The lambda holds a reference to the local vector, so the observer has to be removed
        // before the function returns.
        center.addObserver(this, name,
                           [&](const fnd::Notification& n) { objects.push_back(n.object); });
        body();
        // Removal is keyed on the fixture pointer, so every observer registered under this fixture
        // is dropped here.
        center.removeObserver(this);
        return objects;
    }
    // A PDF of one page, protected by qpdf with "secret" by the given key length when asked.
    std::string pdf(const std::string& name, std::optional<int> keyBits = std::nullopt) {
        // Writes a one-page PDF under tmp, then copies it into Documents or has qpdf encrypt it
        // there, with "secret" as the user password and "owner" as the owner password. A 128-bit
        // key adds --use-aes=n, so rc4.pdf is RC4-protected; 256 bits gives AES. For example,
        // pdf("rc4.pdf", 128) runs "qpdf --allow-weak-crypto --encrypt secret owner 128
        // --use-aes=n -- 'plain' 'target'". A failing command is reported, but the target path is
        // still returned.
        const std::string plain = (home.path() / "tmp" / "plain.pdf").string();
        const std::string target = (home.documents() / name).string();
        test::writePdfFile(plain, {{{"Hello from " + name}}});
        std::string command;
        if (keyBits)
            command = "qpdf --allow-weak-crypto --encrypt secret owner " +
                      std::to_string(*keyBits) + (*keyBits == 128 ? " --use-aes=n" : "") + " -- '" +
                      plain + "' '" + target + "'";
        else
            command = "cp '" + plain + "' '" + target + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return target;
    }
    // Each call clears the field before typing, so a new search starts from the given text rather
    // than adding to the previous one.
    void type(const std::string& text) {
        const auto& bar = files->searchDisplayController()->searchBar();
        bar->simulateTapInField();
        bar->setText({});
        bar->simulateTyping(text);
    }
    std::vector<std::string> results() const {
        std::vector<std::string> names;
        // Names come back in the order of the filtered list, which tests may compare exactly.
        for (const auto& record : files->filteredListContent()) names.push_back(nameOf(record));
        return names;
    }
    std::optional<std::string> header() const {
        // The header of section 0 of the results table is where the screen reports "Searching..."
        // and found counts.
        return files->tableViewTitleForHeaderInSection(
            *files->searchDisplayController()->searchResultsTableView(), 0);
    }
    void waitForSearch() {
        // Fails the test if the spinner still runs after 10 units of simulated time.
        ASSERT_TRUE(time.runUntil(
            [&] { return !files->searchActivityIndicatorView()->isAnimating(); }, 10));
        // A little extra time lets work queued as the spinner stops reach the table before results
        // are read.
        time.runFor(0.01);
    }
};

// ---- By type ---------------------------------------------------------------------------------

TEST_F(Opening, ImagesOpenInThePhotoBrowserAtTheirPlaceAmongTheImages) {
    // Of these four files only a.png, c.jpg and d.gif are images, so d.gif sits third among three.
    file("a.png");
    file("b.txt");
    file("c.jpg");
    file("d.gif");
    show();
    // Each slide-speed setting paired with the slideshow interval the browser must use: 0 gives 4
    // s, 1 gives 2 s, 2 gives 1 s and 3 gives 0.
    const struct {
        std::int64_t setting;
        double step;
    } speeds[] = {{0, 4.0}, {1, 2.0}, {2, 1.0}, {3, 0.0}};
    for (const auto& speed : speeds) {
        // The setting is written before each tap, so the browser has to read it when it opens, not
        // once for the screen.
        defaults().setIntegerForKey(speed.setting, kSlideSpeedKey);
        tap("d.gif");
        time.runFor(0.5);
        const auto browser = topAs<FilesPhotoBrowser>();
        ASSERT_NE(browser, nullptr);
        EXPECT_EQ(browser->slideshowInterval(), speed.step);
        // Index 2 and "3 of 3" follow from counting only images; b.txt does not take a place.
        EXPECT_EQ(browser->currentIndex(), 2u);
        EXPECT_EQ(browser->title(), "3 of 3");
        // The caption is the name without its extension.
        EXPECT_EQ(browser->currentPhoto()->caption, "d");
        EXPECT_TRUE(browser->settings().displayNavArrows && browser->settings().zoomPhotosToFill);
        EXPECT_TRUE(bar->hidden());
        // Going back makes the next round tap from the Files screen again.
        navigation->popViewControllerAnimated(false);
    }
    EXPECT_TRUE(player->mediaFileItemsArray().empty());  // the player is left alone
}

// ---- Photo browser: slideshow and delete -----------------------------------------------------

// A file that no removal can take away, for as long as the guard lives (root included).
class UndeletableFile {
  public:
    // Opens the file read-only, reads its inode flags and writes them back with FS_IMMUTABLE_FL
    // added. The comma operator sets the bit before the second ioctl runs. set_ is true only when
    // open and both ioctls succeed. Otherwise, for example on a file system without inode flags or
    // without the right privilege, the guard does nothing.
    explicit UndeletableFile(const std::filesystem::path& path) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        set_ = fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0 &&
               (flags |= FS_IMMUTABLE_FL, ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0);
    }
    // Clears the flag only if this guard set it, so the test home can be removed afterwards, then
    // closes the descriptor.
    ~UndeletableFile() {
        int flags = 0;
        if (set_ && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
        }
        if (fd_ >= 0) ::close(fd_);
    }
    bool isSet() const { return set_; }

  private:
    // Stays -1 when open failed; the destructor then closes nothing.
    int fd_ = -1;
    bool set_ = false;
};

class PhotoBrowserOfFiles : public Opening {
  protected:
    // Every name gets the bytes of the bundled playlist.png, so each file decodes as a real
    // picture.
    void photos(std::initializer_list<const char*> names) {
        const auto& png = ui::Image::imageNamed("playlist.png")->data();
        for (const char* name : names) file(name, std::string(png.begin(), png.end()));
    }
    std::shared_ptr<FilesPhotoBrowser> open(const std::string& name) {
        tap(name);
        // Half a second lets the push finish before the top controller is read.
        time.runFor(0.5);
        return topAs<FilesPhotoBrowser>();
    }
    // Reports whether play or pause occupies the toolbar slot. It returns the tag of the first
    // item carrying either tag, or 0 when neither is there.
    static long middleTag(FilesPhotoBrowser& browser) {
        const auto& items = browser.toolbar()->items();
        for (const auto& item : items)
            if (item->tag() == FilesPhotoBrowser::kPlayButtonTag ||
                item->tag() == FilesPhotoBrowser::kPauseButtonTag)
                return item->tag();
        return 0;
    }
    // The picture of the photo shown is read on a worker.
    void waitForPicture(FilesPhotoBrowser& browser) {
        // Allows up to 60 units of simulated time for the worker to finish.
        ASSERT_TRUE(time.runUntil([&] { return !browser.loadingPhoto(); }, 60));
    }
    void chooseDelete(FilesPhotoBrowser& browser) {
        // Waiting first means the delete acts on a photo whose picture has loaded. The deletion
        // test checks that a photo whose picture did not load is not deleted.
        waitForPicture(browser);
        ASSERT_TRUE(browser.actionButton()->simulateTap());
        const auto sheet = browser.activitySheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(sheet->simulateButtonTap(sheet->indexOfButtonWithTitle("Delete")));
    }
};

// One step of a slideshow as the browser shows it afterwards.
struct SlideshowStep {
    // The browser's current index after the step.
    std::size_t shown;
    bool running;
    long middle;  // the toolbar item between the arrows
    // The defaulted comparison lets EXPECT_EQ compare whole vectors of steps.
    bool operator==(const SlideshowStep&) const = default;
    // Lets gtest print readable steps when the vectors differ.
    friend std::ostream& operator<<(std::ostream& out, const SlideshowStep& step) {
        return out << "{photo " << step.shown << (step.running ? ", running" : ", stopped")
                   << ", item " << step.middle << "}";
    }
};

TEST_F(PhotoBrowserOfFiles, ASlideshowStepsToTheLastPhotoAndStopsThere) {
    photos({"1.png", "2.png", "3.png", "4.png", "5.png"});
    // Setting 1 maps to a 2 s interval, as the table in the image test shows.
    defaults().setIntegerForKey(1, kSlideSpeedKey);  // 2 s
    show();
    const auto browser = open("1.png");
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(middleTag(*browser), FilesPhotoBrowser::kPlayButtonTag);
    browser->slideShowPauseButtonPressed();  // stopped: nothing changes
    EXPECT_FALSE(browser->isSlideshowRunning());
    browser->slideShowPlayButtonPressed();
    browser->slideShowPlayButtonPressed();  // running: nothing changes
    EXPECT_EQ(middleTag(*browser), FilesPhotoBrowser::kPauseButtonTag);
    // After each step: the photo shown, and whether the show goes on. The step onto the last
    // photo is the one that stops it, with the play item back in the toolbar.
    std::vector<SlideshowStep> steps;
    // Each 2 s advances one photo from index 0: 1, 2, 3, then 4. Index 4 is the last of five, so
    // that step stops the show. The fifth step finds it still at 4.
    for (int step = 0; step < 5; ++step) {
        time.runFor(2.0);
        steps.push_back(
            {browser->currentIndex(), browser->isSlideshowRunning(), middleTag(*browser)});
    }
    const long play = FilesPhotoBrowser::kPlayButtonTag, pause = FilesPhotoBrowser::kPauseButtonTag;
    EXPECT_EQ(steps, (std::vector<SlideshowStep>{{1, true, pause},
                                                 {2, true, pause},
                                                 {3, true, pause},
                                                 {4, false, play},
                                                 {4, false, play}}));

    // The grid and the share sheet stop a running slideshow.
    browser->setCurrentPhotoIndex(0);
    // The show restarts from index 0 before each of the two taps, so each tap is checked against a
    // running slideshow.
    browser->slideShowPlayButtonPressed();
    ASSERT_TRUE(browser->gridButton()->simulateTap());
    EXPECT_FALSE(browser->isSlideshowRunning());
    browser->slideShowPlayButtonPressed();
    ASSERT_TRUE(browser->actionButton()->simulateTap());
    EXPECT_FALSE(browser->isSlideshowRunning());
    // Ten seconds would be five steps if the show were still running; staying at index 0 shows
    // that both taps stopped it.
    time.runFor(10);
    EXPECT_EQ(browser->currentIndex(), 0u);
}

TEST_F(PhotoBrowserOfFiles, TheGridTakesTheWidthOfATurnedScreen) {
    // With six photos the fifth thumbnail sits at index 4, so its row depends on how many
    // thumbnails fit across.
    photos({"1.png", "2.png", "3.png", "4.png", "5.png", "6.png"});
    show();
    const auto browser = open("1.png");
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(browser->gridButton()->simulateTap());
    const auto fifthThumb = [&] {
        for (const auto& view : browser->view()->subviews())
            if (view->accessibilityLabel() == "5.png") return view->frame().origin;
        // (-1, -1) marks a thumbnail not found among the subviews.
        return ui::Point{-1, -1};
    };
    // At four per row in portrait, index 4 starts the second row. That puts it at x 0, with rows
    // 80 points apart.
    EXPECT_EQ(fifthThumb(), (ui::Point{0, 80}));  // four to a row
    auto& device = ui::Device::currentDevice();
    device.simulateOrientationChange(ui::DeviceOrientation::LandscapeLeft);
    // At seven per row in landscape, index 4 stays in the first row, at 4 × 80 = 320.
    EXPECT_EQ(fifthThumb(), (ui::Point{320, 0}));  // seven to a row
    device.simulateOrientationChange(ui::DeviceOrientation::Portrait);
    EXPECT_EQ(fifthThumb(), (ui::Point{0, 80}));
}

TEST_F(PhotoBrowserOfFiles, DeleteRemovesTheFileOrKeepsThePhotoAndSaysWhy) {
    photos({"a.png", "b.png", "c.png"});
    // d.png holds text, so its photo cannot load.
    file("d.png", "not a picture");
    show();
    // The browser holds a, b, c and d, and b.png opens at index 1.
    auto browser = open("b.png");
    ASSERT_NE(browser, nullptr);
    chooseDelete(*browser);
    EXPECT_FALSE(exists("b.png"));
    // After b goes, three photos remain, and c moves up to index 1, giving "2 of 3".
    EXPECT_EQ(browser->title(), "2 of 3");
    EXPECT_EQ(browser->currentPhoto()->caption, "c");
    // The alerts are checked only after the curl has run its full duration.
    time.runFor(FilesPhotoBrowser::kDeleteCurlDuration);
    EXPECT_TRUE(alertMessages().empty());

    // A photo whose picture did not load is not deleted.
    browser->setCurrentPhotoIndex(2);
    // After b's removal, index 2 is d.png, the photo that could not load.
    chooseDelete(*browser);
    EXPECT_TRUE(exists("d.png"));
    EXPECT_EQ(browser->numberOfPhotos(), 3u);

    // The file system refuses: the photo stays on disk and in the browser, and an alert says so.
    const UndeletableFile guard(home.path() / "Documents" / "a.png");
    if (!guard.isSet()) GTEST_SKIP() << "the file system cannot make a file undeletable";
    // Index 0 is a.png, the file the guard now protects.
    browser->setCurrentPhotoIndex(0);
    chooseDelete(*browser);
    EXPECT_TRUE(exists("a.png"));
    EXPECT_EQ(browser->numberOfPhotos(), 3u);
    EXPECT_EQ(browser->currentPhoto()->caption, "a");
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"Error: The photo could not be deleted."});
}

// Photos that share a caption are told apart by the file name the browser shows; the share
// sheet hands over the picture and its caption, and "Delete" takes the file of every format the
// Files screen offers, curling its picture away.
TEST_F(PhotoBrowserOfFiles, EachFormatIsNamedSharedAndDeletedWithACurl) {
    // Three formats whose files share the caption "pic", so only the shown file name tells them
    // apart.
    const std::vector<std::string> names{"pic.bmp", "pic.gif", "pic.tif"};
    for (const auto& name : names) {
        const auto bytes = test::imageMadeByFFmpeg(fnd::pathExtension(name), 6, 4);
        // An empty result means ffmpeg could not make that format.
        ASSERT_FALSE(bytes.empty()) << name;
        file(name, bytes);
    }
    show();
    // Opening the first file and deleting it each round keeps the shown photo at index 0 while the
    // total falls from 3 to 2 to 1. That is why the title is "1 of" the number left.
    const auto browser = open("pic.bmp");
    ASSERT_NE(browser, nullptr);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto& name = names[i];
        EXPECT_EQ(browser->title(), fnd::formatString("1 of %lu", {names.size() - i}));
        waitForPicture(*browser);
        EXPECT_EQ(browser->photoView()->accessibilityLabel(), name);
        ASSERT_NE(browser->photoView()->image(), nullptr) << name;
        EXPECT_EQ(browser->captionLabel()->text(), "pic");

        // Read before the delete, so the shared picture can be compared byte for byte with the
        // file.
        const std::string bytes = read(name);
        ASSERT_TRUE(browser->actionButton()->simulateTap());
        const auto& items = browser->activityItems();
        ASSERT_NE(items.image, nullptr) << name;
        EXPECT_EQ(std::string(items.image->data().begin(), items.image->data().end()), bytes);
        EXPECT_EQ(items.caption, "pic");
        const auto sheet = browser->activitySheet();
        ASSERT_TRUE(sheet->simulateButtonTap(sheet->indexOfButtonWithTitle("Delete")));
        EXPECT_FALSE(exists(name));
        // The picture that went lies over the browser only while the page curls up.
        EXPECT_EQ(browser->view()->runningTransition(), ui::kViewAnimationOptionTransitionCurlUp);
        const auto& shown = browser->view()->subviews();
        EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                                [](const auto& view) {
                                    return dynamic_cast<ui::ImageView*>(view.get()) != nullptr;
                                }),
                  1)
            << "only the browser's own picture stays";
        // After the curl's duration no transition is running on the browser's view.
        time.runFor(FilesPhotoBrowser::kDeleteCurlDuration);
        EXPECT_EQ(browser->view()->runningTransition(), ui::kViewAnimationOptionTransitionNone);
    }
    EXPECT_TRUE(alertMessages().empty());
}

// A picture of 7000 by 7000 is read beside the screen, which answers meanwhile, and shown no
// larger than the screen shows it; a file too large to be a picture is not read: a message
// stands in its place.
TEST_F(PhotoBrowserOfFiles, PicturesAreReadBesideTheScreenNoLargerThanShownAndAHugeFileIsRefused) {
    // The 7000 by 7000 picture should take long enough to read that the browser's responses can be
    // checked meanwhile.
    const std::string large = test::imageMadeByFFmpeg("png", 7000, 7000);
    ASSERT_FALSE(large.empty());
    file("big.png", large);
    // 512 << 20 bytes is 512 MiB (536,870,912 bytes), which the browser refuses to read.
    test::writeHugePictureFile(home.path() / "Documents" / "huge.jpg", std::uint64_t(512) << 20);
    show();
    const auto browser = open("big.png");
    ASSERT_NE(browser, nullptr);
    // Right after opening, the picture is still being read and nothing is shown.
    EXPECT_TRUE(browser->loadingPhoto());
    EXPECT_EQ(browser->photoView()->image(), nullptr);
    // The browser answers while the picture is read.
    ASSERT_TRUE(browser->simulateNextPhoto());
    EXPECT_EQ(browser->title(), "2 of 2");
    waitForPicture(*browser);
    // The huge file gets no picture, only the message label.
    EXPECT_EQ(browser->photoView()->image(), nullptr);
    EXPECT_FALSE(browser->messageLabel()->hidden());
    EXPECT_EQ(browser->messageLabel()->text(), "This file is too large to be a picture.");

    // Going back hides the message again before the large picture arrives.
    ASSERT_TRUE(browser->simulatePreviousPhoto());
    EXPECT_TRUE(browser->messageLabel()->hidden());
    waitForPicture(*browser);
    const auto shown = browser->photoView()->image();
    ASSERT_NE(shown, nullptr);
    const double scale = ui::Screen::mainScreen().scale();
    // The bounds are multiplied by the screen scale to get the pixel size the view shows. The
    // decoded picture must be no larger than that.
    EXPECT_LE(shown->size().width, browser->photoView()->bounds().width() * scale);
    EXPECT_LE(shown->size().height, browser->photoView()->bounds().height() * scale);
    EXPECT_EQ(shown->size().width, shown->size().height);  // a square stays one
}

TEST_F(Opening, AudioStartsInThePlayerWhoseQueueFollowsTheFolder) {
    // Music holds two songs and a text file; Other/c.mp3 lies outside the folder.
    song("Music/a.mp3");
    song("Music/b.m4a");
    file("Music/notes.txt");
    song("Other/c.mp3");
    show();
    enterFolder("Music");
    tap("b.m4a");
    time.runFor(0.5);
    // Opening the song takes up to 1 unit on a worker; the player is only checked once it is done.
    ASSERT_TRUE(time.runUntil([&] { return !player->openingSong(); }, 1));  // opened on a worker
    EXPECT_EQ(top(), player);
    EXPECT_EQ(player->currFolderPath(), "Music");
    // Two entries: the songs of Music only, without notes.txt or anything from Other.
    EXPECT_EQ(player->mediaFileItemsArray().size(), 2u);
    EXPECT_EQ(player->getCurPlayingFileItem()->name(), "b.m4a");
    EXPECT_EQ(player->currentPlayFilePath(), "Music/b.m4a");
    EXPECT_TRUE(player->playButton()->selected());
    // The queue's address is kept so the second tap can be checked to reuse the same container,
    // not a new one.
    const auto* queue = &player->mediaFileItemsArray();
    navigation->popViewControllerAnimated(false);
    tap("a.mp3");
    time.runFor(0.5);
    ASSERT_TRUE(time.runUntil([&] { return !player->openingSong(); }, 1));
    EXPECT_EQ(&player->mediaFileItemsArray(), queue);  // the queue stayed
    EXPECT_EQ(player->getCurPlayingFileItem()->name(), "a.mp3");
    EXPECT_EQ(player->currentPlayFilePath(), "Music/a.mp3");
}

// The queue of the folder the player plays follows what the screen learns of it: a new listing
// hands over the songs listed, deleted songs leave it, in order and while shuffling.
TEST_F(Opening, ThePlayersQueueFollowsNewListingsAndDeletionsOfItsFolder) {
    // The player is given a queue of three songs from Music before the folder changes.
    for (const char* name : {"Music/a.mp3", "Music/b.mp3", "Music/c.mp3"}) song(name);
    show();
    enterFolder("Music");
    tap("a.mp3");
    time.runFor(0.5);
    navigation->popViewControllerAnimated(false);
    // Sorting makes the checks independent of queue order, which shuffling may change.
    const auto queued = [&] {
        std::vector<std::string> names;
        for (const auto& item : player->mediaFileItemsArray()) names.push_back(item->name());
        std::sort(names.begin(), names.end());
        return names;
    };
    ASSERT_EQ(queued(), (std::vector<std::string>{"a.mp3", "b.mp3", "c.mp3"}));

    // The new song joins the queue only through the screen's new listing after the refresh.
    song("Music/d.mp3");
    files->refreshFileManager();
    settle();
    EXPECT_EQ(queued(), (std::vector<std::string>{"a.mp3", "b.mp3", "c.mp3", "d.mp3"}));

    // In edit mode a tap selects the row instead of opening it.
    files->editBarButtonTapped();
    tap("b.mp3");
    files->deleteSelectedFiles();
    EXPECT_EQ(queued(), (std::vector<std::string>{"a.mp3", "c.mp3", "d.mp3"}));

    // Shuffle on, a deletion still takes the song out of the queue.
    player->setShuffleMode(true);
    tap("c.mp3");
    files->deleteSelectedFiles();
    EXPECT_EQ(queued(), (std::vector<std::string>{"a.mp3", "d.mp3"}));
}

TEST_F(Opening, VideosPlayInTheChosenPlayer) {
    file("clip.mov");
    file("film.mp4");
    show();
    // The bar is marked playing so the tests can see that showing a video pauses it.
    bar->setPlayingState(GlobalMusicPlayer::kPlaying);
    tap("clip.mov");
    time.runFor(0.5);
    // With the default setting the movie player is presented by the tab controller rather than
    // pushed.
    const auto movie = std::dynamic_pointer_cast<platform::media::MoviePlayerViewController>(
        tabs->presentedViewController());
    ASSERT_NE(movie, nullptr);
    EXPECT_TRUE(movie->playing());
    // Both paths are standardized so that differently spelled paths to the same file compare
    // equal.
    EXPECT_EQ(fnd::standardizingPath(movie->contentPath()),
              (home.documents() / "clip.mov").string());
    EXPECT_TRUE(movie->simulateDoneButtonTap());
    time.runFor(0.5);
    EXPECT_EQ(bar->playState(), GlobalMusicPlayer::kPaused);  // the player paused

    bar->setPlayingState(GlobalMusicPlayer::kPlaying);
    // Setting 1 makes the tap post kPlayMovieNotification instead of presenting the player.
    defaults().setIntegerForKey(1, kMoviePlayerKey);
    const auto objects = posted(kPlayMovieNotification, [&] { tap("film.mp4"); });
    ASSERT_EQ(objects.size(), 1u);
    // The posted object is an array: the tapped file item first, then an array of two entries.
    const auto& array = *objects.front().array();
    ASSERT_EQ(array.size(), 2u);
    EXPECT_EQ(array[0].object<FileItem>()->name(), "film.mp4");
    EXPECT_EQ(array[1].array()->size(), 2u);
    EXPECT_EQ(bar->playState(), GlobalMusicPlayer::kPaused);
}

TEST_F(Opening, DocumentsOfEveryOtherTypeOpenInTheDocumentViewer) {
    // A ringtone, an unknown extension and an HTML page all fall through to the document viewer.
    for (const char* name : {"tone.m4r", "odd.xyz", "page.html"}) file(name);
    show();
    for (const char* name : {"tone.m4r", "odd.xyz", "page.html"}) {
        tap(name);
        time.runFor(0.5);
        const auto viewer = topAs<DocViewerViewController>();
        ASSERT_NE(viewer, nullptr) << name;
        EXPECT_EQ(viewer->fileItem()->name(), name);
        navigation->popViewControllerAnimated(false);
    }
}

// Archives and playlists are handled on the Files screen itself: the archive opens a sheet, the
// playlist pushes a screen.
TEST_F(Opening, ArchivesShowTheirSheetAndPlaylistsTheirScreen) {
    file("pack.zip");
    playlist("road.aplst", {});
    show();
    tap("pack.zip");
    // The archive gets an extract sheet titled with its file name instead of a pushed screen.
    ASSERT_NE(files->extractActionSheet(), nullptr);
    EXPECT_EQ(files->extractActionSheet()->title(), "pack.zip");
    tap("road.aplst");
    time.runFor(0.5);
    const auto playlists = topAs<PlaylistItemsViewController>();
    ASSERT_NE(playlists, nullptr);
    // The playlist screen is titled with the file name minus its extension.
    EXPECT_EQ(playlists->title(), "road");
    EXPECT_EQ(playlists->delegate(), files.get());

    // Its "Delete Playlist" removes the file, unless it is the one being played.
    playlists->delegate()->playlistItemsViewControllerPlaylistDeleted(
        *playlists, playlists->playlistFileItem());
    // The pop back to the Files screen is given a second before the checks.
    time.runFor(1);
    EXPECT_EQ(top(), files);
    EXPECT_FALSE(exists("road.aplst"));
}

// The file is read on a worker: the tap returns before the viewer (or the password question)
// comes, and a file that is no PDF opens nothing.
TEST_F(Opening, PDFFilesOpenWithTheirPasswordOnly) {
    using Viewer = platform::services::PDFViewController;
    // A plain file, one under AES with 256 bits, one under RC4 with 128 bits, and a file with only
    // a header and an end marker.
    pdf("open.pdf");
    pdf("aes.pdf", 256);
    pdf("rc4.pdf", 128);
    file("broken.pdf", "%PDF-1.4\n%%EOF\n");
    show();
    const auto waitFor = [&](const std::function<bool()>& shown) {
        // Each wait allows 10 units of simulated time.
        return time.runUntil(shown, 10);
    };
    tap("open.pdf");
    // Right after the tap the Files screen is still on top, since the file is read on a worker.
    EXPECT_EQ(top(), files);
    ASSERT_TRUE(waitFor([&] { return topAs<Viewer>() != nullptr; }));
    const auto viewer = topAs<Viewer>();
    EXPECT_TRUE(navigation->navigationBarHidden());
    ASSERT_TRUE(waitFor([&] { return !viewer->isReadingPage(); }));
    EXPECT_EQ(viewer->shownLines(), std::vector<std::string>{"Hello from open.pdf"});
    viewer->simulateDoneButtonTap();
    time.runFor(0.5);
    EXPECT_EQ(top(), files);

    // Only an alert titled "Password Required" counts as the password question.
    const auto passwordAlert = [&] {
        const auto alert = ui::AlertView::visibleAlert();
        return alert && alert->title() == "Password Required" ? alert : nullptr;
    };
    for (const char* name : {"aes.pdf", "rc4.pdf"}) {
        // An empty and a wrong password each give the same error and leave the Files screen on
        // top.
        for (const char* wrong : {"", "nope"}) {
            tap(name);
            // The question is not up yet right after the tap, since it also comes through the
            // worker.
            EXPECT_EQ(passwordAlert(), nullptr);
            ASSERT_TRUE(waitFor([&] { return passwordAlert() != nullptr; })) << name;
            const auto alert = passwordAlert();
            EXPECT_EQ(alert->alertViewStyle(), ui::AlertViewStyle::SecureTextInput);
            alert->textFieldAtIndex(0)->setText(wrong);
            alert->simulateButtonTap(alert->indexOfButtonWithTitle("Ok"));
            ASSERT_TRUE(waitFor([&] { return !alertMessages().empty(); }));
            EXPECT_EQ(alertMessages(),
                      std::vector<std::string>{
                          "Error: The document could not be opened with that password."})
                << name << " " << wrong;
            test::closeAllAlertsAndSheets();
            EXPECT_EQ(top(), files);
        }
        // Tapping the file again asks anew; the right password then opens the viewer with the page
        // text.
        tap(name);
        ASSERT_TRUE(waitFor([&] { return passwordAlert() != nullptr; })) << name;
        const auto alert = passwordAlert();
        alert->textFieldAtIndex(0)->setText("secret");
        alert->simulateButtonTap(alert->indexOfButtonWithTitle("Ok"));
        ASSERT_TRUE(waitFor([&] { return topAs<Viewer>() != nullptr; })) << name;
        ASSERT_TRUE(waitFor([&] { return !topAs<Viewer>()->isReadingPage(); }));
        EXPECT_EQ(topAs<Viewer>()->shownLines(),
                  std::vector<std::string>{std::string("Hello from ") + name});
        navigation->popViewControllerAnimated(false);
    }

    // Time stands still while the worker reads; then nothing comes.
    tap("broken.pdf");
    // The broken file is checked only for the absence of a new screen or alert within the 10-unit
    // wait.
    EXPECT_FALSE(waitFor([&] { return top() != files || !alertMessages().empty(); }));
}

// While the worker reads, the screen says the file is opening; the notice goes when the viewer,
// the password question or nothing at all comes.
TEST_F(Opening, APDFSaysItIsOpeningUntilItsReadingEnds) {
    using Viewer = platform::services::PDFViewController;
    pdf("open.pdf");
    pdf("aes.pdf", 256);
    file("broken.pdf", "%PDF-1.4\n%%EOF\n");
    show();
    // Looks through the window's subviews and decides on the first activity indicator found. That
    // indicator must be visible, have a spinner and read "Opening...".
    const auto saysOpening = [&] {
        for (const auto& view : window->subviews())
            if (const auto notice = std::dynamic_pointer_cast<VLActivityIndicator>(view))
                return notice->alpha() > 0 && notice->spinner() && notice->subMessageLabel() &&
                       notice->subMessageLabel()->text() == "Opening...";
        return false;
    };
    const auto waitFor = [&](const std::function<bool()>& shown) {
        return time.runUntil(shown, 10);
    };
    EXPECT_FALSE(saysOpening());
    tap("open.pdf");
    EXPECT_TRUE(saysOpening());  // the worker's answer can only come through the main loop
    ASSERT_TRUE(waitFor([&] { return topAs<Viewer>() != nullptr; }));
    EXPECT_FALSE(saysOpening());
    navigation->popViewControllerAnimated(false);

    tap("aes.pdf");
    EXPECT_TRUE(saysOpening());
    ASSERT_TRUE(waitFor([&] { return ui::AlertView::visibleAlert() != nullptr; }));
    EXPECT_FALSE(saysOpening());
    const auto alert = ui::AlertView::visibleAlert();
    alert->textFieldAtIndex(0)->setText("secret");
    alert->simulateButtonTap(alert->indexOfButtonWithTitle("Ok"));
    // Accepting the password starts another read, so the notice comes back until the viewer
    // arrives.
    EXPECT_TRUE(saysOpening());
    ASSERT_TRUE(waitFor([&] { return topAs<Viewer>() != nullptr; }));
    EXPECT_FALSE(saysOpening());
    navigation->popViewControllerAnimated(false);

    tap("broken.pdf");
    EXPECT_TRUE(saysOpening());
    // The notice also goes when the read yields nothing and the screen stays as it was.
    EXPECT_TRUE(waitFor([&] { return !saysOpening(); }));
    EXPECT_EQ(top(), files);
}

// ---- Handed over -----------------------------------------------------------------------------

TEST_F(Opening, AHandedOverArchiveMovesToDocumentsUnderAFreeName) {
    // With a folder named Music in Documents, the handed-over Music.zip lands as "Music (1).zip".
    folder("Music");
    home.writeFile("Documents/Inbox/Music.zip", "PK");
    show();
    files->executeFileAtURL(
        fnd::URL::fileURLWithPath((home.documents() / "Inbox/Music.zip").string()));
    // The Inbox file is checked only after settle() has run.
    settle();
    EXPECT_TRUE(exists("Music (1).zip"));
    EXPECT_FALSE(exists("Inbox/Music.zip"));
    // The screen stays at the top of Files, where the archive landed, and offers its extract
    // sheet.
    EXPECT_EQ(files->title(), "Files");
    ASSERT_NE(files->extractActionSheet(), nullptr);
    EXPECT_EQ(files->extractActionSheet()->title(), "Music (1).zip");
}

TEST_F(Opening, AHandedOverFileIsOpenedInTheInboxUnderItsDecodedName) {
    // The name has a space and a non-ASCII letter, so the URL below carries them percent-encoded:
    // %20 for the space and %C3%A9 for é in UTF-8.
    home.writeFile("Documents/Inbox/My notes é.txt", "text");
    home.writeFile("Documents/Inbox/clip.mov", "movie");
    show();
    files->executeFileAtURL(*fnd::URL::fromString(
        "file://" + (home.documents() / "Inbox").string() + "/My%20notes%20%C3%A9.txt"));
    settle();
    // Unlike the archive, the file is opened in place: the screen moves into Inbox and pushes the
    // viewer.
    EXPECT_EQ(files->title(), "Inbox");
    ASSERT_NE(topAs<DocViewerViewController>(), nullptr);
    EXPECT_EQ(topAs<DocViewerViewController>()->fileItem()->name(), "My notes é.txt");
    navigation->popViewControllerAnimated(false);

    // Handing over a movie posts kCloseMovieNotification exactly once.
    const auto closed = posted(kCloseMovieNotification, [&] {
        files->executeFileAtURL(
            fnd::URL::fileURLWithPath((home.documents() / "Inbox/clip.mov").string()));
    });
    EXPECT_EQ(closed.size(), 1u);
}

TEST_F(Opening, OnlyFilesInTheInboxAreTakenIn) {
    home.writeFile("Library/Settings/secret.zip", "PK");
    file("Music/a.zip");
    show();
    // Three refused paths: one outside Documents, one in Documents but not in Inbox, and one that
    // names Inbox but leads out of it through "..".
    for (const std::string& path :
         {(home.settings() / "secret.zip").string(), (home.documents() / "Music/a.zip").string(),
          (home.documents() / "Inbox/../Music/a.zip").string()})
        files->executeFileAtURL(fnd::URL::fileURLWithPath(path));
    settle();
    EXPECT_TRUE(std::filesystem::exists(home.settings() / "secret.zip"));
    EXPECT_TRUE(exists("Music/a.zip"));
    // Only the Music folder is listed, so nothing was moved into Documents.
    EXPECT_EQ(rows(), std::vector<std::string>{"Music"});
}

// ---- Playlists -------------------------------------------------------------------------------

TEST_F(Opening, PlaylistsPlayFromTheirEntries) {
    song("a.mp3");
    song("b.mp3");
    playlist("mix.aplst", {"a.mp3", "b.mp3"});
    playlist("empty.vplst", {});
    playlist("films.vplst", {"x.mov", "../../etc/passwd", "Sub/y.mp4"});
    show();
    // Index -1 starts the audio playlist shuffled and playing in the pushed player.
    files->loadPlaylistWithIndex(row("mix.aplst"), -1);
    time.runFor(0.5);
    EXPECT_TRUE(player->shuffleMode());
    EXPECT_TRUE(player->playButton()->selected());  // playing
    EXPECT_EQ(player->playlistFileItem()->name(), "mix.aplst");
    EXPECT_EQ(top(), player);
    navigation->popViewControllerAnimated(false);

    // The empty video playlist still stores setting 1 for the movie player before reporting that
    // it has no items.
    files->loadPlaylistWithIndex(row("empty.vplst"), 0);
    EXPECT_EQ(defaults().integerForKey(kMoviePlayerKey), 1);
    EXPECT_EQ(alertMessages(),
              std::vector<std::string>{"Info: The playlist doesn't contain any items."});
    // With entries, the video playlist posts a single kPlayMovieNotification.
    const auto movies = posted(kPlayMovieNotification,
                               [&] { files->loadPlaylistWithIndex(row("films.vplst"), 1); });
    ASSERT_EQ(movies.size(), 1u);
    const auto& array = *movies.front().array();
    ASSERT_EQ(array.size(), 3u);
    // The first element is the item that starts playing, then the entries' array, then the
    // playlist's own item.
    EXPECT_EQ(array[0].object<FileItem>()->getFilePath(), "Sub/y.mp4");
    EXPECT_EQ(array[1].array()->size(), 2u);  // the entry outside Documents is left out
    EXPECT_EQ(array[2].object<FileItem>()->name(), "films.vplst");
}

// ---- Search ----------------------------------------------------------------------------------

TEST_F(Opening, SearchShowsSearchingThenWhatWasFound) {
    // "MP3" must match song.mp3 and the nested "Song two.MP3" regardless of case, and not
    // notes.txt.
    file("song.mp3");
    file("Music/Rock/Song two.MP3");
    file("notes.txt");
    show();
    type("MP3");
    // The header says "Searching..." before the walk ends.
    EXPECT_EQ(header(), "Searching...");
    waitForSearch();
    EXPECT_EQ(header(), "Found 2 items");
    EXPECT_EQ(results().size(), 2u);
    // The results table gives search cells, here the one at index path {0, 1}.
    const auto cell = std::dynamic_pointer_cast<FilesSearchTableViewCell>(
        files->searchDisplayController()->searchResultsTableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_NE(cell, nullptr);

    type("notes");
    waitForSearch();
    // One match gives the singular "item".
    EXPECT_EQ(header(), "Found 1 item");
    type("nothing like it");
    waitForSearch();
    // No match leaves the header empty.
    EXPECT_EQ(header(), "");
    const auto& bar = files->searchDisplayController()->searchBar();
    while (!bar->text().empty()) bar->simulateBackspace();
    EXPECT_EQ(header(), "Searching...");
    EXPECT_FALSE(files->searchActivityIndicatorView()->isAnimating());
}

TEST_F(Opening, TheCurrentFolderScopeLimitsTheSearchOnAPhone) {
    file("top.mp3");
    file("Music/inner.mp3");
    show();
    enterFolder("Music");
    const auto& bar = files->searchDisplayController()->searchBar();
    bar->simulateTapInField();
    // Scope 1 limits the search to the folder shown, Music; scope 0 widens it to all of Documents.
    bar->simulateScopeButtonTap(1);
    type("mp3");
    waitForSearch();
    EXPECT_EQ(results(), std::vector<std::string>{"inner.mp3"});
    bar->simulateScopeButtonTap(0);
    // Changing the scope runs the search again.
    waitForSearch();
    EXPECT_EQ(results().size(), 2u);
}

TEST_F(Opening, ANewSearchCancelsTheOlderOne) {
    // 300 files f0.txt to f299.txt, so that a walk takes a while.
    for (int i = 0; i < 300; ++i) file("Deep/f" + std::to_string(i) + ".txt");
    show();
    type("f1");
    type("f2");
    waitForSearch();
    // None of the results of "f1" may survive; every name must contain "f2".
    for (const auto& name : results()) EXPECT_NE(name.find("f2"), std::string::npos) << name;
    // "f2" matches f2, f20 to f29 and f200 to f299: 1 + 10 + 100 = 111.
    EXPECT_EQ(results().size(), 111u);
}

TEST_F(Opening, AnOlderSearchThatEndsLateLeavesTheNewerResults) {
    file("song.mp3");
    file("Music/Rock/Song two.MP3");
    show();
    // "M" starts a search that matches both files, as "MP3" does later.
    type("M");
    // Its walk ends and its results wait for the main thread, which a newer text reaches first.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Adds "P3" to the field, making the text "MP3".
    files->searchDisplayController()->searchBar()->simulateTyping("P3");
    waitForSearch();
    // Exactly the newer search's results remain, in this order.
    EXPECT_EQ(results(), (std::vector<std::string>{"song.mp3", "Song two.MP3"}));
}

TEST_F(Opening, AChosenResultIsRevealedHalfASecondLater) {
    file("Music/Rock/song.mp3");
    show();
    type("song");
    waitForSearch();
    const auto& table = files->searchDisplayController()->searchResultsTableView();
    // Choosing a result closes the search at once.
    ASSERT_TRUE(table->simulateTapOnRowAtIndexPath({0, 0}));
    EXPECT_FALSE(files->searchDisplayController()->active());
    // Nothing is revealed at 0.4 s; at 0.5 s the screen moves into the result's folder.
    time.runFor(0.4);
    EXPECT_EQ(files->title(), "Files");
    time.runFor(0.1);
    // After that, settle lets the folder's listing load.
    settle(0.5);
    EXPECT_EQ(files->title(), "Rock");
    EXPECT_EQ(rows(), std::vector<std::string>{"song.mp3"});
}

// ---- Sound recordings ------------------------------------------------------------------------

TEST_F(Opening, ARecordingLandsInTheFolderShownUnderAFreeName) {
    // Every rate gets a 440 Hz test tone, so recording has sound without a microphone.
    platform::media::PCMSource::setDefaultFactory(
        [](int rate) { return std::make_unique<platform::media::TestToneSource>(rate, 440); });
    // An existing Memo.caf forces the new recording to take another name.
    file("Music/Memo.caf", "an older recording");
    show();
    enterFolder("Music");
    files->addToButtonTapped();
    // The add sheet's second button leads to the title question.
    ui::ActionSheet::visibleSheet()->simulateButtonTap(1);
    auto alert = ui::AlertView::visibleAlert();
    ASSERT_EQ(alert->title(), "File Title");
    alert->textFieldAtIndex(0)->setText("Memo");
    alert->simulateButtonTap(alert->indexOfButtonWithTitle("Ok"));
    std::shared_ptr<platform::media::VoiceRecordingOverlay> overlay;
    for (const auto& view : files->view()->subviews())
        if (auto found = std::dynamic_pointer_cast<platform::media::VoiceRecordingOverlay>(view))
            overlay = found;
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->titleLabel()->text(), "Speak Now");
    // Two seconds of recording show as "00:00:02" in the overlay.
    time.runFor(2);
    EXPECT_EQ(overlay->timeLabel()->text(), "00:00:02");
    ASSERT_TRUE(overlay->doneButton()->simulateTap());
    settle();
    // Done takes the overlay off the screen.
    EXPECT_EQ(overlay->superview(), nullptr);
    // The older recording keeps its bytes; the new one goes to "Memo (1).caf" and appears as a
    // row.
    EXPECT_EQ(home.readFile(home.documents() / "Music/Memo.caf"), "an older recording");
    ASSERT_TRUE(exists("Music/Memo (1).caf"));
    EXPECT_NE(row("Memo (1).caf"), nullptr);
    EXPECT_EQ(row("Memo (1).caf")->type(), 19);
}

}  // namespace
}  // namespace corvanella
