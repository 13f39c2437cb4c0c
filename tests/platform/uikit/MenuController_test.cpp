#include "platform/uikit/MenuController.h"

#include <gtest/gtest.h>

#include "platform/uikit/Pasteboard.h"

namespace platform::ui {
namespace {

TEST(MenuController, AnItemTapClosesTheMenuAndRunsTheItem) {
    auto& menu = MenuController::sharedMenuController();
    int copies = 0;
    menu.setMenuItems({{"Copy Link", [&] { ++copies; }}, {"Open", nullptr}});
    EXPECT_FALSE(menu.simulateItemTap("Copy Link")) << "not shown";
    menu.setMenuVisibleAnimated(true, true);
    EXPECT_FALSE(menu.simulateItemTap("Paste"));
    EXPECT_TRUE(menu.simulateItemTap("Copy Link"));
    EXPECT_EQ(copies, 1);
    EXPECT_FALSE(menu.menuVisible());
}

TEST(Pasteboard, CopyingTextDropsTheImageAndTheOtherWayRound) {
    auto& board = Pasteboard::generalPasteboard();
    const auto image =
        Image::imageWithData({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13,
                              'I',  'H', 'D', 'R', 0,    0,    0,    2,    0, 0, 0, 3});
    ASSERT_TRUE(image);
    board.setString("http://127.0.0.1/file.zip");
    board.setImage(image);
    EXPECT_EQ(board.string(), std::nullopt);
    board.setString("again");
    EXPECT_EQ(board.image(), nullptr);
    EXPECT_EQ(board.string(), "again");
}

}  // namespace
}  // namespace platform::ui
