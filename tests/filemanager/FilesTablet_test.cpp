// The Files screen on a tablet: the album-art picker comes in a popover from the add button, and
// picking a picture closes it and puts the picture into the selected songs a moment later.
#include <gtest/gtest.h>

#include "core/util/UtilitiesManager.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/PopoverController.h"
#include "tests/filemanager/FilesFixture.h"
#include "tests/support/ChosenDevice.h"

namespace corvanella {
namespace {

namespace svc = platform::services;
namespace ui = platform::ui;

class FilesOnATablet : private test::TabletDevice, public test::FilesScreenTest {
  protected:
    FilesOnATablet() { EXPECT_TRUE(UtilitiesManager::sharedInstance().is_iPad()); }
    ~FilesOnATablet() override {
        for (const auto& popover : ui::PopoverController::visiblePopovers())
            popover->dismissPopoverAnimated(false);
    }

    // Opens the album-art picker for the selection; answers the picker in its popover.
    std::shared_ptr<svc::ImagePickerController> openAlbumArtPicker() {
        if (!files->addToButton()->simulateTap()) return nullptr;
        const auto sheet = ui::ActionSheet::visibleSheet();
        if (!sheet ||
            !sheet->simulateButtonTap(sheet->indexOfButtonWithTitle("Add/Change Album Art")))
            return nullptr;
        const auto popovers = ui::PopoverController::visiblePopovers();
        if (popovers.size() != 1) return nullptr;
        EXPECT_EQ(popovers[0]->anchorBarButtonItem().lock(), files->addToButton());
        EXPECT_EQ(popovers[0]->popoverArrowDirection(), ui::kPopoverArrowDirectionDown);
        return std::dynamic_pointer_cast<svc::ImagePickerController>(
            popovers[0]->contentViewController());
    }
};

TEST_F(FilesOnATablet, TheAlbumArtPickerIsAPopoverFromTheAddButton) {
    const auto songPath = home.documents() / "a.mp3";
    ASSERT_TRUE(
        test::writeAudioFile(songPath.string(), test::audioShape(test::AudioFileKind::Mp3Cbr, 1)));
    show();
    files->editBarButtonTapped();
    tap("a.mp3");

    // Cancelling closes the popover and changes nothing.
    auto picker = openAlbumArtPicker();
    ASSERT_NE(picker, nullptr);
    files->imagePickerControllerDidCancel(*picker);
    EXPECT_TRUE(ui::PopoverController::visiblePopovers().empty());

    const std::string before = read("a.mp3");
    picker = openAlbumArtPicker();
    ASSERT_NE(picker, nullptr);
    files->imagePickerControllerDidFinishPickingMediaWithInfo(
        *picker, {ui::Image::imageWithData(test::smallPNG()), nullptr});
    EXPECT_TRUE(ui::PopoverController::visiblePopovers().empty());
    time.runFor(0.4);
    EXPECT_EQ(read("a.mp3"), before) << "not before half a second";
    ASSERT_TRUE(time.runUntil([&] { return read("a.mp3") != before; }, 60));
    ASSERT_TRUE(
        time.runUntil([] { return !FileUtilsManager::sharedInstance().isProcessing(); }, 60));
}

}  // namespace
}  // namespace corvanella
