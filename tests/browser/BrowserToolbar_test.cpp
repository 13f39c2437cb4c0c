// The browser's toolbar and the screens it presents, through the headless screen: full screen,
// the back and forward lists, the bookmark list with its editor, picker and history screen,
// adding the page in front to the bookmarks, and the tablet's popovers.

#include <gtest/gtest.h>

#include "browser/store/BookMarkFolderPickerViewController.h"
#include "browser/store/BookMarkManager.h"
#include "browser/store/BookMarksViewController.h"
#include "browser/store/EditBookMarksViewController.h"
#include "browser/store/HistoryManager.h"
#include "browser/store/HistoryViewController.h"
#include "core/util/UtilitiesManager.h"
#include "downloads/DownloadsViewController.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/PropertyList.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/Toolbar.h"
#include "platform/uikit/TouchSimulation.h"
#include "tests/browser/BrowserScreenKit.h"
#include "tests/support/ChosenDevice.h"

namespace corvanella {
namespace {

namespace ui = platform::ui;
namespace web = platform::web;
using Strings = std::vector<std::string>;

// Index path of row n in the first section.
ui::IndexPath row(std::size_t n) {
    return ui::IndexPath::indexPathForRowInSection(n, 0);
}

// The texts of a table's rows.
Strings rows(ui::TableView& table) {
    Strings texts;
    for (std::size_t i = 0; i < table.numberOfRowsInSection(0); ++i) {
        // Cells are asked of the data source directly, so every row up to the section's count is
        // read.
        const auto cell = table.dataSource()->tableViewCellForRowAtIndexPath(table, row(i));
        texts.push_back(cell->textLabel()->text());
    }
    return texts;
}

Strings pickerRows(BookMarkFolderPickerViewController& picker) {
    Strings texts;
    auto& table = *picker.mainTableView();
    for (std::size_t i = 0; i < table.numberOfRowsInSection(0); ++i) {
        // The static cast relies on every picker row being a picker cell, whose text is in
        // nameLabel rather than textLabel.
        const auto cell = std::static_pointer_cast<BookMarkFolderPickerTablelViewCell>(
            table.dataSource()->tableViewCellForRowAtIndexPath(table, row(i)));
        texts.push_back(cell->nameLabel()->text());
    }
    return texts;
}

class BrowserToolbar : public test::BrowserScreenTest {
  protected:
    // Each test starts with the browser screen shown.
    BrowserToolbar() { show(); }

    std::shared_ptr<ui::BarButtonItem> toolbarItem(const std::string& label) {
        for (const auto& item : browser->bottomToolBar()->items())
            if (item->accessibilityLabel() == label) return item;
        // A missing item is recorded as a non-fatal failure and null is returned.
        ADD_FAILURE() << "no " << label;
        return nullptr;
    }
    // The controller on top of what the root presents.
    template <class Screen>
    std::shared_ptr<Screen> presented() {
        // Null when the root presents nothing, presents something other than a navigation
        // controller, or its top screen is not a Screen.
        const auto navigation =
            std::dynamic_pointer_cast<ui::NavigationController>(root->presentedViewController());
        return navigation ? std::dynamic_pointer_cast<Screen>(navigation->topViewController())
                          : nullptr;
    }
    // Half a second lets the list's presentation finish. A missing list is only a non-fatal
    // failure, so callers check the result.
    std::shared_ptr<BookMarksViewController> openBookmarks() {
        toolbarItem("Bookmarks")->simulateTap();
        time.runFor(0.5);
        auto list = presented<BookMarksViewController>();
        EXPECT_TRUE(list);
        return list;
    }
    BookMarkManager& bookmarks = BookMarkManager::sharedManager();
};

TEST_F(BrowserToolbar, FullScreenTwiceBringsTheBarsAndTheImageBack) {
    auto& application = ui::Application::sharedApplication();
    const auto resize = toolbarItem("Full Screen");
    ASSERT_TRUE(resize);
    // The first tap enters full screen: the button shows the zoom-in image and the tab bar and
    // status bar hide.
    resize->simulateTap();
    EXPECT_EQ(resize->imageName(), "zoomin_icon.png");
    EXPECT_TRUE(tabs->tabBarHidden());
    EXPECT_TRUE(browser->isTabBarHidden());
    EXPECT_TRUE(application.statusBarHidden());
    resize->simulateTap();
    EXPECT_EQ(resize->imageName(), "zoomout_icon.png");
    EXPECT_FALSE(tabs->tabBarHidden());
    EXPECT_FALSE(application.statusBarHidden());
}

TEST_F(BrowserToolbar, HoldingBackListsEarlierPagesAndAChoiceJumpsHalfASecondLater) {
    browser->viewStringMode1("http://c.test/");
    const auto back = toolbarItem("Back");
    const auto forward = toolbarItem("Forward");
    // No earlier page: nothing opens; a short press is no hold; a hold on a control with
    // nothing to list opens nothing.
    back->simulateLongPress(1.5);
    EXPECT_FALSE(root->presentedViewController());
    // Three entries with the current index 2: two pages back, none forward.
    engineOf(front()).history = {
        {{1, "http://a.test/", ""}, {2, "http://b.test/", "<i>B</i>"}, {3, "http://c.test/", "C"}},
        2};
    // The finished load makes the browser reread the engine's history, enabling Back.
    browser->browserWebViewDidFinishLoad(front());
    // A 0.9 press is not a hold: it returns false and opens nothing.
    EXPECT_FALSE(back->simulateLongPress(0.9));
    EXPECT_FALSE(root->presentedViewController());
    // Forward is enabled by hand, yet with nothing after index 2 the hold opens no list.
    forward->setEnabled(true);
    EXPECT_TRUE(forward->simulateLongPress(1.5));
    EXPECT_FALSE(root->presentedViewController());

    back->simulateLongPress(1.5);
    time.runFor(0.5);
    // The list shows the two earlier pages, oldest first, without the current one.
    const auto list = presented<BackForwardListViewController>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title(), "History");
    auto& table = *list->mainTableView();
    ASSERT_EQ(table.numberOfRowsInSection(0), 2u);
    const auto untitled = table.cellForRowAtIndexPath(row(0));
    // A page with no title shows an empty title with its address as detail, and a marked-up title
    // shows as text.
    EXPECT_EQ(untitled->textLabel()->text(), "");
    EXPECT_EQ(untitled->detailTextLabel()->text(), "http://a.test/");
    EXPECT_EQ(table.cellForRowAtIndexPath(row(1))->textLabel()->text(), "<i>B</i>");

    table.simulateTapOnRowAtIndexPath(row(0));
    // After 0.4 the list is gone but no jump has been made; by 0.6 in all it has.
    time.runFor(0.4);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_TRUE(engineOf(front()).historyJumps.empty());
    time.runFor(0.2);
    EXPECT_EQ(engineOf(front()).historyJumps, std::vector<int>{1});
}

TEST_F(BrowserToolbar, TheBookmarkListOpensFoldersAndBookmarksAndKeepsTheHistoryRowOnTop) {
    auto folder = std::make_shared<BookMarkFolderItem>();
    bookmarks.createFolder(folder, "Work", nullptr);
    bookmarks.addBookMark(std::make_shared<BookMarkItem>(), "Inside", "http://in.test/", folder);
    bookmarks.addLinkToBookMarksLinkTitle("http://x.test/", "X");
    bookmarks.addLinkToBookMarksLinkTitle("http://y.test/", "Y");
    const auto list = openBookmarks();
    ASSERT_TRUE(list);
    auto& table = *list->mainTableView();
    EXPECT_EQ(list->title(), "Bookmarks");
    // The history row comes first, then the folder, then the bookmarks in the order they were
    // added.
    EXPECT_EQ(rows(table), (Strings{"History", "Work", "X", "Y"}));

    // Dragging onto the history row leaves the row where it was; a real move reorders.
    list->editButtonTapped();
    EXPECT_TRUE(table.editing());
    // A drop onto the history row is refused and the rows keep their order.
    table.simulateMoveRowAtIndexPathToIndexPath(row(3), row(0));
    EXPECT_EQ(rows(table), (Strings{"History", "Work", "X", "Y"}));
    table.simulateMoveRowAtIndexPathToIndexPath(row(3), row(2));
    EXPECT_EQ(rows(table), (Strings{"History", "Work", "Y", "X"}));
    // A second tap ends editing, so the next tap opens the folder instead of editing it.
    list->editButtonTapped();

    // A folder opens its own list; a bookmark there goes to the browser 0.25 s later.
    table.simulateTapOnRowAtIndexPath(row(1));
    time.runFor(0.5);
    const auto inner = presented<BookMarksViewController>();
    // The folder's list is a new controller pushed over the first and titled with the folder's
    // name.
    ASSERT_TRUE(inner && inner != list);
    EXPECT_EQ(inner->title(), "Work");
    EXPECT_EQ(rows(*inner->mainTableView()), Strings{"Inside"});
    inner->mainTableView()->simulateTapOnRowAtIndexPath(row(0));
    time.runFor(0.2);
    // At 0.2 the list is still presented; the 0.1 after it passes the close.
    EXPECT_TRUE(root->presentedViewController());
    time.runFor(0.1);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(engineOf(front()).loads.back(), "http://in.test/");
}

TEST_F(BrowserToolbar, TheEditorCreatesFoldersAndMovesBookmarksThroughThePicker) {
    bookmarks.addLinkToBookMarksLinkTitle("http://x.test/", "X");
    const auto list = openBookmarks();
    ASSERT_TRUE(list);
    list->editButtonTapped();
    const auto navigation = list->navigationController();

    // New folder: an empty name adds nothing, a name adds it.
    list->newFolderButtonTapped();
    time.runFor(0.5);
    auto editor =
        std::dynamic_pointer_cast<EditBookMarksViewController>(navigation->topViewController());
    ASSERT_TRUE(editor);
    // Return with the name empty leaves the editor without creating a folder.
    editor->nameTextField()->simulateReturnKey();
    time.runFor(0.5);
    EXPECT_EQ(bookmarks.bookMarkFolderItemsArray()->size(), 0u);
    list->newFolderButtonTapped();
    time.runFor(0.5);
    editor =
        std::dynamic_pointer_cast<EditBookMarksViewController>(navigation->topViewController());
    // The new editor focuses its name field on opening.
    ASSERT_TRUE(editor && editor->nameTextField()->isFirstResponder());
    editor->nameTextField()->simulateTyping("Reading");
    editor->nameTextField()->simulateReturnKey();
    time.runFor(0.5);
    // Return with a name saves the folder and goes back to the list, where the folder follows the
    // bookmark.
    EXPECT_EQ(navigation->topViewController(), list);
    EXPECT_EQ(rows(*list->mainTableView()), (Strings{"History", "X", "Reading"}));

    // The bookmark's editor: another folder chosen in the picker, then Return moves it there.
    list->mainTableView()->simulateTapOnRowAtIndexPath(row(1));
    time.runFor(0.5);
    editor =
        std::dynamic_pointer_cast<EditBookMarksViewController>(navigation->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->title(), "Edit Bookmarks");
    EXPECT_EQ(editor->linkTextField()->text(), "http://x.test/");
    // Row 0 of section 1 is the editor's folder row; tapping it pushes the folder picker.
    editor->mainTableView()->simulateTapOnRowAtIndexPath(
        ui::IndexPath::indexPathForRowInSection(0, 1));
    time.runFor(0.5);
    const auto picker = std::dynamic_pointer_cast<BookMarkFolderPickerViewController>(
        navigation->topViewController());
    ASSERT_TRUE(picker);
    // The picker lists the top level as "Bookmarks" and then the folder.
    EXPECT_EQ(pickerRows(*picker), (Strings{"Bookmarks", "Reading"}));
    picker->mainTableView()->simulateTapOnRowAtIndexPath(row(1));
    time.runFor(0.5);
    // Picking a folder returns to the editor.
    ASSERT_EQ(navigation->topViewController(), editor);
    editor->nameTextField()->simulateBackspace();
    editor->nameTextField()->simulateBackspace();  // an empty name keeps the old one
    editor->nameTextField()->simulateReturnKey();
    time.runFor(0.5);
    // Return saves the bookmark into Reading under its old name, so only the folder is left at the
    // top level.
    EXPECT_EQ(rows(*list->mainTableView()), (Strings{"History", "Reading"}));
    const auto reading =
        std::static_pointer_cast<BookMarkFolderItem>(bookmarks.bookMarkItemsArray()->at(0));
    ASSERT_EQ(reading->bookMarkItemsArray()->size(), 1u);
    EXPECT_EQ(reading->bookMarkItemsArray()->at(0)->name(), "X");

    // Deleting the folder takes it out of the picker too.
    list->mainTableView()->simulateCommitEditingStyleForRowAtIndexPath(row(1));
    EXPECT_EQ(rows(*list->mainTableView()), Strings{"History"});
    // Deleting the folder removes X with it, and the saved bookmarks file holds an empty array.
    EXPECT_TRUE(bookmarks.bookMarkFolderItemsArray()->empty());
    const auto onDisk =
        platform::fnd::readArrayFromFile((home.settings() / "bookmarks.plist").string());
    ASSERT_TRUE(onDisk);
    EXPECT_TRUE(onDisk->empty());
}

TEST_F(BrowserToolbar, TheHistoryScreenOpensDeletesAndClears) {
    auto& history = HistoryManager::sharedManager();
    history.addLinkToHistoryLinkTitle("http://one.test/", "One");
    history.addLinkToHistoryLinkTitle("http://two.test/", "<script>Two</script>");
    const auto list = openBookmarks();
    ASSERT_TRUE(list);
    list->mainTableView()->simulateTapOnRowAtIndexPath(row(0));
    time.runFor(0.5);
    const auto screen = presented<HistoryViewController>();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), "History");
    auto& table = *screen->mainTableView();
    // "Two" was added last and is listed first, its markup shown as text.
    EXPECT_EQ(rows(table), (Strings{"<script>Two</script>", "One"}));
    // The swipe brings up the delete button, and the confirmation tap removes the entry from both
    // screen and manager.
    ASSERT_TRUE(table.simulateSwipeToDeleteRowAtIndexPath(row(1)));
    ASSERT_TRUE(table.simulateDeleteConfirmationTap());
    EXPECT_EQ(rows(table), Strings{"<script>Two</script>"});
    EXPECT_EQ(history.historyItemsInternalArray().size(), 1u);

    table.simulateTapOnRowAtIndexPath(row(0));
    // After 0.3 the screen is dismissed and the entry's link is loaded.
    time.runFor(0.3);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(engineOf(front()).loads.back(), "http://two.test/");

    openBookmarks()->mainTableView()->simulateTapOnRowAtIndexPath(row(0));
    time.runFor(0.5);
    const auto again = presented<HistoryViewController>();
    ASSERT_TRUE(again);
    // Clearing empties the screen and the manager, and saves an empty array to history.plist.
    again->clearButtonTapped();
    EXPECT_TRUE(rows(*again->mainTableView()).empty());
    EXPECT_TRUE(history.historyItemsInternalArray().empty());
    EXPECT_EQ(platform::fnd::readArrayFromFile((home.settings() / "history.plist").string()),
              platform::fnd::Value::Array{});
}

TEST_F(BrowserToolbar, AnEntryOfAnEarlierDayOpensFromItsDaysScreen) {
    namespace fnd = platform::fnd;
    // Three days of 86400 seconds before now, so the entry falls on an earlier day.
    const fnd::Date earlier{fnd::Date::now().timeIntervalSinceReferenceDate - 3 * 86400.0};
    // One entry is written straight to the history file; the write is expected to return nullopt
    // before the manager reloads it.
    ASSERT_EQ(fnd::writePropertyListToFile(
                  (home.settings() / "history.plist").string(),
                  fnd::Value(fnd::Value::Array{fnd::Value::Dictionary{{"title", "Old"},
                                                                      {"link", "http://old.test/"},
                                                                      {"lastVisitedDate", earlier},
                                                                      {"numOfTimesVisited", 2}}})),
              std::nullopt);
    HistoryManager::sharedManager().loadPlistsFromDisk();
    // The day row's text is the entry's local date in "EEEE, MMM d" form, the same text the day
    // screen takes as its title.
    const std::string day = fnd::localDateString(earlier, "EEEE, MMM d");

    openBookmarks()->mainTableView()->simulateTapOnRowAtIndexPath(row(0));
    time.runFor(0.5);
    const auto screen = presented<HistoryViewController>();
    ASSERT_TRUE(screen);
    // At first only the day row is listed; tapping it pushes a separate screen for that day
    // holding the entry.
    ASSERT_EQ(rows(*screen->mainTableView()), Strings{day});
    screen->mainTableView()->simulateTapOnRowAtIndexPath(row(0));
    time.runFor(0.5);
    const auto dayScreen = presented<HistoryViewController>();
    ASSERT_TRUE(dayScreen);
    ASSERT_NE(dayScreen, screen);
    EXPECT_EQ(dayScreen->title(), day);
    ASSERT_EQ(rows(*dayScreen->mainTableView()), Strings{"Old"});

    dayScreen->mainTableView()->simulateTapOnRowAtIndexPath(row(0));
    time.runFor(0.3);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(engineOf(front()).loads.back(), "http://old.test/");
}

TEST_F(BrowserToolbar, ThePageInFrontIsAddedToTheBookmarksFromTheActionSheet) {
    browser->viewStringMode1("http://site.test/page");
    finishLoad(front(), "http://site.test/page");
    // The fake engine answers the title script with a title holding quotes, and an empty string
    // for any other script.
    engineOf(front()).scriptAnswer = [](const std::string& script) {
        return script == "document.title" ? std::string("Site \"page\"") : std::string();
    };
    toolbarItem("Actions")->simulateTap();
    const auto sheet = ui::ActionSheet::visibleSheet();
    ASSERT_TRUE(sheet);
    sheet->simulateButtonTap(sheet->indexOfButtonWithTitle("Add Bookmark"));
    time.runFor(0.5);
    const auto editor = presented<EditBookMarksViewController>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->title(), "Add Bookmark");
    // The editor is filled with the script's title verbatim and the page's address.
    EXPECT_EQ(editor->nameTextField()->text(), "Site \"page\"");
    EXPECT_EQ(editor->linkTextField()->text(), "http://site.test/page");
    // The right bar button saves: the editor is dismissed and one bookmark with those values is
    // stored.
    editor->navigationItem()->rightBarButtonItem()->simulateTap();
    time.runFor(0.5);
    EXPECT_FALSE(root->presentedViewController());
    ASSERT_EQ(bookmarks.bookMarkItemsArray()->size(), 1u);
    const auto& added = static_cast<BookMarkItem&>(*bookmarks.bookMarkItemsArray()->at(0));
    EXPECT_EQ(added.name(), "Site \"page\"");
    EXPECT_EQ(added.link(), "http://site.test/page");
}

using test::TabletDevice;

// TabletDevice is the first base, so the tablet is in place before the screen is built and shown.
class TabletToolbar : private TabletDevice, public test::BrowserScreenTest {
  protected:
    TabletToolbar() { show(); }
    // The tablet's controls are buttons in the navigation bar, found by accessibility label; the
    // static cast assumes the found view is a button.
    std::shared_ptr<ui::Button> control(const std::string& label) {
        for (const auto& view : browser->navigationBarItem()->subviews())
            if (view->accessibilityLabel() == label)
                return std::static_pointer_cast<ui::Button>(view);
        ADD_FAILURE() << "no " << label;
        return nullptr;
    }
    // Fires the button as a touch-up inside would.
    static void press(ui::Button& button) {
        button.sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    }
};

TEST_F(TabletToolbar, BookmarksAndTheBackListOpenInPopoversThatAChoiceCloses) {
    BookMarkManager::sharedManager().addLinkToBookMarksLinkTitle("http://x.test/", "X");
    browser->viewStringMode1("http://b.test/");
    press(*control("Bookmarks"));
    const auto popover = browser->bookmarksPopoverController();
    ASSERT_TRUE(popover && popover->popoverVisible());
    // The bookmarks popover points up, and its list asks for 320 by 500.
    EXPECT_EQ(popover->popoverArrowDirection(), ui::kPopoverArrowDirectionUp);
    const auto navigation =
        std::dynamic_pointer_cast<ui::NavigationController>(popover->contentViewController());
    const auto list =
        std::dynamic_pointer_cast<BookMarksViewController>(navigation->topViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->preferredContentSize(), (ui::Size{320, 500}));
    // Row 1 is X, after the history row. Choosing it closes the popover, clears the browser's
    // pointer to it and loads the link.
    list->mainTableView()->simulateTapOnRowAtIndexPath(row(1));
    time.runFor(0.3);
    EXPECT_FALSE(popover->popoverVisible());
    EXPECT_FALSE(browser->bookmarksPopoverController());
    EXPECT_EQ(engineOf(front()).loads.back(), "http://x.test/");

    engineOf(front()).history = {{{1, "http://a.test/", "A"}, {2, "http://b.test/", "B"}}, 1};
    // A one-second press on Back opens the back list as a popover.
    ui::simulateLongPress(*control("Back"), {5, 5}, 1.0);
    const auto backList = browser->backForwardListPopoverController();
    ASSERT_TRUE(backList && backList->popoverVisible());
    // Closed by a tap outside, it is forgotten.
    backList->simulateTapOutside();
    EXPECT_FALSE(browser->backForwardListPopoverController());
}

TEST_F(TabletToolbar, TheDownloadsPopoverIsMadeOnceAndKeptForLater) {
    auto downloads = std::make_shared<DownloadsViewController>();
    // The navigation controller wrapping the downloads screen is the content the popover is
    // expected to show.
    const auto navigation = std::make_shared<ui::NavigationController>(downloads);
    DownloadsManager::sharedManager().setDownloadsViewController(downloads);
    press(*control("Downloads"));
    const auto popover = browser->downloadsPopoverController();
    ASSERT_TRUE(popover && popover->popoverVisible());
    EXPECT_EQ(popover->contentViewController(), navigation);
    // The popover and the downloads screen point at each other.
    EXPECT_EQ(downloads->popoverController(), popover);
    popover->simulateTapOutside();
    EXPECT_FALSE(popover->popoverVisible());
    press(*control("Downloads"));
    // A second press reuses the same popover instead of making another.
    EXPECT_EQ(browser->downloadsPopoverController(), popover);
    EXPECT_TRUE(popover->popoverVisible());
    // Going to the background closes it, and it stays for the next time.
    browser->applicationDidEnterBackground(ui::Application::sharedApplication());
    EXPECT_FALSE(popover->popoverVisible());
    EXPECT_EQ(browser->downloadsPopoverController(), popover);
    // So does leaving the browser for another tab.
    press(*control("Downloads"));
    ASSERT_TRUE(popover->popoverVisible());
    // Selecting root tab 1 leaves the browser and closes the popover.
    ASSERT_TRUE(tabs->simulateTabTap(1));
    EXPECT_FALSE(popover->popoverVisible());
    EXPECT_EQ(browser->downloadsPopoverController(), popover);
    // The screen and its popover hold each other for the life of the program; not here.
    downloads->setPopoverController(nullptr);
    DownloadsManager::sharedManager().setDownloadsViewController(nullptr);
}

TEST_F(TabletToolbar, FullScreenFollowsTheButtonsSelection) {
    const auto resize = control("Full Screen");
    press(*resize);
    // The button's selected state tracks full screen, with the tab bar hidden while it is
    // selected.
    EXPECT_TRUE(resize->selected());
    EXPECT_TRUE(tabs->tabBarHidden());
    press(*resize);
    EXPECT_FALSE(resize->selected());
    EXPECT_FALSE(tabs->tabBarHidden());
}

}  // namespace
}  // namespace corvanella
