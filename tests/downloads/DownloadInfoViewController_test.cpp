/*
 * Checks the screen that shows one download's address and folder, and checks how the badge view
 * sizes itself. The InfoScreen fixture puts a navigation controller in a visible window. show
 * builds a fresh item whose file is named talk.mp3, hands it to a new info controller and pushes
 * that controller. row reads the cell of a section's first row from the controller's table. The
 * badge tests need no window: they build the view directly or from supplied outlets, then read its
 * frames, image and hidden flag after each text change.
 */
#include "downloads/DownloadInfoViewController.h"

#include <gtest/gtest.h>

#include "core/filestore/FileItem.h"
#include "downloads/BadgeIconView.h"
#include "downloads/DownloadItem.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/StretchableImage.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TextMetrics.h"
#include "platform/uikit/TextView.h"
#include "platform/uikit/Window.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"

namespace corvanella {
namespace {

namespace ui = platform::ui;

class InfoScreen : public ::testing::Test {
  protected:
    test::TempHome home;
    test::VirtualTime time;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<ui::NavigationController> navigation =
        std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());

    // The window is made key and visible before any controller is pushed, so pushed screens sit in
    // a visible window when rows are read.
    InfoScreen() {
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
    }
    // The destructor body runs before the fields are destroyed, so the navigation stack is
    // detached from the window while time and home still exist.
    ~InfoScreen() override { window->setRootViewController(nullptr); }

    // Pushed without animation so the controller is on top at once, with no virtual time to run.
    std::shared_ptr<DownloadInfoViewController> show(const std::string& url,
                                                     const std::string& folder) {
        auto item = std::make_shared<DownloadItem>();
        item->setUrlString(url);
        item->fileItem()->setName("talk.mp3");
        item->fileItem()->setFolderPath(folder);
        auto info = std::make_shared<DownloadInfoViewController>();
        info->setDownloadItem(item);
        navigation->pushViewControllerAnimated(info, false);
        return info;
    }
    // The cast yields null when the row holds another kind of cell, which the tests' null checks
    // catch.
    static std::shared_ptr<DownloadInfoTablelViewCell> row(DownloadInfoViewController& info,
                                                           std::size_t section) {
        return std::dynamic_pointer_cast<DownloadInfoTablelViewCell>(
            info.mainTableView()->cellForRowAtIndexPath({section, 0}));
    }
};

TEST_F(InfoScreen, ShowsTheAddressAndTheFolder) {
    // An empty folder path is shown as "Files". Only the address label takes touches, and a tap on
    // the address row is expected to report false.
    const auto info = show("http://example.org/talk.mp3", "");
    EXPECT_EQ(info->title(), "talk.mp3");
    const auto address = row(*info, 0);
    const auto folder = row(*info, 1);
    ASSERT_NE(address, nullptr);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(address->linkLabel()->text(), "http://example.org/talk.mp3");
    EXPECT_TRUE(address->linkLabel()->userInteractionEnabled());
    EXPECT_EQ(address->linkLabel()->textColor(), ui::Color::grayColor());
    EXPECT_EQ(folder->linkLabel()->text(), "Files");
    EXPECT_FALSE(folder->linkLabel()->userInteractionEnabled());
    EXPECT_EQ(folder->selectionStyle(), ui::TableViewCellSelectionStyle::None);
    EXPECT_FALSE(info->mainTableView()->simulateTapOnRowAtIndexPath({0, 0}));
}

TEST_F(InfoScreen, ANestedFolderShowsItsOwnNameAndALongAddressWraps) {
    // 200 letters in bold 16 at a width of 280 wrap past two lines, which the check below confirms
    // before the heights are compared.
    const std::string longURL = "http://example.org/" + std::string(200, 'a') + ".mp3";
    const auto info = show(longURL, "Music/Talks");
    EXPECT_EQ(row(*info, 1)->linkLabel()->text(), "Talks");
    const double textHeight =
        ui::sizeOfTextConstrainedToSize(longURL, ui::Font::boldSystemFontOfSize(16), {280, 9999})
            .height;
    EXPECT_GT(textHeight, 2 * ui::lineHeightOfFont(ui::Font::boldSystemFontOfSize(16)));
    // The label adds 10 to the measured text height and the row adds 25. For example, a text
    // height of 60 gives a label of 70 and a row of 85, while the folder row keeps the standard
    // 44.
    EXPECT_EQ(info->linkLabelSize().height, textHeight + 10);
    EXPECT_EQ(info->mainTableView()->rectForRowAtIndexPath({0, 0}).height(), textHeight + 25);
    EXPECT_EQ(info->mainTableView()->rectForRowAtIndexPath({1, 0}).height(), 44);
    EXPECT_EQ(row(*info, 0)->linkLabel()->frame().height(), textHeight + 10);
}

TEST(BadgeView, KeepsItsFirstWidthForShortTextsAndWidensForLongOnes) {
    const test::TempHome home;
    const auto badge = BadgeIconView::makeWithFrame({{0, 0}, {40, 20}});
    // The badge image stretches between caps of half its size, in whole points.
    const auto image =
        std::dynamic_pointer_cast<ui::StretchableImage>(badge->backgroundImageView()->image());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->name(), "UIButtonBarBadge.png");
    // Caps are half the image size cut to whole points, so an image 19 wide gets a left cap of 9.
    EXPECT_EQ(image->leftCapWidth(), static_cast<long>(image->size().width / 2));
    EXPECT_EQ(image->topCapHeight(), static_cast<long>(image->size().height / 2));
    EXPECT_GT(image->leftCapWidth(), 0);
    badge->setBadgeText("3");  // 10.2 points wide: narrower than 40 - 10
    EXPECT_EQ(badge->origWidth(), 40);
    EXPECT_EQ(badge->frame().width(), 40);
    // A text narrower than 40 minus 10 keeps the original width of 40. The label then spans 40
    // minus 12, which is 28, at x 6, leaving 6 on each side.
    EXPECT_EQ(badge->label()->frame().width(), 28);
    EXPECT_EQ(badge->label()->frame().origin.x, 6);
    EXPECT_EQ(badge->label()->text(), "3");
    EXPECT_FALSE(badge->hidden());

    const std::string wide = "12345";  // 51 points at the label's 17
    badge->setBadgeText(wide);
    const double width = ui::sizeOfText(wide, badge->label()->font()).width;
    // Wider text grows the badge to the text width plus 12, so 51 points gives 63. The label stays
    // at x 6 and the remembered first width stays 40.
    EXPECT_EQ(badge->frame().width(), width + 12);
    EXPECT_EQ(badge->backgroundImageView()->frame().width(), width + 12);
    EXPECT_EQ(badge->label()->frame().origin.x, 6);
    EXPECT_EQ(badge->origWidth(), 40);

    // No text hides the badge.
    badge->setBadgeText(std::nullopt);
    EXPECT_TRUE(badge->hidden());
}

TEST(BadgeView, OneFromAnInterfaceFileSetsItselfUpWhenItsOutletsAreThere) {
    const test::TempHome home;
    test::VirtualTime time;
    const auto badge = BadgeIconView::makeFromInterfaceFile(
        std::make_shared<ui::ImageView>(), std::make_shared<ui::Label>(), {{0, 0}, {30, 20}});
    // With outlets supplied, the background image is set only once virtual time runs, so this
    // setup happens after construction rather than inside it.
    EXPECT_EQ(badge->backgroundImageView()->image(), nullptr);
    time.runFor(0.1);
    EXPECT_NE(badge->backgroundImageView()->image(), nullptr);
    badge->setBadgeText(std::nullopt);
    EXPECT_TRUE(badge->hidden());
    // The first width is taken from the frame given at construction.
    EXPECT_EQ(badge->origWidth(), 30);
}

}  // namespace
}  // namespace corvanella
