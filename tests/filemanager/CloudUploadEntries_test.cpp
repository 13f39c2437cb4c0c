// The two ways into the upload from the Files tab: the move sheet of edit mode and the file
// info screen. Each shows the cloud account list as the destination picker, with the records
// the upload is to take.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/hooks/Hook.h"
#include "filemanager/FileDetailViewController.h"
#include "platform/uikit/BarButtonItem.h"
#include "tests/filemanager/FilesFixture.h"
#include "transfer/cloud/TQFileServiceSessionListController.h"

namespace corvanella {
namespace {

namespace ui = platform::ui;

// Each test gets a fresh fixture. The constructor installs the account-list hook and gives the
// shared FileUtilsManager this screen's navigation controller. The destructor undoes both, so no
// later test inherits a presented picker, leftover records or this hook.
class UploadEntries : public test::FilesScreenTest {
  protected:
    UploadEntries() {
        // Static, so the pointer handed to the hook stays valid after the fixture that installed
        // it is gone.
        static SessionListMaker maker;
        Hook<CloudAccounts>::install(&maker);
        jobs().setParentFilesNavigationController(navigation);
    }
    ~UploadEntries() override {
        // Any presented picker is dismissed before the manager is reset, so the next test starts
        // with nothing presented over the tabs.
        if (const auto shown = tabs->presentedViewController())
            shown->dismissViewControllerAnimatedCompletion(false);
        jobs().resetForTesting();
        Hook<CloudAccounts>::install(nullptr);
    }
    // A single shared instance serves every test in the process, which is why the destructor has
    // to reset it.
    static FileUtilsManager& jobs() { return FileUtilsManager::sharedInstance(); }

    // The account list presented as the upload's picker, if it is up.
    std::shared_ptr<TQFileServiceSessionListController> picker() const {
        // Only a navigation controller presented over the tabs counts; any other presentation
        // yields null.
        const auto presented =
            std::dynamic_pointer_cast<ui::NavigationController>(tabs->presentedViewController());
        if (!presented) return nullptr;
        auto list = std::dynamic_pointer_cast<TQFileServiceSessionListController>(
            presented->viewControllers().front());
        // The list must be in folder-selection mode and report the manager as its delegate; a
        // plain account list presented for another purpose is not the upload's picker.
        return list && list->folderSelectionMode() && list->delegate() == &jobs() ? list : nullptr;
    }
    // The names keep the order of the manager's itemsArray, so callers sort them before comparing
    // against a fixed list.
    std::vector<std::string> selectedForUpload() const {
        std::vector<std::string> names;
        for (const auto& record : jobs().itemsArray())
            if (isSelected(record)) names.push_back(nameOf(record));
        return names;
    }
};

TEST_F(UploadEntries, TheMoveSheetOffersTheUploadFirstForTheSelectedRows) {
    file("a.txt");
    file("b.txt");
    folder("Docs");
    show();
    files->editBarButtonTapped();
    tap("a.txt");
    tap("Docs");
    ASSERT_TRUE(files->moveButton()->simulateTap());
    const auto sheet = ui::ActionSheet::visibleSheet();
    ASSERT_TRUE(sheet);
    ASSERT_GE(sheet->numberOfButtons(), 2);
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->firstOtherButtonIndex()), "Upload to Cloud");
    ASSERT_TRUE(sheet->simulateButtonTap(sheet->indexOfButtonWithTitle("Upload to Cloud")));
    // One second of test time lets the sheet close and the picker's presentation finish.
    time.runFor(1);
    EXPECT_TRUE(picker());
    auto selected = selectedForUpload();
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<std::string>{"Docs", "a.txt"}));
    // The manager takes the whole listing, with unselected b.txt carried along unmarked, not just
    // the two chosen rows.
    EXPECT_EQ(jobs().itemsArray().size(), files->itemsArray()->size());
}

TEST_F(UploadEntries, TheInfoScreenUploadsItsOneFile) {
    file("a.txt");
    file("b.txt");
    show();
    ASSERT_TRUE(
        files->mainTableView()->simulateAccessoryButtonTapOnRowAtIndexPath({0, indexOf("b.txt")}));
    time.runFor(0.5);
    const auto info = std::dynamic_pointer_cast<FileDetailViewController>(top());
    ASSERT_TRUE(info);
    const auto& actions = info->fileDetailOptionsArray().at(1);
    EXPECT_EQ(actions.back(), "Upload to Cloud");
    // The row index is section 1's last row, the same entry that actions.back() checked as the
    // upload action.
    ASSERT_TRUE(info->mainTableView()->simulateTapOnRowAtIndexPath({1, actions.size() - 1}));
    time.runFor(1);
    EXPECT_TRUE(picker());
    ASSERT_EQ(jobs().itemsArray().size(), 1u);
    EXPECT_EQ(selectedForUpload(), std::vector<std::string>{"b.txt"});
    // Besides the manager's copy, the Files screen's own record for the row is left marked as
    // selected.
    EXPECT_TRUE(isSelected(files->itemsArray()->at(indexOf("b.txt"))));  // the row's own record
}

}  // namespace
}  // namespace corvanella
