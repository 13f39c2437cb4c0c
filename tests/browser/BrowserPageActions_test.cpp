// The page-action sheet and the link menus on the browser screen, with the scripted engine: the
// entries each offers, the second menu that tells a link from its image, and what each choice
// does (home page, share, print, copy, new tab, save through the download engine), and the
// "Share" of the text-selection menu.

#include <gtest/gtest.h>

#include "core/names/SettingsKeys.h"
#include "core/settings/RemoteOptions.h"
#include "core/settings/SettingsManager.h"
#include "core/util/UtilitiesManager.h"
#include "platform/services/ShareServices.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/MenuController.h"
#include "platform/uikit/TouchSimulation.h"
#include "tests/browser/BrowserScreenKit.h"
#include "transfer/share/ShareActionSheet.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;
namespace web = platform::web;
using Strings = std::vector<std::string>;

// The fixture shows the screen, opens the page in the front tab and ends its load. It then scripts
// the engine so that "document.title" answers with a title holding markup, and every other script
// answers with an empty string.
class PageActions : public test::BrowserScreenTest {
  protected:
    PageActions() {
        show();
        browser->viewStringMode1(page);
        finishLoad(front(), page);
        // The title keeps its tags, so the tests can see it handed on as it stands, neither
        // stripped nor escaped.
        engineOf(front()).scriptAnswer = [](const std::string& script) {
            return script == "document.title" ? "A <b>title</b>" : "";
        };
    }
    // The settings modes, the utilities manager and the share services are shared instances that
    // outlive each case, so what a test set on them is put back here.
    ~PageActions() override {
        SettingsManager::sharedManager().setWiFiMode(0);
        SettingsManager::sharedManager().setOtherPromotionsMode(0);
        UtilitiesManager::sharedInstance().resetForTesting();
        platform::services::ShareServices::shared().reset();
    }
    // It is null while no sheet is shown; entries and choose rely on one being up.
    static std::shared_ptr<ui::ActionSheet> sheet() { return ui::ActionSheet::visibleSheet(); }
    static Strings entries() {
        Strings titles;
        // The titles come in button order, Cancel included.
        for (long i = 0; i < sheet()->numberOfButtons(); ++i)
            titles.push_back(sheet()->buttonTitleAtIndex(i));
        return titles;
    }
    static void choose(const std::string& title) {
        ASSERT_TRUE(sheet());
        // A missing title gives a negative index, which fails the case and names the title.
        const long index = sheet()->indexOfButtonWithTitle(title);
        ASSERT_GE(index, 0) << title;
        sheet()->simulateButtonTap(index);
    }
    // A finger held on the page over an element the engine describes so.
    void holdOn(fnd::Value::Dictionary element) {
        engineOf(front()).element = fnd::Value(std::move(element));
        // The press lasts one second of virtual time.
        ui::simulateLongPress(*front().webview(), {10, 10}, 1.0);
    }
    static fnd::Value::Data pngBytes() {
        // A 32-pixel-wide PNG from the source tree, served as the image's bytes; the copy test
        // checks that width.
        const auto text = test::TempHome::readFile(std::string(CORVANELLA_SOURCE_DIR) +
                                                   "/resources/images/Archive_32.png");
        return {text.begin(), text.end()};
    }

    const std::string page = "http://site.test/index.html";
    const std::string link = "http://site.test/file.zip";
    const std::string image = "http://site.test/pictures/picture.png";
};

TEST_F(PageActions, TheSheetOffersFiveActionsAndAutoRenameOnlyWithItsOption) {
    // By default there are five actions and Cancel, and the sheet is titled with the page's
    // address.
    browser->actionButtonTapped();
    EXPECT_EQ(entries(), (Strings{"Make it my Home Page", "Add Bookmark", "Save Current Page",
                                  "Share Page", "Print", "Cancel"}));
    EXPECT_EQ(sheet()->title(), page);
    choose("Cancel");
    // The auto-rename entry appears only with all options on and the auto-rename mode set. It sits
    // at index 5, before Cancel, and its title flips between Enable and Disable with
    // kAutoRenameKey.
    SettingsManager::sharedManager().setOtherPromotionsMode(RemoteOptions::kAllOptionsMode);
    SettingsManager::sharedManager().setWiFiMode(RemoteOptions::kAutoRenameAction);
    browser->actionButtonTapped();
    EXPECT_EQ(entries().at(5), "Enable Auto File Rename");
    choose("Enable Auto File Rename");
    EXPECT_TRUE(defaults().boolForKey(kAutoRenameKey));
    browser->actionButtonTapped();
    choose("Disable Auto File Rename");
    EXPECT_FALSE(defaults().boolForKey(kAutoRenameKey));
}

TEST_F(PageActions, HomePageSharePageAndPrintWorkOnTheAddressShown) {
    browser->actionButtonTapped();
    choose("Make it my Home Page");
    EXPECT_EQ(defaults().stringForKey(kHomePageKey), page);

    browser->actionButtonTapped();
    choose("Share Page");
    const auto share = std::dynamic_pointer_cast<ShareActionSheet>(sheet());
    ASSERT_TRUE(share);
    EXPECT_EQ(share->item().url(), page);
    // The page's title is text for the sheet, as it stands.
    EXPECT_EQ(share->item().title(), "A <b>title</b>");
    // Index -1 closes the sheet without a choice.
    share->dismissWithClickedButtonIndexAnimated(-1, false);

    // The engine's PDF of the page is four bytes; the print record must carry exactly those.
    engineOf(front()).pdf = fnd::Value::Data{'%', 'P', 'D', 'F'};
    browser->actionButtonTapped();
    choose("Print");
    const auto& records = platform::services::ShareServices::shared().records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].service, "Print");
    EXPECT_EQ(*records[0].fields.at("jobName").string(), "A <b>title</b>");
    EXPECT_EQ(records[0].fields.at("pdf").data()->size(), 4u);
}

TEST_F(PageActions, TheLinkMenuOffersWhatTheElementAllows) {
    holdOn({{web::kWebElementLinkURLKey, link}, {web::kWebElementImageURLKey, image}});
    // A link with an image gets every entry: the link actions, the two downloads and the two image
    // saves.
    EXPECT_EQ(entries(), (Strings{"Open", "Open in New Tab", "Copy", "Share", "Download",
                                  "Download As", "Save Image", "Save Image as", "Cancel"}));
    EXPECT_EQ(sheet()->title(), "Link: " + link + "\nImage Link: " + image.substr(0, 13) + "..." +
                                    image.substr(image.size() - 13));
    choose("Cancel");

    holdOn({{web::kWebElementLinkURLKey, "javascript:void(0)"}});
    // A javascript: link loses New Tab, Share and the downloads; with an image it still gets Copy
    // and the image saves.
    EXPECT_EQ(entries(), (Strings{"Open", "Cancel"}));
    choose("Cancel");
    holdOn({{web::kWebElementLinkURLKey, "javascript:go()"}, {web::kWebElementImageURLKey, image}});
    EXPECT_EQ(entries(), (Strings{"Open", "Copy", "Save Image", "Save Image as", "Cancel"}));
    choose("Cancel");

    // A restricted site with its option on: no sharing and no downloads.
    UtilitiesManager::sharedInstance().setRestrictedWebsitesArrayWithArray(
        std::vector<std::string>{"site.test"});
    SettingsManager::sharedManager().setOtherPromotionsMode(RemoteOptions::kAllOptionsMode);
    SettingsManager::sharedManager().setWiFiMode(RemoteOptions::kRestrictedLinkSheet);
    holdOn({{web::kWebElementLinkURLKey, link}});
    // A link on a restricted site keeps only Open, Open in New Tab and Copy.
    EXPECT_EQ(entries(), (Strings{"Open", "Open in New Tab", "Copy", "Cancel"}));
    choose("Cancel");

    // Nothing under the finger: no menu.
    holdOn({});
    EXPECT_FALSE(sheet());
}

TEST_F(PageActions, CopyAsksWhetherTheLinkOrItsImageIsMeant) {
    engineOf(front()).resources[image] = pngBytes();
    const fnd::Value::Dictionary both{{web::kWebElementLinkURLKey, link},
                                      {web::kWebElementImageURLKey, image}};
    const auto copyAs = [&](const std::string& which) {
        holdOn(both);
        choose("Copy");
        // The second menu is read only after 0.1 s of virtual time has passed.
        time.runFor(0.1);
        EXPECT_EQ(entries(), (Strings{"Link", "Image Link", "Image", "Cancel"}));
        choose(which);
    };
    auto& pasteboard = ui::Pasteboard::generalPasteboard();
    copyAs("Link");
    EXPECT_EQ(pasteboard.string(), link);
    copyAs("Image Link");
    EXPECT_EQ(pasteboard.string(), image);
    pasteboard.setString(std::nullopt);
    // Choosing Image puts the decoded PNG on the pasteboard, 32 wide.
    copyAs("Image");
    ASSERT_TRUE(pasteboard.image());
    EXPECT_EQ(pasteboard.image()->size().width, 32);
    // Once the menu is done, the page keeps neither the link's nor the image's address.
    EXPECT_TRUE(front().tempURLString().empty());
    EXPECT_TRUE(front().imageUrlString().empty());
}

TEST_F(PageActions, OpenInNewTabAndSaveImageGoWhereTheyShould) {
    holdOn({{web::kWebElementLinkURLKey, link}});
    choose("Open in New Tab");
    ASSERT_EQ(browser->webViewsArray().size(), 2u);
    // The new tab loads the link and nothing else.
    EXPECT_EQ(engineOf(pageView(1)).loads, Strings{link});

    // Tab 0 is selected again so that front() is the first page once more.
    browser->browserTabsController()->selectBrowserTabItemAtIndex(0);
    holdOn({{web::kWebElementImageURLKey, image}});
    choose("Save Image");
    const auto navigation =
        std::dynamic_pointer_cast<ui::NavigationController>(root->presentedViewController());
    ASSERT_TRUE(navigation);
    const auto dialog =
        std::dynamic_pointer_cast<AddDViewController>(navigation->viewControllers().front());
    ASSERT_TRUE(dialog);
    // The save dialog is named after the image's address, with naming off.
    EXPECT_EQ(dialog->tempNameString(), image);
    EXPECT_FALSE(dialog->namingEnabledFlag());
}

TEST_F(PageActions, NoMenuWhileTheAddressBarIsEditedOrAnotherTabIsShown) {
    // No menu appears while the address bar is being edited, nor while the tab bar shows its
    // second tab.
    browser->navigationBarItem()->makeAddressBarActive(true);
    holdOn({{web::kWebElementLinkURLKey, link}});
    EXPECT_FALSE(sheet());
    browser->navigationBarItem()->makeAddressBarActive(false);
    tabs->setSelectedIndex(1);
    holdOn({{web::kWebElementLinkURLKey, link}});
    EXPECT_FALSE(sheet());
}

TEST_F(PageActions, TheSelectionMenuSharesTheSelectedTextOnlyWhileThereIsOne) {
    auto& menu = ui::MenuController::sharedMenuController();
    const auto titles = [&menu] {
        Strings shown;
        for (const auto& item : menu.shownItems()) shown.push_back(item.title);
        return shown;
    };
    std::string selection;
    // The selection the page reports is read from this variable on each query, so the test can
    // change it between checks.
    engineOf(front()).scriptAnswer = [&selection](const std::string& script) {
        return script == "window.getSelection().toString()" ? selection : "";
    };
    engineOf(front()).elements = {{web::PageElement::Kind::Text, "Some <b>words</b>", ""}};
    // The first line of the single text element is the one selected.
    const auto line = front().webview()->readPage(0, 1).lines.at(0);
    ASSERT_TRUE(front().webview()->simulateTextSelection(line));
    EXPECT_EQ(engineOf(front()).selections.size(), 1u);
    EXPECT_TRUE(menu.menuVisible());
    // The page answers with no selection: neither Copy nor Share.
    EXPECT_TRUE(titles().empty());
    selection = "Some <b>words</b>";
    // Copy and Share appear as soon as the page reports a selection; Share hands on the text with
    // its markup.
    EXPECT_EQ(titles(), (Strings{"Copy", "Share"}));
    ASSERT_TRUE(menu.simulateItemTap("Share"));
    const auto share = std::dynamic_pointer_cast<ShareActionSheet>(sheet());
    ASSERT_TRUE(share);
    EXPECT_EQ(share->item().shareType(), ShareItem::kShareTypeText);
    EXPECT_EQ(share->item().text(), "Some <b>words</b>");
    share->dismissWithClickedButtonIndexAnimated(-1, false);

    // Another tab of the application: the screen's item goes, and comes back with the screen.
    ASSERT_TRUE(front().webview()->simulateTextSelection(line));
    tabs->setSelectedIndex(1);
    // On the other tab the menu has no items at all.
    EXPECT_TRUE(menu.menuItems().empty());
    tabs->setSelectedIndex(0);
    EXPECT_EQ(titles(), (Strings{"Copy", "Share"}));
    // A new page ends the selection and its menu.
    finishLoad(front(), link);
    EXPECT_FALSE(menu.menuVisible());
    EXPECT_FALSE(menu.simulateItemTap("Share"));
    EXPECT_FALSE(sheet());
}

}  // namespace
}  // namespace corvanella
