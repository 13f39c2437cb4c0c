/*
 * Checks that the shared menu controller offers only the items the responder chain can perform,
 * starting at the target view or at the window's first responder, and that a tap sends the action
 * to the view that performs it. It also checks that the general pasteboard holds either text or an
 * image, never both at once. Both the menu controller and the pasteboard are shared by the whole
 * process, so the menu test restores items and visibility before it ends.
 */
#include "platform/uikit/MenuController.h"

#include <gtest/gtest.h>

#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/Window.h"

namespace platform::ui {
namespace {

// A view that copies and, while it holds something, shares.
class Holder : public View {
  public:
    bool canBecomeFirstResponder() const override { return true; }
    bool respondsToAction(const std::string& action) const override {
        return action == kCopyAction || action == "share:";
    }
    // Share is refused while holding is false; every other action gets View's own answer, which
    // for copy lets the item show.
    bool canPerformActionWithSender(const std::string& action, fnd::Object* sender) override {
        if (action == "share:" && !holding) return false;
        return View::canPerformActionWithSender(action, sender);
    }
    void performActionWithSender(const std::string& action, fnd::Object*) override {
        performed.push_back(action);
    }
    bool holding = false;
    std::vector<std::string> performed;
};

std::vector<std::string> titles(const std::vector<MenuItem>& items) {
    std::vector<std::string> shown;
    for (const auto& item : items) shown.push_back(item.title);
    return shown;
}

TEST(MenuController, ItOffersWhatTheChainCanPerformAndATapSendsItThere) {
    auto& menu = MenuController::sharedMenuController();
    const auto window = std::make_shared<Window>();
    const auto outer = std::make_shared<Holder>();
    const auto inner = std::make_shared<View>();
    window->addSubview(outer);
    outer->addSubview(inner);
    menu.setMenuItems({{"Share", "share:"}, {"Open", "open:"}});
    menu.setTargetRectInView({{1, 2}, {3, 4}}, inner);
    // Nothing is offered while the menu is hidden, and a tap on a hidden menu performs nothing.
    EXPECT_TRUE(titles(menu.shownItems()).empty()) << "not shown";
    EXPECT_FALSE(menu.simulateItemTap("Copy"));

    menu.setMenuVisibleAnimated(true, true);
    // Asked from the view up, as long as its window has no first responder.
    EXPECT_EQ(titles(menu.shownItems()), (std::vector<std::string>{"Copy"}));
    outer->holding = true;
    EXPECT_EQ(titles(menu.shownItems()), (std::vector<std::string>{"Copy", "Share"}));
    EXPECT_FALSE(menu.simulateItemTap("Open"));
    EXPECT_TRUE(menu.simulateItemTap("Share"));
    EXPECT_EQ(outer->performed, std::vector<std::string>{"share:"});
    // A tap that performs its action also hides the menu.
    EXPECT_FALSE(menu.menuVisible());

    // From the first responder of the window on: a field beside the holder reaches nothing.
    struct Focusable : View {
        bool canBecomeFirstResponder() const override { return true; }
    };
    const auto field = std::make_shared<Focusable>();
    window->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    menu.setMenuVisible(true);
    // With field as first responder the chain runs from field to the window and never passes the
    // holder, so no item is offered.
    EXPECT_TRUE(menu.shownItems().empty());
    // Undo the shared state so later tests meet no items and a hidden menu.
    field->removeFromSuperview();
    menu.setMenuItems({});
    menu.setMenuVisible(false);
}

TEST(Pasteboard, CopyingTextDropsTheImageAndTheOtherWayRound) {
    auto& board = Pasteboard::generalPasteboard();
    const auto image =
        Image::imageWithData({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13,
                              'I',  'H', 'D', 'R', 0,    0,    0,    2,    0, 0, 0, 3});
    ASSERT_TRUE(image);
    board.setString("http://127.0.0.1/file.zip");
    board.setImage(image);
    // Setting an image drops the text, and setting text drops the image.
    EXPECT_EQ(board.string(), std::nullopt);
    board.setString("again");
    EXPECT_EQ(board.image(), nullptr);
    EXPECT_EQ(board.string(), "again");
}

}  // namespace
}  // namespace platform::ui
