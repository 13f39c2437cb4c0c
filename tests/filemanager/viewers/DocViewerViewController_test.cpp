// The document viewer on an engine the test plays: the file's own address is loaded, a type the
// engine cannot show gets the page that says so, the load waits a little for a busy view, the
// page slider and the page move together, and printing writes the page's PDF under a free name.
// The sheet and the print options come from the action button on a tablet, and the slider and
// the search bar follow the screen when it turns.
#include "filemanager/viewers/DocViewerViewController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numbers>

#include "core/filestore/FileItem.h"
#include "core/filestore/FileManager.h"
#include "core/names/NotificationNames.h"
#include "core/settings/RemoteOptions.h"
#include "core/settings/SettingsManager.h"
#include "core/updates/MakerSite.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/PrintInteractionController.h"
#include "platform/services/ShareServices.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationBar.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/Slider.h"
#include "platform/uikit/StretchableImage.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/Toolbar.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/ScriptedEngine.h"
#include "platform/webkit/WebErrors.h"
#include "tests/support/ChosenDevice.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"

namespace corvanella {
namespace {

namespace fs = std::filesystem;
namespace web = platform::web;
namespace services = platform::services;
namespace ui = platform::ui;

// Shows a screen in a key window, and takes it away again.
struct OnScreen {
    // Setting the root and making the window key gives the viewer a window and a superview, which
    // the sheet-origin and first-responder checks in later tests read.
    explicit OnScreen(std::shared_ptr<ui::ViewController> root) {
        window->setRootViewController(std::move(root));
        window->makeKeyAndVisible();
    }
    // Turns the device back upright before clearing the root, so a test that rotated the screen
    // does not leave the next test starting in landscape.
    ~OnScreen() {
        ui::Device::currentDevice().simulateOrientationChange(ui::DeviceOrientation::Portrait);
        window->setRootViewController(nullptr);
    }
    // Each OnScreen owns its own window, and the phone sheet test compares the sheet's origin view
    // against it.
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
};

// Reads the newest share record without checking that one exists, so callers must print before
// calling it.
const services::ShareRecord& lastPrint() {
    return services::ShareServices::shared().records().back();
}

// Each test gets a fresh temporary home, a virtual clock and a scripted web engine. The engine is
// a member, so it is installed before any test body builds a viewer, and every page a viewer makes
// is one the test can drive.
class DocViewer : public ::testing::Test {
  protected:
    // Writes the file at the top of Documents, because the folder path is empty, and takes the
    // item's type from the extension. It touches view() first so the view exists before
    // setFileItem and reload start the load that page().loads then records.
    std::shared_ptr<DocViewerViewController> open(const std::string& name,
                                                  const std::string& contents = "text") {
        home.writeFile("Documents/" + name, contents);
        auto item = std::make_shared<FileItem>();
        item->setName(name);
        item->setFolderPath("");
        item->setType(FileManager::getFileTypeForExtension(platform::fnd::pathExtension(name)));
        auto viewer = std::make_shared<DocViewerViewController>();
        viewer->view();
        viewer->setFileItem(item);
        viewer->reload();
        return viewer;
    }
    // After a second open() this is the new viewer's page, not the earlier one's, because it
    // always follows the engine's newest page.
    web::ScriptedPage& page() { return *engine->lastPage(); }

    // Prints the page through the action sheet; answers where the sheet was shown from.
    std::optional<ui::ActionSheet::Origin> printThroughTheSheet(DocViewerViewController& viewer) {
        // The PDF bytes must be ready before Print is tapped, since printing writes them out.
        page().pdf = std::vector<std::uint8_t>{'%', 'P', 'D', 'F'};
        // If the button does not take the tap, the helper returns no origin, and callers assert
        // against that.
        if (!viewer.actionBarButton()->simulateTap()) return std::nullopt;
        const auto sheet = viewer.commonActionSheet();
        // The origin is read while the sheet is still up, before the Print tap closes it.
        const auto origin = sheet->origin();
        EXPECT_TRUE(sheet->simulateButtonTap(sheet->indexOfButtonWithTitle("Print")));
        return origin;
    }

    test::TempHome home;
    test::VirtualTime time;
    std::shared_ptr<web::ScriptedEngine> engine = web::ScriptedEngine::install();
};

// Covers three outcomes: a type the engine accepts leaves the page alone, a refused type followed
// by an interrupted load shows the replacement page, and any other failure changes nothing.
TEST_F(DocViewer, TheFileIsLoadedAndATypeTheEngineCannotShowGetsTheReplacementPage) {
    const auto viewer = open("notes.txt");
    EXPECT_EQ(viewer->title(), "notes.txt");
    EXPECT_TRUE(viewer->areToolsVisible());
    // Exactly one load, so the first address the viewer asks for is the file's own.
    ASSERT_EQ(page().loads.size(), 1u);
    EXPECT_EQ(page().loads[0], "file://" + (home.documents() / "notes.txt").string());
    page().startFrame();
    // respond answers whether the engine will show this MIME type; true here means no replacement
    // HTML should follow.
    EXPECT_EQ(page().respond(page().loads[0], "text/plain"), true);
    page().finishFrame();
    EXPECT_TRUE(page().htmlLoads.empty());

    const auto word = open("report.docx");
    page().startFrame();
    EXPECT_EQ(page().respond(page().loads.back(),
                             "application/vnd.openxmlformats-officedocument.wordprocessingml."
                             "document"),
              false);
    // The refused .docx response surfaces as a frame-load-interrupted failure, and only that
    // failure makes the viewer load its own page.
    page().failFrame(web::frameLoadInterruptedError());
    ASSERT_EQ(page().htmlLoads.size(), 1u);
    EXPECT_NE(page().htmlLoads[0].first.find("<b>Unable to Read Document.</b>"), std::string::npos);
    EXPECT_NE(page().htmlLoads[0].first.find("The file format is not supported."),
              std::string::npos);
    // The replacement page is shown without scaling to fit.
    EXPECT_FALSE(word->docViewerWebView()->scalesPageToFit());

    // Other failures leave the page as it is.
    const auto other = open("other.txt");
    // A failure of another kind, on a fresh viewer, loads no HTML.
    page().failFrame(web::engineEndedError("file:///x"));
    EXPECT_TRUE(page().htmlLoads.empty());
}

// A document cannot take the viewer anywhere: not by a refresh, a script (also its click on a
// link) or a window of its own, not to the program's files nor to the web. A web link the person
// taps opens in the browser.
TEST_F(DocViewer, ShowsTheDocumentItOpenedAndNothingElse) {
    std::vector<std::string> toBrowser;
    auto& center = platform::fnd::NotificationCenter::defaultCenter();
    // Addresses bound for the browser are collected from the notification. The lambda holds
    // toBrowser by reference, so the observer is removed at the end, before that vector goes away.
    center.addObserver(this, kOpenExternalURLNotification,
                       [&](const auto& n) { toBrowser.push_back(n.object.stringValue()); });
    // The document itself asks for a refresh to a system file, and the final load list shows the
    // refresh never happened.
    const auto viewer = open("trap.html", "<meta http-equiv=refresh content='0;url=/etc/passwd'>");
    const std::string own = page().loads.at(0);
    // An address inside the program's own Library folder, used to show the program's files are as
    // closed as the system's.
    const std::string credentials = "file://" + home.path().string() + "/Library/Credentials.plist";
    struct Case {
        std::string address;
        web::NavigationType type;
        bool isMainFrame;
        bool tapped;
        bool allowed;
        bool inBrowser;
    };
    using Type = web::NavigationType;
    // The columns are: address, navigation type, main frame, tapped by the person, expected
    // answer, and sent to the browser. Only the document's own address, a fragment of it and an
    // about:blank subframe are allowed. Just one row reaches the browser: a tapped main-frame link
    // to https. The same link untapped, in a subframe or as a form submission is simply refused.
    const Case cases[] = {
        {own, Type::Other, true, false, true, false},
        {own + "#part", Type::LinkClicked, true, true, true, false},
        {"about:blank", Type::Other, false, false, true, false},
        {"file:///etc/passwd", Type::Other, true, false, false, false},
        {credentials, Type::LinkClicked, true, true, false, false},
        {credentials, Type::Other, false, false, false, false},
        {"http://remote.test/phish", Type::Other, true, false, false, false},
        {"https://remote.test/page", Type::FormSubmitted, true, true, false, false},
        {"https://remote.test/page", Type::LinkClicked, false, true, false, false},
        {"https://remote.test/page", Type::LinkClicked, true, false, false, false},
        {"https://remote.test/page", Type::LinkClicked, true, true, false, true},
        {"javascript:alert(1)", Type::LinkClicked, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address + (c.tapped ? " tapped" : ""));
        // Cleared for each case, so every expectation sees only what that one navigation sent.
        toBrowser.clear();
        EXPECT_EQ(page().navigate(c.address, c.type, c.isMainFrame, c.tapped), c.allowed);
        EXPECT_EQ(toBrowser,
                  c.inBrowser ? std::vector<std::string>{c.address} : std::vector<std::string>{});
    }
    toBrowser.clear();
    // Of the three window requests, only the web address with the flag set reaches the browser.
    // The file address with the flag set and the web address without it go nowhere.
    page().openWindow(credentials, "_blank", true);
    page().openWindow("http://remote.test/popup", "_blank", false);
    page().openWindow("http://remote.test/asked", "_blank", true);
    EXPECT_EQ(toBrowser, std::vector<std::string>{"http://remote.test/asked"});
    // Still only the original load, so nothing in the table or the window requests loaded anything
    // into the viewer.
    EXPECT_EQ(page().loads, std::vector<std::string>{own});
    EXPECT_EQ(viewer->title(), "trap.html");
    center.removeObserver(this);
}

// The page stays busy throughout this test. Having nothing new at 0.55 s but the second file at
// 1.05 s shows that the viewer keeps retrying on the clock and then loads anyway, instead of
// waiting for the page to finish.
TEST_F(DocViewer, ABusyViewIsGivenTheNewFileAfterTenTriesAtMost) {
    const auto viewer = open("first.txt");
    page().loading = true;
    home.writeFile("Documents/second.txt", "more");
    auto second = std::make_shared<FileItem>();
    second->setName("second.txt");
    second->setFolderPath("");
    viewer->setFileItem(second);
    viewer->reload();
    time.runFor(0.55);
    EXPECT_EQ(page().loads.size(), 1u);  // still waiting
    time.runFor(0.5);
    ASSERT_EQ(page().loads.size(), 2u);
    EXPECT_NE(page().loads[1].find("second.txt"), std::string::npos);
}

// The slider and the offset are one value with no scaling. Scrolling to 1200 sets the slider to
// 1200, and sliding to 3000 sets the offset to 3000. The slider's range is the content height
// minus the web view's height.
TEST_F(DocViewer, TheSliderAndThePageMoveTogether) {
    const auto viewer = open("long.txt");
    const auto& scroll = viewer->docViewerWebView()->scrollView();
    ASSERT_NE(scroll, nullptr);
    scroll->setContentSize({320, 5000});
    scroll->setContentOffset({0, 1200});
    EXPECT_EQ(viewer->scrollSlider()->value(), 1200);
    EXPECT_EQ(viewer->scrollSlider()->maximumValue(),
              5000 - viewer->docViewerWebView()->frame().height());
    ASSERT_TRUE(viewer->scrollSlider()->simulateSlideToValue(3000));
    EXPECT_EQ(scroll->contentOffset().y, 3000);
}

// The slider stands upright, its length along the screen's height, dressed in the track and
// thumb images; while the controls show it takes the place of the vertical indicator.
TEST_F(DocViewer, TheSliderStandsUprightAndTheControlsTradePlacesWithTheVerticalIndicator) {
    const auto viewer = open("long.txt");
    const auto& slider = *viewer->scrollSlider();
    // The quarter-turn makes the slider's 488-point length (568 - 80 in bounds) run along the
    // screen height. In the frame that length becomes the height, placed 30 points in from the
    // 320-wide screen's right edge and 70 down.
    const auto upright = ui::AffineTransform::makeRotation(std::numbers::pi / 2);
    EXPECT_EQ(slider.transform(), upright);
    EXPECT_EQ(slider.bounds().size, (ui::Size{568 - 80, 23}));
    EXPECT_EQ(slider.frame(), (ui::Rect{{320 - 30, 70}, {23, 568 - 80}}));
    for (const ui::ControlState state : {ui::kControlStateNormal, ui::kControlStateHighlighted}) {
        const auto track = std::dynamic_pointer_cast<ui::StretchableImage>(
            slider.minimumTrackImageForState(state));
        EXPECT_EQ(slider.maximumTrackImageForState(state), track);
        // The track check runs only when track.png loads. When it does, the track is stretchable
        // with a 5-point left cap, and the minimum and maximum tracks share it.
        if (ui::Image::imageNamed("track.png")) {
            ASSERT_NE(track, nullptr);
            EXPECT_EQ(track->leftCapWidth(), 5);
        }
    }
    EXPECT_EQ(slider.thumbImageForState(ui::kControlStateNormal),
              ui::Image::imageNamed("UISliderHandle.png"));
    EXPECT_EQ(slider.thumbImageForState(ui::kControlStateHighlighted),
              ui::Image::imageNamed("UISliderHandleDown.png"));

    const auto& scroll = *viewer->docViewerWebView()->scrollView();
    // With the tools shown, the vertical indicator is off because the slider stands in for it.
    // Hiding the controls brings the indicator back, and the horizontal one stays on throughout.
    ASSERT_TRUE(viewer->areToolsVisible());
    EXPECT_TRUE(scroll.showsHorizontalScrollIndicator());
    EXPECT_FALSE(scroll.showsVerticalScrollIndicator());
    viewer->showControls(false);
    EXPECT_TRUE(scroll.showsHorizontalScrollIndicator());
    EXPECT_TRUE(scroll.showsVerticalScrollIndicator());
    viewer->showControls(true);
    EXPECT_FALSE(scroll.showsVerticalScrollIndicator());
}

// Two prints of the same page both succeed: the second finds the first name taken and adds " (1)".
TEST_F(DocViewer, PrintingWritesThePagesPDFUnderAFreeSafeName) {
    const auto viewer = open("page.html", "<title>Minutes</title>");
    page().pdf = std::vector<std::uint8_t>{'%', 'P', 'D', 'F'};
    // The page's title is "../Minutes", and the expected file names show it written as
    // _.._Minutes.pdf inside the printed folder.
    page().scriptAnswer = [](const std::string& script) {
        return script == "document.title" ? "../Minutes" : "";
    };
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(viewer->actionBarButton()->simulateTap());
        const auto sheet = viewer->commonActionSheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet->numberOfButtons(), 3);  // Print, Search In Document and Cancel
        ASSERT_TRUE(sheet->simulateButtonTap(sheet->indexOfButtonWithTitle("Print")));
    }
    const fs::path printed = services::PrintInteractionController::printedFolderPath();
    EXPECT_EQ(test::TempHome::readFile(printed / "_.._Minutes.pdf"), "%PDF");
    EXPECT_EQ(test::TempHome::readFile(printed / "_.._Minutes (1).pdf"), "%PDF");
    // Nothing named from the plain title appears in the home folder.
    EXPECT_FALSE(fs::exists(home.path() / "Minutes.pdf"));
    const auto& fields = lastPrint().fields;
    // These are the print options handed over: long-edge duplex, general output, and a page range
    // the person can choose.
    EXPECT_EQ(fields.at("duplex").integerValue(), int(services::PrintInfoDuplex::LongEdge));
    EXPECT_EQ(fields.at("outputType").integerValue(), int(services::PrintInfoOutputType::General));
    EXPECT_TRUE(fields.at("showsPageRange").boolValue());
}

// On a phone the sheet is shown from a view, the screen's window, and the print options record
// that they came from the screen rather than from a button.
TEST_F(DocViewer, OnAPhoneTheSheetShowsOverTheScreenAndThePrintOptionsOnTheirOwn) {
    const auto viewer = open("page.html");
    const OnScreen screen(viewer);
    const auto origin = printThroughTheSheet(*viewer);
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->kind, ui::ActionSheet::Origin::Kind::View);
    EXPECT_EQ(origin->view.lock(), screen.window);  // the viewer's superview
    EXPECT_EQ(lastPrint().fields.at("presentedFrom").stringValue(), "screen");
}

// The viewer pushed on a navigation stack, as the Files tab shows it.
struct Pushed {
    // The bar is made black and opaque before the push, so the tests can see the viewer change it
    // to its own look.
    explicit Pushed(std::shared_ptr<DocViewerViewController> viewer) {
        navigation->navigationBar()->setBarStyle(ui::BarStyle::Black);
        navigation->navigationBar()->setTranslucent(false);
        navigation->pushViewControllerAnimated(std::move(viewer), false);
    }
    // The plain screen under the viewer gives the pop somewhere to go. navigation is declared
    // before screen, so it already exists when OnScreen is built from it.
    const std::shared_ptr<ui::NavigationController> navigation =
        std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    const OnScreen screen{navigation};
};

// While the viewer is shown, its bar is translucent, default style and fully visible, sitting 20
// points down below the status bar. The test then hides the status bar, makes it light and
// blackens the bar; popping brings back a shown default status bar and a default bar.
TEST_F(DocViewer, OnAPhoneTheBarIsOneOfTheControlsAndLeavingRestoresTheBars) {
    const Pushed pushed(open("notes.txt"));
    const auto& bar = *pushed.navigation->navigationBar();
    EXPECT_TRUE(bar.translucent());
    EXPECT_EQ(bar.barStyle(), ui::BarStyle::Default);
    EXPECT_EQ(bar.alpha(), 1.0);
    EXPECT_EQ(bar.frame().origin.y, 20);

    auto& application = ui::Application::sharedApplication();
    application.setStatusBarHiddenWithAnimation(true, ui::StatusBarAnimation::None);
    application.setStatusBarStyleAnimated(ui::StatusBarStyle::LightContent, false);
    pushed.navigation->navigationBar()->setBarStyle(ui::BarStyle::Black);
    pushed.navigation->popViewControllerAnimated(false);
    EXPECT_FALSE(application.statusBarHidden());
    EXPECT_EQ(application.statusBarStyle(), ui::StatusBarStyle::Default);
    EXPECT_EQ(bar.barStyle(), ui::BarStyle::Default);
}

// A search for a word not in the text brings up the search controls bar. Right after the turn, the
// bar keeps its portrait frame; 0.15 s later the slider sits 30 in from the 568 edge and is 320 -
// 80 - 44 = 196 tall, leaving room for the 44-point bar. Its range becomes 5000 - 320 and its
// value stays 1200.
TEST_F(DocViewer, TurningTheScreenLaysTheSliderAndTheSearchBarOutAgainAMomentLater) {
    const auto viewer = open("long.txt");
    const OnScreen screen(viewer);
    const auto& scroll = viewer->docViewerWebView()->scrollView();
    scroll->setContentSize({320, 5000});
    scroll->setContentOffset({0, 1200});
    viewer->searchTextField()->setText("absent");
    viewer->searchTextBarButtonTapped();
    ASSERT_FALSE(viewer->searchControlsToolBar()->hidden());
    const auto& bar = *viewer->searchControlsToolBar();
    const auto& slider = *viewer->scrollSlider();

    ui::Device::currentDevice().simulateOrientationChange(ui::DeviceOrientation::LandscapeLeft);
    ASSERT_EQ(viewer->view()->bounds().size, (ui::Size{568, 320}));
    EXPECT_EQ(bar.frame(), (ui::Rect{{0, 568 - 44}, {320, 44}})) << "not before it settled";
    time.runFor(0.15);
    EXPECT_EQ(slider.frame(), (ui::Rect{{568 - 30, 70}, {23, 320 - 80 - 44}}));
    EXPECT_EQ(slider.maximumValue(), 5000 - 320);
    EXPECT_EQ(slider.value(), 1200);
    EXPECT_EQ(bar.frame(), (ui::Rect{{0, 320 - 44}, {568, 44}}));
    EXPECT_EQ(viewer->searchLabel()->text(), "No matches found");

    // Back upright, with the search ended: the slider takes the whole height again.
    viewer->searchControllsDoneBarButtonTapped(false);
    // Ending the search hides the bar, so once upright the slider no longer gives up 44 points: it
    // is 568 - 80 tall, with a range of 5000 - 568.
    ui::Device::currentDevice().simulateOrientationChange(ui::DeviceOrientation::Portrait);
    time.runFor(0.15);
    EXPECT_EQ(slider.frame(), (ui::Rect{{320 - 30, 70}, {23, 568 - 80}}));
    EXPECT_EQ(slider.maximumValue(), 5000 - 568);
}

// The window is made here directly, so OnScreen's upright reset does not run, and the root is
// cleared by hand at the end.
TEST_F(DocViewer, TheSearchFieldHoldsTheKeyboardBrieflyAndDoneTakesItAway) {
    const auto viewer = open("notes.txt");
    const auto window = std::make_shared<platform::ui::Window>();
    window->setRootViewController(viewer);
    window->makeKeyAndVisible();
    ASSERT_TRUE(viewer->actionBarButton()->simulateTap());
    const auto sheet = viewer->commonActionSheet();
    ASSERT_TRUE(sheet->simulateButtonTap(sheet->indexOfButtonWithTitle("Search In Document")));
    const auto& field = viewer->searchTextField();
    ASSERT_TRUE(field->isFirstResponder());
    // Taken away right after it came (as the closing sheet does), the keyboard comes back.
    field->resignFirstResponder();
    EXPECT_FALSE(viewer->searchTextToolBar()->superview());
    time.runFor(0.15);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(viewer->searchTextToolBar()->superview());
    // Later, Done takes it away and the bar goes with it; no search is shown.
    time.runFor(0.6);
    // Done is the text bar's last item.
    ASSERT_TRUE(viewer->searchTextToolBar()->items().back()->simulateTap());
    time.runFor(0.2);
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(viewer->searchTextToolBar()->superview());
    EXPECT_TRUE(viewer->searchControlsToolBar()->hidden());
    window->setRootViewController(nullptr);
}

TEST_F(DocViewer, RingtonesAndSubtitlesShowTheirTutorialOnlyWhenTheRemoteOptionSaysSo) {
    platform::fnd::UserDefaults::standardUserDefaults().setStringForKey("http://127.0.0.1:9/",
                                                                        kMakerWebSiteURLKey);
    const auto tone = open("tone.m4r");
    EXPECT_EQ(tone->title(), "tone.m4r");  // option off: the file itself
    EXPECT_EQ(page().loads.back().rfind("file://", 0), 0u);

    auto& settings = SettingsManager::sharedManager();
    settings.setWiFiMode(RemoteOptions::kTutorialPages);
    settings.setOtherPromotionsMode(RemoteOptions::kAllOptionsMode);
    for (const auto& [name, page] :
         {std::pair{"tone.m4r", "faq_32.html"}, std::pair{"Film.SRT", "faq_34.html"}}) {
        const auto viewer = open(name);
        EXPECT_EQ(viewer->title(), "Tutorials");
        EXPECT_EQ(this->page().loads.back(),
                  std::string("http://127.0.0.1:9/CorvanellaPlus/Help/iPhone/Tutorials/") + page);
        EXPECT_FALSE(viewer->areToolsVisible());
    }
    // Reset so the shared settings do not carry into other tests.
    settings.setWiFiMode(0);
    settings.setOtherPromotionsMode(0);
}

// Base classes are built in declaration order, so the tablet device is in place before DocViewer
// builds its home, clock and engine.
class DocViewerOnATablet : private test::TabletDevice, public DocViewer {};

// On a tablet the sheet comes from the action bar button, and the print options record the same.
// The slider sits 30 in from the 768 right edge, 10 down, and is 1024 - 20 tall.
TEST_F(DocViewerOnATablet, TheSheetAndThePrintOptionsComeFromTheActionButton) {
    const auto viewer = open("page.html");
    const OnScreen screen(viewer);
    const auto origin = printThroughTheSheet(*viewer);
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->kind, ui::ActionSheet::Origin::Kind::BarButtonItem);
    EXPECT_EQ(origin->barButtonItem.lock(), viewer->actionBarButton());
    EXPECT_EQ(lastPrint().fields.at("presentedFrom").stringValue(), "barButtonItem");
    // The slider keeps to the tablet's margins.
    EXPECT_EQ(viewer->scrollSlider()->frame(), (ui::Rect{{768 - 30, 10}, {23, 1024 - 20}}));
}

// On a tablet the bar stays opaque, as Pushed set it, where a phone makes it translucent.
TEST_F(DocViewerOnATablet, TheNavigationBarIsOpaque) {
    const Pushed pushed(open("notes.txt"));
    const auto& bar = *pushed.navigation->navigationBar();
    EXPECT_FALSE(bar.translucent());
}

}  // namespace
}  // namespace corvanella
