/*
 * Exercises the folder picker inside a real window and navigation stack, against a temporary home
 * whose Documents folder each test fills with directories. The Picker fixture pushes the picker
 * onto the navigation controller, reads its rows back as strings with one '>' per indentation
 * level, and fetches table cells for layout and check-mark checks. A Chooser delegate records
 * every folder the picker hands back. Virtual time drives the delayed delivery of a chosen folder
 * and the rotation reloads, so tests step the clock rather than wait.
 */
#include "core/views/FolderPickerViewController.h"

#include <gtest/gtest.h>

#include "core/filestore/FolderItem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/Window.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"

namespace corvanella {
namespace {

namespace ui = platform::ui;

// Records each folder the picker reports, in order, so a test can check both whether and when a
// choice arrived.
struct Chooser : FolderPickerViewControllerDelegate {
    std::vector<std::shared_ptr<FolderItem>> chosen;
    void folderPickerViewControllerFolderItemSelected(
        FolderPickerViewController&, const std::shared_ptr<FolderItem>& folder) override {
        chosen.push_back(folder);
    }
};

// Builds a folder item with only a name and a path set, the two fields the selection cases vary.
std::shared_ptr<FolderItem> folder(const std::string& name, const std::string& path) {
    auto item = std::make_shared<FolderItem>();
    item->setName(name);
    item->setFolderPath(path);
    return item;
}

class Picker : public ::testing::Test {
  protected:
    // Declared before the views, so the temporary home and virtual clock are constructed first and
    // destroyed last, around every window and controller the fixture makes.
    test::TempHome home;
    test::VirtualTime time;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<ui::ViewController> caller = std::make_shared<ui::ViewController>();
    std::shared_ptr<ui::NavigationController> navigation =
        std::make_shared<ui::NavigationController>(caller);
    std::shared_ptr<FolderPickerViewController> picker =
        std::make_shared<FolderPickerViewController>();
    std::shared_ptr<Chooser> chooser = std::make_shared<Chooser>();

    Picker() {
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        picker->setDelegate(chooser);
    }
    ~Picker() override { window->setRootViewController(nullptr); }

    // Paths are relative to Documents and may be nested, since create_directories makes every
    // missing parent.
    void folders(std::initializer_list<const char*> paths) {
        for (const char* path : paths) std::filesystem::create_directories(home.documents() / path);
    }
    // Sets the preselected folder before the push, so the picker already has it when it lists its
    // rows; with no argument nothing is preselected.
    void show(std::shared_ptr<FolderItem> selected = nullptr) {
        picker->setSelectedFolderItem(std::move(selected));
        navigation->pushViewControllerAnimated(picker, false);
    }
    // Renders each row as its indentation level in '>' signs followed by its name, an absent name
    // giving an empty string; the root reads "Files" and the folder A/B/C reads ">>>C".
    std::vector<std::string> rows() const {
        std::vector<std::string> names;
        for (const auto& item : picker->folderItemsArray())
            names.push_back(std::string(item->indentationLevel(), '>') + item->name().value_or(""));
        return names;
    }
    std::shared_ptr<FolderPickerTablelViewCell> cell(std::size_t row) {
        return std::dynamic_pointer_cast<FolderPickerTablelViewCell>(
            picker->mainTableView()->cellForRowAtIndexPath({0, row}));
    }
};

// A plain file in Documents does not count as a folder, so only the root row is listed and, with
// nothing preselected, no row is selected (-1).
TEST_F(Picker, ADocumentsFolderWithoutFoldersHasTheRootRowOnly) {
    home.writeFile("Documents/file.txt", "not a folder");
    show();
    EXPECT_EQ(picker->title(), "Folders");
    EXPECT_EQ(rows(), std::vector<std::string>{"Files"});
    EXPECT_EQ(picker->selectedFolderIndex(), -1);
}

// Each nested folder comes right after its parent, one level deeper, and keeps its full relative
// path.
TEST_F(Picker, FoldersFollowTheirParentsIndentedByDepth) {
    folders({"A/B/C"});
    show();
    EXPECT_EQ(rows(), (std::vector<std::string>{"Files", ">A", ">>B", ">>>C"}));
    EXPECT_EQ(picker->folderItemsArray()[3]->folderPath(), "A/B/C");
    const auto deep = cell(3);
    ASSERT_NE(deep, nullptr);
    // The row at depth 3 is expected 60 points right of the base offsets, 10 for the icon and 55
    // for the name.
    EXPECT_EQ(deep->folderImageView()->frame().origin.x, 10 + 60);
    EXPECT_EQ(deep->folderNameLabel()->frame().origin.x, 55 + 60);
    EXPECT_EQ(deep->folderNameLabel()->frame().width(), 181);
    EXPECT_EQ(deep->folderNameLabel()->text(), "C");
    EXPECT_NE(deep->folderImageView()->image(), nullptr);
}

TEST_F(Picker, TheSelectedFolderCarriesTheCheckMark) {
    // Rows are Files, >One, >>Same (One/Same), >Two, >>Same (Two/Same); the two Same rows share a
    // name, so the cases show the path picks the row: Two/Same is row 4, One/Same row 2, and
    // Three/Same, which does not exist, selects nothing (-1).
    folders({"One/Same", "Two/Same"});
    const struct {
        std::shared_ptr<FolderItem> selected;
        int row;
    } cases[] = {
        {folder("Files", ""), 0},
        {folder("Same", "Two/Same"), 4},
        {folder("Same", "One/Same"), 2},
        {folder("Same", "Three/Same"), -1},
    };
    // Each case pushes and pops the same picker, relying on it listing its rows anew at every
    // showing.
    for (const auto& c : cases) {
        show(c.selected);
        time.runFor(0.5);
        EXPECT_EQ(picker->selectedFolderIndex(), c.row) << c.selected->folderPath().value_or("");
        for (std::size_t row = 0; row < picker->folderItemsArray().size(); ++row) {
            // Exactly the selected row carries the check mark and every other row carries none.
            EXPECT_EQ(cell(row)->accessoryType() == ui::TableViewCellAccessoryType::Checkmark,
                      static_cast<int>(row) == c.row);
        }
        navigation->popViewControllerAnimated(false);
    }
}

TEST_F(Picker, TheChosenFolderArrivesHalfASecondAfterTheTapWhenThePickerHasGone) {
    folders({"Music"});
    show();
    ASSERT_TRUE(picker->mainTableView()->simulateTapOnRowAtIndexPath({0, 0}));
    EXPECT_TRUE(chooser->chosen.empty());
    time.runFor(0.4);
    EXPECT_TRUE(chooser->chosen.empty());
    // By 0.4 s the picker has already been popped back to the caller while the choice is still
    // held back.
    EXPECT_EQ(navigation->topViewController(), caller);
    time.runFor(0.1);
    ASSERT_EQ(chooser->chosen.size(), 1u);
    // The root comes back named Documents with an empty path, although its row reads Files.
    EXPECT_EQ(chooser->chosen[0]->name(), "Documents");
    EXPECT_EQ(chooser->chosen[0]->folderPath(), "");
}

TEST_F(Picker, APickerShownAgainListsTheFoldersAnew) {
    folders({"Early"});
    show();
    navigation->popViewControllerAnimated(false);
    folders({"Later"});
    show();
    // Files, Early and Later: the second showing sees the folder made while the picker was off
    // screen.
    EXPECT_EQ(picker->folderItemsArray().size(), 3u);
}

// Where the platform's rotation calls do not reach it, the picker hears the device itself,
// between adding and removing its listener, and reloads its rows for the new width.
TEST_F(Picker, ARotationListenerReloadsTheRowsAfterEachDeviceRotation) {
    // Loads the view without pushing the picker, so it hears rotations only through its own
    // listener.
    picker->view();  // laid over another screen, out of the controllers the platform rotates
    auto& loop = platform::fnd::RunLoop::main();
    const auto rotate = [](ui::DeviceOrientation orientation) {
        ui::Device::currentDevice().simulateOrientationChange(orientation);
    };
    picker->addRotationListener();
    picker->addRotationListener();  // once, however often added
    EXPECT_TRUE(picker->listensForRotation());
    rotate(ui::DeviceOrientation::LandscapeLeft);
    // A rotation is not handled at once but queued as a reloadTable perform request on the main
    // run loop, which has run within 0.1 s.
    EXPECT_TRUE(loop.hasPendingPerformRequest(picker.get(), "reloadTable"));
    time.runFor(0.1);
    EXPECT_FALSE(loop.hasPendingPerformRequest(picker.get(), "reloadTable"));
    picker->removeRotationListener();
    EXPECT_FALSE(picker->listensForRotation());
    rotate(ui::DeviceOrientation::Portrait);
    EXPECT_FALSE(loop.hasPendingPerformRequest(picker.get(), "reloadTable"));
    // A picker that goes away stops listening.
    picker->addRotationListener();
    // No expectation follows: the rotations and the time run after the picker is released only
    // have to complete.
    picker.reset();
    rotate(ui::DeviceOrientation::LandscapeLeft);
    time.runFor(0.2);
    rotate(ui::DeviceOrientation::Portrait);
}

// Inside a player's panel the platform does not turn the picker: only its listener hears the
// device turn, and the rows are drawn anew.
TEST_F(Picker, AListeningPickerRedrawsItsRowsWhenTheDeviceTurns) {
    folders({"Music"});
    // The panel, not the caller's navigation controller, holds the picker, and is brought on
    // screen through its appearance calls alone.
    const auto panel = std::make_shared<ui::NavigationController>(picker);
    panel->beginAppearanceTransition(true, false);
    panel->endAppearanceTransition();
    auto& device = ui::Device::currentDevice();
    // Writes a marker into the root row's label, turns the device and returns what the label reads
    // a moment later: the root name again if the rows were reloaded, the marker if not.
    const auto turnTo = [&](ui::DeviceOrientation orientation) {
        cell(0)->folderNameLabel()->setText("stale");
        device.simulateOrientationChange(orientation);
        time.runFor(0.1);
        return cell(0)->folderNameLabel()->text();
    };
    picker->addRotationListener();
    EXPECT_EQ(turnTo(ui::DeviceOrientation::LandscapeLeft), "Files");
    picker->removeRotationListener();
    EXPECT_EQ(turnTo(ui::DeviceOrientation::Portrait), "stale");
}

}  // namespace
}  // namespace corvanella
