/*
 * Tests the add-download dialog as presented inside a navigation controller over a plain
 * presenting controller in a window. The present helper fills the dialog the way its callers do,
 * with the address in tempNameString, an optional name row and a name, then lets presentation
 * finish. tapDone presses the right bar button, and alertMessage reads the visible alert as title
 * and message. Caller plays the delegate, counting cancels and collecting every item handed over,
 * and can refuse items. A temporary home supplies the Documents folders the folder picker lists.
 */
#include "downloads/AddDViewController.h"

#include <gtest/gtest.h>

#include "core/filestore/FileItem.h"
#include "core/filestore/FolderItem.h"
#include "downloads/DownloadItem.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/Window.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"

namespace corvanella {
namespace {

namespace ui = platform::ui;

struct Caller : AddDViewControllerDelegate {
    // When false, respondsToAddDViewControllerWithDownloadItem reports the delegate as not taking
    // items.
    bool takesItems = true;
    std::vector<std::shared_ptr<DownloadItem>> items;
    int cancels = 0;
    bool respondsToAddDViewControllerWithDownloadItem() const override { return takesItems; }
    void addDViewControllerWithDownloadItem(AddDViewController&,
                                            const std::shared_ptr<DownloadItem>& item) override {
        items.push_back(item);
    }
    void addDViewControllerCancelled(AddDViewController&) override { ++cancels; }
};

class AddDialog : public ::testing::Test {
  protected:
    test::TempHome home;
    test::VirtualTime time;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<ui::ViewController> presenter = std::make_shared<ui::ViewController>();
    std::shared_ptr<Caller> caller = std::make_shared<Caller>();
    std::shared_ptr<AddDViewController> dialog = std::make_shared<AddDViewController>();

    AddDialog() {
        window->setRootViewController(presenter);
        window->makeKeyAndVisible();
        dialog->setDelegate(caller);
    }
    // Dismisses any alert a test left showing and takes the presenter out of the window.
    ~AddDialog() override {
        for (const auto& alert : ui::AlertView::shownAlerts())
            alert->dismissWithClickedButtonIndexAnimated(0, false);
        window->setRootViewController(nullptr);
    }

    // As the Downloads screen and the browser show it.
    void present(const std::string& address, bool naming = false, const std::string& name = {}) {
        // The address goes in as the temporary name, and the URL field shows it prefilled.
        dialog->setTempNameString(address);
        dialog->setNamingEnabledFlag(naming);
        dialog->setNameString(name);
        presenter->presentViewControllerAnimatedCompletion(
            std::make_shared<ui::NavigationController>(dialog), false);
        time.runFor(1);
    }
    void tapDone() { ASSERT_TRUE(dialog->navigationItem()->rightBarButtonItem()->simulateTap()); }
    static std::string alertMessage() {
        const auto alert = ui::AlertView::visibleAlert();
        // Empty when no alert is shown, otherwise title and message joined by " / ".
        return alert ? alert->title() + " / " + alert->message() : "";
    }
};

TEST_F(AddDialog, AddressesWithoutSchemeGetHttp) {
    const std::pair<std::string, std::string> cases[] = {
        {"example.org/files/a.zip", "http://example.org/files/a.zip"},
        {"//example.org/b.zip", "http://example.org/b.zip"},
        {"HTTP://example.org/c.zip", "HTTP://example.org/c.zip"},
        {"https://example.org/d.zip", "https://example.org/d.zip"},
        {"ftp://example.org/e.zip", "ftp://example.org/e.zip"},
        {"localhost", "localhost"},
        {"see http://example.org", "see http://example.org"},
    };
    for (const auto& [typed, fixed] : cases)
        EXPECT_EQ(AddDViewController::fixedAddress(typed), fixed) << typed;
}

TEST_F(AddDialog, DoneHandsOverAnItemForTheTypedAddress) {
    present("");
    EXPECT_EQ(dialog->title(), "Add Download");
    EXPECT_EQ(dialog->mainTableView()->numberOfRowsInSection(0), 1u);
    ASSERT_TRUE(dialog->urlTextField()->isFirstResponder());
    EXPECT_EQ(dialog->urlTextField()->placeholder(), "Address");
    ASSERT_TRUE(dialog->urlTextField()->simulateTyping("example.org/files/report.pdf"));
    tapDone();
    ASSERT_EQ(caller->items.size(), 1u);
    const auto& item = caller->items[0];
    EXPECT_EQ(item->urlString(), "http://example.org/files/report.pdf");
    // The file name is the last path component of the address, and the folder is the Documents
    // root with an empty path.
    EXPECT_EQ(item->fileItem()->name(), "report.pdf");
    EXPECT_EQ(item->fileItem()->folderPath(), "");
    EXPECT_EQ(item->downloadStatus(), DownloadStatus::New);
    // The dialog keeps the fixed address, not what was typed.
    EXPECT_EQ(dialog->tempNameString(), "http://example.org/files/report.pdf");
    time.runFor(1);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);  // a phone's dialog goes by itself
}

// Typing can follow the tap that opens the dialog, before its animation has ended.
TEST_F(AddDialog, TheFirstFieldTakesTheKeyboardAsTheDialogComesUp) {
    time.runFor(1);  // the presenting screen is on view
    // Without naming the URL field takes the keyboard; with naming the name field does.
    for (const bool naming : {false, true}) {
        auto shown = std::make_shared<AddDViewController>();
        shown->setDelegate(caller);
        shown->setTempNameString("");
        shown->setNamingEnabledFlag(naming);
        presenter->presentViewControllerAnimatedCompletion(
            std::make_shared<ui::NavigationController>(shown), true);
        const auto& field = naming ? shown->nameTextField() : shown->urlTextField();
        ASSERT_NE(field, nullptr);
        // Checked before any time runs, while the animated presentation is still under way.
        EXPECT_TRUE(field->isFirstResponder()) << naming;
        time.runFor(1);
        presenter->dismissViewControllerAnimatedCompletion(false);
        time.runFor(1);
    }
}

TEST_F(AddDialog, TheReturnKeyIsDone) {
    present("example.org/a.zip");
    // Return in the URL field does what the Done button does.
    ASSERT_TRUE(dialog->urlTextField()->simulateReturnKey());
    EXPECT_EQ(caller->items.size(), 1u);
}

TEST_F(AddDialog, DoneAsksForWhatIsMissingAndStaysOpen) {
    present("", true);
    EXPECT_EQ(dialog->mainTableView()->numberOfRowsInSection(0), 2u);
    ASSERT_TRUE(dialog->nameTextField()->isFirstResponder());
    tapDone();  // the name is asked for first, even with no address either
    EXPECT_EQ(alertMessage(), "Info / Please enter a name for the download");
    ui::AlertView::visibleAlert()->simulateButtonTap(0);
    ASSERT_TRUE(dialog->nameTextField()->simulateTyping("Holiday"));
    tapDone();
    EXPECT_EQ(alertMessage(), "Info / Please enter a URL for the download");
    EXPECT_TRUE(caller->items.empty());
    // Each missing field shows an alert and hands over no item, and the dialog stays presented.
    EXPECT_NE(presenter->presentedViewController(), nullptr);
    ui::AlertView::visibleAlert()->simulateButtonTap(0);
    dialog->urlTextField()->becomeFirstResponder();
    ASSERT_TRUE(dialog->urlTextField()->simulateTyping("example.org/movie.mp4"));
    tapDone();
    ASSERT_EQ(caller->items.size(), 1u);
    // The typed name stays in the dialog after the item is handed over.
    EXPECT_EQ(dialog->nameString(), "Holiday");
}

TEST_F(AddDialog, ADataEncodedImageCannotBeEdited) {
    // The special address constant shows in a field that cannot be edited.
    present(AddDViewController::kDataEncodedImage);
    const auto& field = dialog->urlTextField();
    EXPECT_FALSE(field->enabled());
    EXPECT_EQ(field->textColor(), ui::Color::lightGrayColor());
    EXPECT_EQ(field->clearButtonMode(), ui::TextFieldViewMode::Never);
    tapDone();
    ASSERT_EQ(caller->items.size(), 1u);
    // Both the address and the file name come out as the fixed text "Data Encoded Image".
    EXPECT_EQ(caller->items[0]->urlString(), "Data Encoded Image");
    EXPECT_EQ(caller->items[0]->fileItem()->name(), "Data Encoded Image");
}

TEST_F(AddDialog, ADelegateThatTakesNoItemsMakesDoneDoNothing) {
    caller->takesItems = false;
    present("");
    tapDone();
    // No alert appears even though the address is empty, so the delegate's answer is checked
    // before the fields are.
    EXPECT_EQ(ui::AlertView::visibleAlert(), nullptr);
    EXPECT_NE(presenter->presentedViewController(), nullptr);
}

TEST_F(AddDialog, CancelClosesTheDialogAndTellsTheDelegate) {
    present("example.org/a.zip");
    ASSERT_TRUE(dialog->navigationItem()->leftBarButtonItem()->simulateTap());
    // The delegate hears of the cancel at once, and the dismissal completes within the next
    // second.
    EXPECT_EQ(caller->cancels, 1);
    time.runFor(1);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

TEST_F(AddDialog, TheFolderComesFromThePickerAndTheRootShowsAsFiles) {
    // Gives the picker three rows: Files, Music and Live.
    std::filesystem::create_directories(home.documents() / "Music" / "Live");
    present("example.org/a.mp3");
    ASSERT_TRUE(dialog->urlTextField()->simulateTyping("?x=1"));
    // Section 1 row 0 is the folder row; tapping it pushes the picker onto the dialog's navigation
    // controller.
    ASSERT_TRUE(dialog->mainTableView()->simulateTapOnRowAtIndexPath({1, 0}));
    time.runFor(1);
    auto* navigation = dialog->navigationController();
    const auto picker =
        std::dynamic_pointer_cast<FolderPickerViewController>(navigation->topViewController());
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->folderItemsArray().size(), 3u);
    // With no folder chosen yet, the root row is preselected.
    EXPECT_EQ(picker->selectedFolderIndex(), 0);
    ASSERT_TRUE(picker->mainTableView()->simulateTapOnRowAtIndexPath({0, 2}));
    time.runFor(1);
    EXPECT_EQ(navigation->topViewController(), dialog);
    EXPECT_EQ(dialog->folderItem()->folderPath(), "Music/Live");
    // The folder row shows only the folder's name, Live, not its path.
    const auto folderRow = std::dynamic_pointer_cast<AddDownloadsTableViewCell>(
        dialog->mainTableView()->cellForRowAtIndexPath({1, 0}));
    ASSERT_NE(folderRow, nullptr);
    EXPECT_EQ(folderRow->textField()->text(), "Live");
    EXPECT_EQ(dialog->urlTextField()->text(), "example.org/a.mp3?x=1");  // kept over the picker

    // The root comes back from the picker as "Documents" and shows as "Files".
    ASSERT_TRUE(dialog->mainTableView()->simulateTapOnRowAtIndexPath({1, 0}));
    time.runFor(1);
    const auto again =
        std::dynamic_pointer_cast<FolderPickerViewController>(navigation->topViewController());
    ASSERT_NE(again, nullptr);
    // The earlier choice is preselected when the picker comes back.
    EXPECT_EQ(again->selectedFolderIndex(), 2);
    ASSERT_TRUE(again->mainTableView()->simulateTapOnRowAtIndexPath({0, 0}));
    time.runFor(1);
    // The root reaches the dialog named Documents and is stored as Files with an empty path.
    EXPECT_EQ(dialog->folderItem()->name(), "Files");
    EXPECT_EQ(dialog->folderItem()->folderPath(), "");
    tapDone();
    ASSERT_EQ(caller->items.size(), 1u);
    // Items made after choosing the root go to the Documents root.
    EXPECT_EQ(caller->items[0]->fileItem()->folderPath(), "");
}

TEST_F(AddDialog, AFolderRemovedMeanwhileFallsBackToFiles) {
    std::filesystem::create_directories(home.documents() / "Gone");
    present("example.org/a.zip");
    ASSERT_TRUE(dialog->mainTableView()->simulateTapOnRowAtIndexPath({1, 0}));
    time.runFor(1);
    const auto picker = std::dynamic_pointer_cast<FolderPickerViewController>(
        dialog->navigationController()->topViewController());
    ASSERT_TRUE(picker->mainTableView()->simulateTapOnRowAtIndexPath({0, 1}));
    time.runFor(1);
    EXPECT_EQ(dialog->folderItem()->folderPath(), "Gone");
    // Removes the chosen folder while the dialog is on screen.
    std::filesystem::remove(home.documents() / "Gone");
    // Hiding and showing the dialog again through its appearance calls makes it check the folder,
    // which no longer exists.
    dialog->beginAppearanceTransition(false, false);
    dialog->endAppearanceTransition();
    dialog->beginAppearanceTransition(true, false);
    dialog->endAppearanceTransition();
    EXPECT_EQ(dialog->folderItem()->name(), "Files");
    EXPECT_EQ(dialog->folderItem()->folderPath(), "");
}

}  // namespace
}  // namespace corvanella
