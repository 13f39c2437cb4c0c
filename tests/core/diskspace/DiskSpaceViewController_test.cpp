/*
 * Drives the disk space screen through a navigation stack in a visible window and checks what it
 * shows before and after its background count of the application's storage. The fixture writes a
 * 300000-byte song into the documents folder, so the count has a known floor. push() shows the
 * screen, and virtual time's runUntil lets the count's result arrive. The tests cover the first
 * chart, the finished chart, dropping a result when the screen leaves early, and counting again on
 * every appearance.
 */
#include "core/diskspace/DiskSpaceViewController.h"

#include <gtest/gtest.h>

#include "core/filestore/FileManager.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Window.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"

namespace corvanella::test {
namespace {

namespace ui = platform::ui;

class DiskSpaceTest : public ::testing::Test {
  protected:
    // The window gets the navigation controller as its root before any push, so pushing makes the
    // screen appear and start its worker.
    DiskSpaceTest() {
        home.writeFile("Documents/song.mp3", std::string(300000, 'x'));
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
    }
    // The count's result comes through the main loop, which does not run here: what a test
    // reads right after the push is what the screen showed before any result.
    void push() { navigation->pushViewControllerAnimated(screen, false); }
    // Slice names in chart order; the first test expects Others, Free, App.
    std::vector<std::string> sliceNames() const {
        std::vector<std::string> names;
        for (const auto& slice : screen->pieChart()->slices()) names.push_back(slice.name);
        return names;
    }

    TempHome home;
    VirtualTime time;
    std::shared_ptr<ui::NavigationController> navigation =
        std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<DiskSpaceViewController> screen = std::make_shared<DiskSpaceViewController>();
};

TEST_F(DiskSpaceTest, TheFixedFiguresShowAtOnceAndTheApplicationsShareWhenCounted) {
    push();
    EXPECT_EQ(screen->title(), "Disk Space");
    EXPECT_TRUE(screen->hidesBottomBarWhenPushed());
    // The total label must match FileManager's own formatting of the total, so the screen and
    // FileManager agree on the figure.
    const auto total = FileManager::getTotalDiskSpaceInBytes();
    EXPECT_EQ(screen->totalDiskSizeLabel()->text(), FileManager::convertBytesToString(total));
    EXPECT_FALSE(screen->freeDiskSizeLabel()->text().empty());
    EXPECT_FALSE(screen->usedDiskSizeLabel()->text().empty());
    EXPECT_EQ(screen->CorvanellaDiskSizeLabel()->text(), "Calculating...");
    // Until the count arrives, the application's slice is hair-thin.
    ASSERT_TRUE(screen->pieChart());
    // Before the count, the chart holds three slices in this order, with the application's slice
    // last at exactly 0.00001. The chart's frame is 280 by 280 at x 10.
    EXPECT_EQ(sliceNames(), (std::vector<std::string>{"Others", "Free", "App"}));
    EXPECT_DOUBLE_EQ(screen->pieChart()->slices()[2].value, 0.00001);
    EXPECT_EQ(screen->pieChart()->slices()[2].color, (ui::Color{0, 191 / 255.0, 1, 1}));
    EXPECT_EQ(screen->pieChart()->frame(), (ui::Rect{{10, 0}, {280, 280}}));

    // Waits with a limit of 60 until the label leaves its first text; a false result means the
    // count never reported.
    ASSERT_TRUE(time.runUntil(
        [&] { return screen->CorvanellaDiskSizeLabel()->text() != "Calculating..."; }, 60));
    // The home holds the song, and little else.
    const auto& slices = screen->pieChart()->slices();
    ASSERT_EQ(slices.size(), 3u);
    // Slice values are shares of the total. The song alone gives at least 300000/total, with 0.1%
    // slack, and the application is held under 10e6 bytes' worth: on a disk of 100e9 bytes, the
    // share must lie between 3e-6 and 1e-4.
    EXPECT_GE(slices[2].value, 300000.0 / double(total) * 0.999);
    EXPECT_LT(slices[2].value, 10e6 / double(total));
    EXPECT_NE(screen->CorvanellaDiskSizeLabel()->text().find("KB"), std::string::npos);
    // The three shares together make up the whole disk, to within 1e-6.
    EXPECT_NEAR(slices[0].value + slices[1].value + slices[2].value, 1.0, 1e-6);
    EXPECT_EQ(screen->chartContainerView()->subviews().size(), 1u);  // the old chart is gone
    EXPECT_FALSE(screen->activityIndicatorView()->isAnimating());
}

TEST_F(DiskSpaceTest, LeavingBeforeTheCountEndsDropsItsResult) {
    push();
    const auto firstChart = screen->pieChart();
    const auto worker = screen->pieCreationThread();
    ASSERT_TRUE(worker);
    navigation->popViewControllerAnimated(false);  // before the main loop ran the count's result
    // Leaving clears the screen's handle on the worker and cancels it, but the worker still runs
    // to its end. The test waits for that and one more unit of time, then finds the label, chart
    // and spinner as they were, so the cancelled worker's result never reaches the screen.
    EXPECT_FALSE(screen->pieCreationThread());
    EXPECT_TRUE(worker->isCancelled());
    ASSERT_TRUE(time.runUntil([&] { return worker->isFinished(); }, 60));
    time.runFor(1);
    EXPECT_EQ(screen->CorvanellaDiskSizeLabel()->text(), "Calculating...");
    EXPECT_EQ(screen->pieChart(), firstChart);
    EXPECT_FALSE(screen->activityIndicatorView()->isAnimating());
}

TEST_F(DiskSpaceTest, EachAppearanceCountsAnew) {
    push();
    const auto firstWorker = screen->pieCreationThread();
    ASSERT_TRUE(firstWorker);
    ASSERT_TRUE(time.runUntil(
        [&] { return screen->CorvanellaDiskSizeLabel()->text() != "Calculating..."; }, 60));
    const double firstShare = screen->pieChart()->slices()[2].value;
    navigation->popViewControllerAnimated(false);
    // 2000000 more bytes move the next count into megabytes and raise the application's share
    // above the first one.
    home.writeFile("Documents/more.bin", std::string(2000000, 'y'));
    push();
    EXPECT_EQ(screen->CorvanellaDiskSizeLabel()->text(), "Calculating...");
    // Each push makes a new worker rather than reusing the finished one.
    EXPECT_NE(screen->pieCreationThread(), firstWorker);
    ASSERT_TRUE(time.runUntil(
        [&] { return screen->CorvanellaDiskSizeLabel()->text() != "Calculating..."; }, 60));
    EXPECT_GT(screen->pieChart()->slices()[2].value, firstShare);
    EXPECT_NE(screen->CorvanellaDiskSizeLabel()->text().find("MB"), std::string::npos);
}

}  // namespace
}  // namespace corvanella::test
