// The browser screen and the files pages offer: the prompt, its choices, the add-download dialog
// handing files to the real download engine on loopback, saving the page shown; and the store
// links that never load inside a page.

#include <gtest/gtest.h>

#include <filesystem>

#include "browser/BrowserViewController.h"
#include "core/filestore/FileItem.h"
#include "core/names/SettingsKeys.h"
#include "core/util/UtilitiesManager.h"
#include "downloads/DownloadItem.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Path.h"
#include "platform/media/WebPageMovies.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/webkit/Base64.h"
#include "tests/browser/BrowserScreenKit.h"
#include "tests/support/HttpTestServer.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;
namespace web = platform::web;
using Strings = std::vector<std::string>;
using test::HttpReply;

// Shows the browser screen and finishes loading the server's root page in the front tab, so each
// test starts with one loaded page it can follow links from.
class FileCatching : public test::BrowserScreenTest {
  protected:
    FileCatching() {
        show();
        browser->viewStringMode1(server.url("/"));
        finishLoad(front(), server.url("/"));
    }

    static std::shared_ptr<ui::ActionSheet> sheet() { return ui::ActionSheet::visibleSheet(); }
    // Collects the button titles in order, so a test can compare the whole list at once.
    static Strings sheetButtons() {
        Strings titles;
        for (long i = 0; i < sheet()->numberOfButtons(); ++i)
            titles.push_back(sheet()->buttonTitleAtIndex(i));
        return titles;
    }
    // Fails the test when no sheet is shown or the title is not one of its buttons, which gives an
    // index below 0, instead of tapping a wrong index.
    static void tapSheet(const std::string& title) {
        ASSERT_TRUE(sheet());
        const long index = sheet()->indexOfButtonWithTitle(title);
        ASSERT_GE(index, 0) << title;
        sheet()->simulateButtonTap(index);
    }
    // The add-download dialog is presented as the first controller of a navigation controller.
    // This returns null when nothing is presented, when the presented controller is of another
    // kind, or when its first controller is not the dialog.
    std::shared_ptr<AddDViewController> dialog() const {
        const auto navigation =
            std::dynamic_pointer_cast<ui::NavigationController>(root->presentedViewController());
        if (!navigation || navigation->viewControllers().empty()) return nullptr;
        return std::dynamic_pointer_cast<AddDViewController>(navigation->viewControllers().front());
    }
    static const std::vector<std::shared_ptr<DownloadItem>>& downloads() {
        // The shared download manager's list, the same one the browser adds to.
        return DownloadsManager::sharedManager().downloadItemsArray();
    }
    // Advances virtual time until done returns true, giving up after 30, and returns whether done
    // became true.
    bool waitFor(const std::function<bool()>& done) { return time.runUntil(done, 30); }
    bool allDownloadsEnded() {
        // Every item must have reached Completed or Failed; an empty list counts as ended.
        return waitFor([] {
            for (const auto& item : downloads()) {
                const auto status = item->downloadStatus();
                if (status != DownloadStatus::Completed && status != DownloadStatus::Failed)
                    return false;
            }
            return true;
        });
    }
    std::string documentsFile(const std::string& name) const {
        // Finished downloads are written to the temporary home's Documents folder, so tests read
        // their results from there.
        return test::TempHome::readFile(home.documents() / name);
    }
    // A dialog as the add-download dialog hands its item over.
    std::shared_ptr<DownloadItem> itemFromDialog(AddDViewController& from, const std::string& url) {
        auto item = std::make_shared<DownloadItem>();
        item->setUrlString(url);
        item->fileItem()->setName(fnd::lastPathComponent(url));
        // An empty folder path means Documents itself. The browser then weighs the dialog's name
        // row and naming flag against this name from the address.
        item->fileItem()->setFolderPath("");
        browser->addDViewControllerWithDownloadItem(from, item);
        return item;
    }

    // A loopback server; routes added by a test serve the bytes the downloads fetch.
    test::HttpTestServer server;
};

TEST_F(FileCatching, AFileInTheFrontTabIsOfferedUnderItsAddress) {
    // 43 characters are shown whole, 44 and more in the middle.
    const std::string whole =
        server.url("/") + std::string(43 - server.url("/").size() - 4, 'a') + ".zip";
    const std::string longer =
        server.url("/") + std::string(44 - server.url("/").size() - 4, 'b') + ".zip";
    // The padding leaves room for ".zip" and the root address, so whole is exactly 43 characters
    // and longer is 44.
    ASSERT_EQ(whole.size(), 43u);
    followLinkToFile(front(), whole);
    ASSERT_TRUE(sheet());
    EXPECT_EQ(sheet()->title(), whole);
    EXPECT_EQ(sheetButtons(), (Strings{"Open", "Copy", "Download", "Download As", "Cancel"}));
    // Cancel is the last of the five buttons, at index 4, and the sheet points at the tab bar.
    EXPECT_EQ(sheet()->cancelButtonIndex(), 4);
    EXPECT_EQ(sheet()->origin()->kind, ui::ActionSheet::Origin::Kind::TabBar);

    followLinkToFile(front(), longer);
    // A second file caught in the same tab replaces the shown sheet rather than stacking a new
    // one.
    ASSERT_EQ(ui::ActionSheet::shownSheets().size(), 1u);  // the earlier one went away
    // The long title keeps the first 20 characters, "..." and everything from index 24. For the
    // 44-character address that is 20 + 3 + 20 = 43 characters.
    EXPECT_EQ(sheet()->title(), longer.substr(0, 20) + "..." + longer.substr(24));
    // Cancel clears the caught address and sets checkForDict back to true, so the tab catches
    // files again.
    tapSheet("Cancel");
    EXPECT_EQ(front().tempURLString(), "");
    EXPECT_TRUE(front().checkForDict());
}

TEST_F(FileCatching, ABackgroundTabAsksWhenItComesToTheFront) {
    // The new tab is added at the end and brought to the front, which leaves tab 0 behind it.
    browser->browserTabsController()->makeNewTabAddTabTotheEnd(server.url("/b"), true);
    auto& behind = pageView(0);
    followLinkToFile(behind, server.url("/f.zip"));
    EXPECT_FALSE(sheet());
    // A file caught in a tab behind shows no sheet; only that tab's item blinks, and the sheet
    // waits until the tab is selected.
    EXPECT_TRUE(behind.browserTabItem()->blinking());
    browser->browserTabsController()->selectBrowserTabItemAtIndex(0);
    ASSERT_TRUE(sheet());
    EXPECT_EQ(sheet()->title(), server.url("/f.zip"));
}

TEST_F(FileCatching, OpenLoadsTheFileInTheSameTabWithoutCatchingItAgain) {
    followLinkToFile(front(), server.url("/f.zip"));
    tapSheet("Open");
    EXPECT_EQ(engineOf(front()).loads.back(), server.url("/f.zip"));
    EXPECT_EQ(front().tempURLString(), "");
    // Open loads the file with checkForDict off, so the engine's response for that file is let
    // through (respond returns true) and raises no sheet.
    EXPECT_FALSE(front().checkForDict());
    EXPECT_EQ(engineOf(front()).respond(server.url("/f.zip"), "application/zip"), true);
    EXPECT_FALSE(sheet());
}

TEST_F(FileCatching, AnOpenedFileIsNotCaughtAgainWhenATapOnTheAddressBarStopsItsLoad) {
    const auto file = server.url("/f.pdf");
    followLinkToFile(front(), file);
    tapSheet("Open");
    auto& engine = engineOf(front());
    EXPECT_EQ(engine.navigate(file, platform::web::NavigationType::Other), true);
    // The finger lands on the address bar while the engine still decides on the response.
    browser->navigationBarItem()->addressTextField()->becomeFirstResponder();
    // Focusing the address bar sets checkForDict back to true while the opened file's response is
    // still pending.
    EXPECT_TRUE(front().checkForDict());
    // The pending response is not loaded, yet it is not caught as a new file either: no sheet
    // appears and no address is kept.
    EXPECT_EQ(engine.respond(file, "application/pdf"), false);
    EXPECT_FALSE(sheet());
    EXPECT_EQ(front().tempURLString(), "");
    // The next load of the tab is decided as ever.
    browser->navigationBarItem()->addressTextField()->resignFirstResponder();
    // Once the bar lets go of focus, a link click to the same file is caught again as usual.
    EXPECT_EQ(engine.navigate(file, platform::web::NavigationType::LinkClicked), true);
    EXPECT_EQ(engine.respond(file, "application/pdf"), false);
    EXPECT_TRUE(sheet());
}

TEST_F(FileCatching, CopyPutsTheAddressOnThePasteboard) {
    followLinkToFile(front(), server.url("/f.zip"));
    tapSheet("Copy");
    EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), server.url("/f.zip"));
}

// The route makes the server answer with these bytes, so the download engine fetches them over
// loopback.
TEST_F(FileCatching, TheDownloadEntryHandsTheFileToTheDownloadEngine) {
    server.route("/files/report.zip", HttpReply::bytes("PK zipped bytes", "application/zip"));
    followLinkToFile(front(), server.url("/files/report.zip"));
    tapSheet("Download");
    const auto shown = dialog();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->tempNameString(), server.url("/files/report.zip"));
    // Download shows the dialog with the address as its temporary name and the name row off, and
    // the caught address is cleared at once.
    EXPECT_FALSE(shown->namingEnabledFlag());
    EXPECT_EQ(front().tempURLString(), "");
    shown->doneButtonTapped();
    EXPECT_FALSE(root->presentedViewController());  // a phone's dialog goes by itself
    ASSERT_EQ(downloads().size(), 1u);
    EXPECT_EQ(downloads()[0]->urlString(), server.url("/files/report.zip"));
    ASSERT_TRUE(allDownloadsEnded());
    EXPECT_EQ(downloads()[0]->downloadStatus(), DownloadStatus::Completed);
    // With no typed name, the file is saved under the last component of the address.
    EXPECT_EQ(documentsFile("report.zip"), "PK zipped bytes");
}

TEST_F(FileCatching, DownloadAsOffersTheNameRowAndATypedNameWins) {
    server.route("/f.zip", HttpReply::bytes("zip", "application/zip"));
    followLinkToFile(front(), server.url("/f.zip"));
    tapSheet("Download As");
    const auto shown = dialog();
    ASSERT_TRUE(shown);
    // Download As turns the name row on and starts it empty.
    EXPECT_TRUE(shown->namingEnabledFlag());
    EXPECT_EQ(shown->nameString(), "");
    shown->setNameString("Quarterly");
    const auto item = itemFromDialog(*shown, server.url("/f.zip"));
    // A typed name sets canNotOverRideFileNameFlag, so the name the server sends cannot replace
    // it.
    EXPECT_TRUE(item->canNotOverRideFileNameFlag());
    EXPECT_EQ(item->fileItem()->name(), "Quarterly");
    ASSERT_TRUE(allDownloadsEnded());
    // The name stored is "Quarterly" and the written file adds ".zip" after it.
    EXPECT_EQ(documentsFile("Quarterly.zip"), "zip");
}

// Names reach the download engine as one component that stays in its folder.
TEST_F(FileCatching, NamesTypedOrTakenFromTheAddressBecomeOneSafeComponent) {
    struct Case {
        const char* typed;  // nullptr: the name comes from the address
        const char* path;
        const char* handed;
        bool typedWins;
    };
    // A typed path is cut down to its last component. An empty row falls back to the address.
    // Escaped slashes decode before the last component is taken, so "..%2F..%2Fsecret.zip" gives
    // "secret.zip". A last component that decodes to ".." gives an empty name. %20 becomes a
    // space.
    const Case cases[] = {
        {"../../outside.zip", "/a.zip", "outside.zip", true},
        {"", "/b.zip", "b.zip", false},  // an empty name row counts as no typed name
        {nullptr, "/d/..%2F..%2Fsecret.zip", "secret.zip", false},
        {nullptr, "/d/%2E%2E", "", false},
        {nullptr, "/d/report%20one.zip", "report one.zip", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        server.route(c.path, HttpReply::bytes("x", "application/zip"));
        // Each case uses a fresh dialog. A null typed name means the name row is off.
        AddDViewController from;
        from.setNamingEnabledFlag(c.typed != nullptr);
        from.setNameString(c.typed ? c.typed : "");
        const auto item = itemFromDialog(from, server.url(c.path));
        EXPECT_EQ(item->fileItem()->name(), c.handed);
        EXPECT_EQ(item->canNotOverRideFileNameFlag(), c.typedWins);
    }
    ASSERT_TRUE(allDownloadsEnded());
    // Whatever was written lies in Documents itself.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
        // Every .zip anywhere under the temporary home must lie directly in Documents, not above
        // it and not in a subfolder.
        if (!entry.is_regular_file() || entry.path().extension() != ".zip") continue;
        EXPECT_EQ(entry.path().parent_path(), home.documents()) << entry.path();
    }
    EXPECT_EQ(documentsFile("outside.zip"), "x");
}

TEST_F(FileCatching, AnImageInADataAddressIsSavedAtOnce) {
    const auto png = fnd::Bundle::mainBundle().pathForResource("mp3_icon", "png");
    ASSERT_TRUE(png);
    const std::string bytes = test::TempHome::readFile(*png);
    // A data address holding a bundled PNG in base64, so the download needs no server at all.
    const std::string address =
        "data:image/png;base64," +
        web::base64Encode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    front().setTempURLString(address);
    browser->actionSheetActionForButtonTitleHtmlElementDict("Download", fnd::Value());
    const auto shown = dialog();
    ASSERT_TRUE(shown);
    // The dialog shows kDataEncodedImage instead of the long data address.
    EXPECT_EQ(shown->tempNameString(), AddDViewController::kDataEncodedImage);
    shown->doneButtonTapped();
    ASSERT_EQ(downloads().size(), 1u);
    // The item is Completed right after Done, with no waiting.
    EXPECT_EQ(downloads()[0]->downloadStatus(), DownloadStatus::Completed);
    // The image is saved as image.jpeg, and the test checks the file's first three bytes.
    EXPECT_EQ(documentsFile("image.jpeg").substr(0, 3), "\xFF\xD8\xFF");
}

TEST_F(FileCatching, ANewerCatchDuringTheDialogIsLetGoWhenTheDialogEnds) {
    followLinkToFile(front(), server.url("/f.zip"));
    tapSheet("Download");
    const auto shown = dialog();
    ASSERT_TRUE(shown);
    // A newer file is caught in the front tab while the dialog is still open.
    front().setTempURLString(server.url("/newer.zip"));
    const int stops = engineOf(front()).stopCount;
    shown->cancelButtonTapped();
    EXPECT_EQ(front().tempURLString(), "");
    EXPECT_TRUE(front().checkForDict());
    // Ending the dialog clears that newer address, lets the tab catch again and stops the engine
    // once more. Nothing is queued for download.
    EXPECT_GT(engineOf(front()).stopCount, stops);
    EXPECT_TRUE(downloads().empty());
}

TEST_F(FileCatching, SaveCurrentPageStoresItsArchiveOrDownloadsTheAddress) {
    server.route("/page.html", HttpReply::bytes("<p>page</p>", "text/html"));
    browser->viewStringMode1(server.url("/page.html"));
    finishLoad(front(), server.url("/page.html"));
    // Lets the loaded page settle before saving it.
    time.runFor(1);
    engineOf(front()).archive = fnd::Value::Data{'a', 'r', 'c'};
    browser->actionSheetActionForButtonTitleHtmlElementDict("Save Current Page", fnd::Value());
    // With an archive available, the page is stored as "<last component>.webarchive" in Documents.
    EXPECT_EQ(documentsFile("page.html.webarchive"), "arc");

    engineOf(front()).archive.reset();
    browser->actionSheetActionForButtonTitleHtmlElementDict("Save Current Page", fnd::Value());
    // The archive save also counts as a download item, so with no archive the address is
    // downloaded as the second item.
    ASSERT_EQ(downloads().size(), 2u);
    EXPECT_EQ(downloads()[1]->urlString(), server.url("/page.html"));
    ASSERT_TRUE(allDownloadsEnded());
    EXPECT_EQ(documentsFile("page.html"), "<p>page</p>");
}

TEST_F(FileCatching, OpenInNewTabLeavesTheFrontPagesCatchingAlone) {
    auto& first = front();
    first.setTempURLString(server.url("/next.html"));
    browser->actionSheetActionForButtonTitleHtmlElementDict("Open in New Tab", fnd::Value());
    EXPECT_EQ(addresses(), (Strings{server.url("/"), server.url("/next.html")}));
    EXPECT_EQ(browser->frontWebView(), &pageView(1));
    // Opening the caught address in a new tab clears it from the first page and leaves that page
    // catching. After going back to tab 0, a file link there shows a sheet again.
    EXPECT_TRUE(first.checkForDict());
    EXPECT_EQ(first.tempURLString(), "");
    browser->browserTabsController()->selectBrowserTabItemAtIndex(0);
    followLinkToFile(first, server.url("/f.zip"));
    EXPECT_TRUE(sheet());
}

// --- Store links ---

class StoreLinks : public test::BrowserScreenTest {
  protected:
    StoreLinks() {
        show();
        browser->viewStringMode1("http://site.test/");
        finishLoad(front(), "http://site.test/");
    }
    static const std::vector<std::string>& openedOutside() {
        // Addresses handed to the platform to open outside the browser, in the order they were
        // handed over.
        return ui::Application::sharedApplication().openedURLs();
    }
    // A store address with the browser's own marker appended.
    const std::string marked = std::string("https://store.corvanella.example/app/id1?x=1") +
                               BrowserViewController::kStoreLinkMarker;
};

TEST_F(StoreLinks, TheProgramsOwnMarkedLinkLeavesTheBrowserEvenWhenStoreLinksAreOff) {
    // Both kDisableAppstoreKey and flag2 silence store links, and the tab-only choice sets flag2.
    // The browser's own marked link goes out anyway.
    defaults().setBoolForKey(true, kDisableAppstoreKey);
    front().setFlag2(true);
    const auto before = openedOutside().size();
    browser->viewStringMode1(marked);
    // The engine does not load the link; it is handed out after a delay. Nothing has left at 0.09,
    // but it has by 0.11.
    EXPECT_EQ(engineOf(front()).navigate(marked, web::NavigationType::Other), false);
    time.runFor(0.09);
    EXPECT_EQ(openedOutside().size(), before);
    time.runFor(0.02);
    ASSERT_EQ(openedOutside().size(), before + 1);
    EXPECT_EQ(openedOutside().back(), marked);
}

TEST_F(StoreLinks, APagesOwnLinkWithTheMarkerIsAskedAboutLikeAnyStoreLink) {
    const auto before = openedOutside().size();
    for (const auto type : {web::NavigationType::LinkClicked, web::NavigationType::Other}) {
        // When the page itself goes to the marked link, by a click or otherwise, the marker counts
        // for nothing and the usual alert asks first.
        EXPECT_EQ(engineOf(front()).navigate(marked, type), false);
        const auto alert = ui::AlertView::visibleAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "Info");
        EXPECT_EQ(alert->message(), "This webpage wants to open a link in Appstore?\n" + marked);
        alert->simulateButtonTap(alert->indexOfButtonWithTitle("Don't"));
    }
    time.runFor(1);
    // "Don't" opens nothing, even after a full second has passed.
    EXPECT_EQ(openedOutside().size(), before);
}

TEST_F(StoreLinks, TheAlertsChoicesAllowOrSilenceStoreLinks) {
    const std::string link = "http://media.corvanella.example/song";
    browser->browserTabsController()->makeNewTabAddTabTotheEnd("http://other.test/", true);
    auto& second = front();
    const auto answer = [&](BrowserWebView& page, const std::string& choice) {
        EXPECT_EQ(engineOf(page).navigate(link), false);
        const auto alert = ui::AlertView::visibleAlert();
        ASSERT_TRUE(alert);
        alert->simulateButtonTap(alert->indexOfButtonWithTitle(choice));
    };
    const auto before = openedOutside().size();
    // The second tab is at the front; "Allow" hands the link out within 0.2.
    answer(second, "Allow");
    time.runFor(0.2);
    ASSERT_EQ(openedOutside().size(), before + 1);
    EXPECT_EQ(openedOutside().back(), link);

    answer(second, "Disable this alert for this tab only");
    // The tab-only choice sets flag2 on this tab alone: its next store link is refused silently,
    // while the first tab still asks.
    EXPECT_TRUE(second.flag2());
    EXPECT_EQ(engineOf(second).navigate(link), false);
    EXPECT_FALSE(ui::AlertView::visibleAlert());
    EXPECT_FALSE(pageView(0).flag2());

    answer(pageView(0), "Disable this alert permanently");
    // The permanent choice stores kDisableAppstoreKey and, within 0.01, sets flag2 on the first
    // tab too. After that no alert is raised and nothing more is opened.
    EXPECT_TRUE(defaults().boolForKey(kDisableAppstoreKey));
    time.runFor(0.01);
    EXPECT_TRUE(pageView(0).flag2());
    EXPECT_EQ(engineOf(pageView(0)).navigate(link), false);
    EXPECT_FALSE(ui::AlertView::visibleAlert());
    EXPECT_EQ(openedOutside().size(), before + 1);
    // Other hosts load, with no word about them.
    EXPECT_EQ(engineOf(pageView(0)).navigate("http://corvanella.example.org/"), true);
}

// The platform's player reports a movie it took over from a page.
void playerTookOver(const std::string& address) {
    // Posts the player notification with the movie's address in the info dictionary, even when the
    // address is empty.
    fnd::NotificationCenter::defaultCenter().postNotificationName(
        platform::media::kAVPlayerItemBecameCurrentNotification,
        fnd::Value(fnd::Value::Dictionary{
            {platform::media::kPlayerItemAssetURLKey, fnd::Value(address)}}));
}

class MovieCatching : public FileCatching {
  protected:
    // A page whose video element plays the movie: asked about its videos, it names that one.
    static void playsMovie(BrowserWebView& page, const std::string& address) {
        // Answers "true" only to a script that queries video elements and contains the address as
        // a JSON string, so only this page is confirmed to be playing this movie.
        engineOf(page).scriptAnswer = [address](const std::string& script) {
            const bool asked =
                script.find("querySelectorAll('video')") != std::string::npos &&
                script.find(fnd::jsonString(fnd::Value(address))) != std::string::npos;
            return asked ? "true" : "false";
        };
    }
    // The front page plays the movie and the player takes it over.
    void movieTakenOver(const std::string& address) {
        // The answer is set before the notification is posted, so the check that follows the
        // notification finds the movie.
        playsMovie(front(), address);
        playerTookOver(address);
    }
};

TEST_F(MovieCatching, AMovieTakenOverIsPromptedForAtOnceAndItsButtonOffered) {
    const std::string address = "http://video.test/films/a-long-name-for-a-movie/clip.mp4";
    movieTakenOver(address);
    // The address is recorded at once, and the button is enabled in the front page's window.
    EXPECT_EQ(browser->caughtMovieAddress(), address);
    EXPECT_TRUE(browser->dmButton()->enabled());
    EXPECT_EQ(browser->dmButton()->window(), front().window());
    time.runFor(0.1);
    ASSERT_TRUE(sheet());
    // The title keeps the first 20 characters, "...", and the last 20. A movie sheet has no "Open"
    // button.
    EXPECT_EQ(sheet()->title(), "http://video.test/fi...for-a-movie/clip.mp4");
    EXPECT_EQ(sheetButtons(), (Strings{"Copy", "Download", "Download As", "Cancel"}));
    tapSheet("Copy");
    EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), address);
}

TEST_F(MovieCatching, MoviesWithoutAnAddressOrOnARestrictedSiteAreNotTaken) {
    // An empty address is not taken.
    movieTakenOver("");
    EXPECT_EQ(browser->caughtMovieAddress(), std::nullopt);
    const auto restricted = UtilitiesManager::sharedInstance().pathsArray().front();
    // An address on the first pathsArray entry is not taken either; the button stays off and no
    // sheet follows.
    movieTakenOver("http://" + restricted + "clip.mp4");
    EXPECT_EQ(browser->caughtMovieAddress(), std::nullopt);
    EXPECT_FALSE(browser->dmButton()->enabled());
    time.runFor(0.1);
    EXPECT_FALSE(sheet());
}

TEST_F(MovieCatching, AMovieTakenOverWhileTheBrowserIsHiddenOnlyOffersItsButton) {
    browser->viewDidDisappear(false);
    movieTakenOver("http://video.test/clip.mp4");
    time.runFor(0.1);
    // While the browser is hidden, no sheet is shown; the button is enabled but is placed in no
    // view.
    EXPECT_FALSE(sheet());
    EXPECT_TRUE(browser->dmButton()->enabled());
    EXPECT_EQ(browser->dmButton()->superview(), nullptr);
}

TEST_F(MovieCatching, TheMovieButtonsProbeQueuesTheMovieOnceAndTheNextMovieStartsOver) {
    const std::string movie(70'000, 'm');
    server.route("/media/clip.mp4", HttpReply::bytes(movie, "video/mp4"));
    movieTakenOver(server.url("/media/clip.mp4"));
    browser->dmButtonTapped();
    // The button is disabled while the probe runs. Once the movie is queued, it is selected and
    // enabled again, with an empty folder path, so the file goes to Documents.
    EXPECT_FALSE(browser->dmButton()->enabled());
    ASSERT_TRUE(waitFor([] { return downloads().size() == 1; }));
    EXPECT_TRUE(browser->dmButton()->selected());
    EXPECT_TRUE(browser->dmButton()->enabled());
    EXPECT_EQ(downloads()[0]->fileItem()->folderPath(), "");
    // A tap while the movie is already downloading queues nothing, so there is still one item.
    browser->dmButtonTapped();  // already downloading
    ASSERT_TRUE(allDownloadsEnded());
    EXPECT_EQ(downloads().size(), 1u);
    EXPECT_EQ(documentsFile("clip.mp4"), movie);
    movieTakenOver(server.url("/media/other.mp4"));
    // A new movie clears the selected state.
    EXPECT_FALSE(browser->dmButton()->selected());
}

TEST_F(MovieCatching, TheMovieButtonGoesWithItsPageWhenAnotherPageOrTabComesToTheFront) {
    const auto address = server.url("/media/clip.mp4");
    const auto playsAndIsLeft = [&](const std::function<void()>& leave) {
        movieTakenOver(address);
        time.runFor(0.1);
        ASSERT_TRUE(sheet());
        tapSheet("Cancel");
        // After the sheet is cancelled, the button is placed in a view; leaving the page removes
        // it within 0.1 and no sheet comes back.
        ASSERT_NE(browser->dmButton()->superview(), nullptr);
        leave();
        time.runFor(0.1);
        EXPECT_EQ(browser->dmButton()->superview(), nullptr);
        EXPECT_FALSE(sheet());
    };
    // The page goes on to another one.
    playsAndIsLeft([&] { finishLoad(front(), server.url("/next")); });
    // Another tab comes to the front, and back: the movie's page shows no button either.
    playsAndIsLeft([&] { browser->viewStringMode2(std::nullopt); });
    // Coming back to the movie's tab does not bring the button back.
    browser->browserTabsController()->selectBrowserTabItemAtIndex(0);
    time.runFor(0.1);
    EXPECT_EQ(browser->dmButton()->superview(), nullptr);
}

TEST_F(MovieCatching, AMovieOfATabBehindIsNotOfferedOverTheFrontTab) {
    auto& behind = front();
    browser->viewStringMode2(std::nullopt);
    ASSERT_NE(&front(), &behind);
    const auto address = server.url("/media/clip.mp4");
    // The script answer is set on the tab behind, so checks against the front page answer false.
    playsMovie(behind, address);
    playerTookOver(address);
    time.runFor(0.1);
    EXPECT_FALSE(sheet());
    EXPECT_EQ(browser->dmButton()->superview(), nullptr);
    // Nothing is caught, and neither a sheet nor the button appears over the front tab.
    EXPECT_EQ(browser->caughtMovieAddress(), std::nullopt);
}

}  // namespace
}  // namespace corvanella
