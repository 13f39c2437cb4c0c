/*
 * Tests the browser's navigation bar item as laid out on a 320-wide phone screen. A recording
 * delegate logs each callback it gets as a short string. Each test drives the bar through its
 * fields, buttons and touches, then checks frames, shown text, the delegate's log or the fields'
 * looks. The fixture's members are built in declaration order, so the temporary home and virtual
 * time exist before the window and the bar are made.
 */
#include "browser/BrowserNavigationItem.h"

#include <gtest/gtest.h>

#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TouchSimulation.h"
#include "platform/uikit/Window.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"

namespace corvanella {
namespace {

namespace ui = platform::ui;

// The delegate appends one string per callback to calls, in the order the bar makes them; tests
// read the last entry or search the whole log.
struct RecordingBar : BrowserNavigationItemDelegate {
    std::vector<std::string> calls;
    void stopLoadingForBrowserNavigationItem(BrowserNavigationItem&) override {
        calls.push_back("stop");
    }
    void browserNavigationItemAddressBarStateChanged(BrowserNavigationItem&, bool on) override {
        calls.push_back(on ? "address on" : "address off");
    }
    void browserNavigationItemSearchBarStateChanged(BrowserNavigationItem&, bool on) override {
        calls.push_back(on ? "search on" : "search off");
    }
    // Every edit is let through, so simulated typing always reaches the field.
    bool browserNavigationItemTextFieldShouldChangeCharactersInRangeReplacementString(
        BrowserNavigationItem&, VLCRTextField&, ui::TextRange, const std::string&) override {
        return true;
    }
    void browserNavigationItemGotoUrl(BrowserNavigationItem&, const std::string& text) override {
        calls.push_back("go " + text);
    }
    void browserNavigationItemSearchString(BrowserNavigationItem&,
                                           const std::string& text) override {
        calls.push_back("search " + text);
    }
    void addressBarRefreshButtonTappedForBrowserNavigationItem(BrowserNavigationItem&) override {
        calls.push_back("refresh");
    }
    void addressBarStopButtonTappedForBrowserNavigationItem(BrowserNavigationItem&) override {
        calls.push_back("stop button");
    }
    void cancelButtonTappedForBrowserNavigationItem(BrowserNavigationItem&) override {
        calls.push_back("cancel");
    }
};

class BrowserNavigationItemTest : public ::testing::Test {
  protected:
    BrowserNavigationItemTest()
        : window_(std::make_shared<ui::Window>(ui::Rect{{0, 0}, {320, 568}})),
          bar_(BrowserNavigationItem::make({{0, 0}, {320, BrowserNavigationItem::kHeight}})) {
        window_->addSubview(bar_);
        bar_->setDelegate(&delegate_);
    }
    test::TempHome home_;
    test::VirtualTime time_;
    // Declared before window_ and bar_, the delegate is destroyed after them; the bar is given
    // only its address.
    RecordingBar delegate_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<BrowserNavigationItem> bar_;
};

TEST_F(BrowserNavigationItemTest, ThePhoneLayoutScalesWithTheScreen) {
    // The address field starts at x 5 and is 196 wide. The search field starts 8 further on at
    // 209, and with its 99 it ends at 308. The cancel button sits at x 320, the bar's right edge,
    // outside the bar while search is idle.
    EXPECT_EQ(bar_->addressTextField()->frame(), (ui::Rect{{5, 21}, {196, 31}}));
    EXPECT_EQ(bar_->searchTextField()->frame(), (ui::Rect{{209, 21}, {99, 31}}));
    EXPECT_EQ(bar_->searchBarCancelButton()->frame().origin.x, 320);
}

TEST_F(BrowserNavigationItemTest, AddressesAreShownShort) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://www.example.com/a", "example.com/a"},
        {"HTTPS://WWW.example.com/", "example.com/"},
        {"ftp://www.example.com/", "ftp://www.example.com/"},
        {"http://w", "w"},
        {"http://", "http://"},
    };
    for (const auto& [address, shown] : cases)
        EXPECT_EQ(BrowserNavigationItem::removeExtraStringFromURLString(std::string(address)),
                  shown);
    EXPECT_EQ(BrowserNavigationItem::removeExtraStringFromURLString(std::nullopt), "");
    // The field shows the short form with "%20" decoded to a space, while fullUrlString keeps the
    // address as it was set.
    bar_->setURL("http://www.example.com/a%20b");
    EXPECT_EQ(bar_->addressTextField()->text(), "example.com/a b");
    EXPECT_EQ(bar_->fullUrlString(), "http://www.example.com/a%20b");
}

TEST_F(BrowserNavigationItemTest, AnEditThatEndsWithoutGoShowsThePagesAddressAgain) {
    bar_->setURL("http://example.com/page");
    auto field = bar_->addressTextField();
    ASSERT_TRUE(field->becomeFirstResponder());
    // Editing shows the full address, not the short one.
    EXPECT_EQ(field->text(), "http://example.com/page");
    EXPECT_TRUE(bar_->isAddressBarActiveFlag());
    field->simulateClearButtonTap();
    field->simulateTyping("other.com");
    // Leaving the field without return drops what was typed; the short form and the full address
    // come back unchanged.
    field->resignFirstResponder();
    EXPECT_EQ(field->text(), "example.com/page");
    EXPECT_EQ(bar_->fullUrlString(), "http://example.com/page");
    EXPECT_FALSE(bar_->isAddressBarActiveFlag());

    ASSERT_TRUE(field->becomeFirstResponder());
    field->simulateClearButtonTap();
    field->simulateTyping("other.com");
    field->simulateReturnKey();
    // "address off" is the last call, so the go came before it; find is used because other calls
    // may come between.
    EXPECT_EQ(delegate_.calls.back(), "address off");
    EXPECT_NE(std::find(delegate_.calls.begin(), delegate_.calls.end(), "go other.com"),
              delegate_.calls.end());
    EXPECT_EQ(field->text(), "other.com");
}

TEST_F(BrowserNavigationItemTest, TheSearchFieldsReturnOnAPhoneSearchesNothing) {
    auto field = bar_->searchTextField();
    ASSERT_TRUE(field->becomeFirstResponder());
    field->simulateTyping("cats");
    // On the phone layout, return in the search field sends no search to the delegate.
    field->simulateReturnKey();
    EXPECT_EQ(std::find(delegate_.calls.begin(), delegate_.calls.end(), "search cats"),
              delegate_.calls.end());
    EXPECT_EQ(field->text(), "");  // the text waits for the next edit
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(field->text(), "cats");
}

TEST_F(BrowserNavigationItemTest, ReloadShowsATenthAtOnceAndTheLockFollowsTheTitle) {
    // A tap on reload shows the strip at once, filled to a tenth of its width.
    bar_->addressBarRefreshButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    const auto strip = bar_->addressTextField()->progressBar();
    EXPECT_FALSE(strip->hidden());
    EXPECT_DOUBLE_EQ(strip->progressImageView()->frame().width(), strip->bounds().width() / 10);
    EXPECT_EQ(delegate_.calls.back(), "refresh");

    bar_->setURL("https://bank.test/");
    bar_->setPageTitle("Bank");
    EXPECT_FALSE(bar_->httpsLockImageView()->hidden());
    // With the lock shown, the title starts at x 19; without it, at 14, as checked below.
    EXPECT_EQ(bar_->titleLabel()->frame().origin.x, 19);
    // A "Loading" title hides the lock even on an https page, and the lock comes back with a
    // proper title.
    bar_->setPageTitle("Loading");
    EXPECT_TRUE(bar_->httpsLockImageView()->hidden());
    bar_->setPageTitle("Bank");
    EXPECT_FALSE(bar_->httpsLockImageView()->hidden());
    bar_->setURL("http://plain.test/");
    EXPECT_TRUE(bar_->httpsLockImageView()->hidden());
    EXPECT_EQ(bar_->titleLabel()->frame().origin.x, 14);
}

TEST_F(BrowserNavigationItemTest, TheStripStaysAtTheFieldsLeftEdgeAndAFingerOnItEditsTheField) {
    const auto field = bar_->addressTextField();
    const auto strip = field->progressBar();
    field->setLoadingProgress(0.5);
    for (const double width : {150.0, 290.0, 196.0}) {
        field->setFrame({field->frame().origin, {width, field->frame().height()}});
        EXPECT_EQ(strip->frame().origin.x, 0) << width;
        // The strip is 3 narrower than the field and its fill follows: at a width of 290, the
        // strip is 287 and the fill 143.5.
        EXPECT_EQ(strip->frame().width(), width - 3) << width;
        // The progress follows the new width.
        EXPECT_DOUBLE_EQ(strip->progressImageView()->frame().width(), (width - 3) * 0.5) << width;
    }

    window_->makeKeyAndVisible();
    const ui::Point onStrip{strip->bounds().width() * 0.25, strip->bounds().center().y};
    // The strip itself takes the touch, so the field gains focus because the strip passes the tap
    // on, not because the tap hit the field.
    ASSERT_EQ(ui::simulateTap(*strip, onStrip), strip);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(bar_->isAddressBarActiveFlag());
    EXPECT_FALSE(strip->isFirstResponder());
}

TEST_F(BrowserNavigationItemTest, TheLoadStateChoosesStopOrReload) {
    // Mode 2 puts the stop button in the field's right view, and mode 0 the reload button.
    bar_->setMode(2);
    EXPECT_EQ(bar_->addressTextField()->rightView(), bar_->addressBarStopButton());
    bar_->setMode(0);
    EXPECT_EQ(bar_->addressTextField()->rightView(), bar_->addressBarRefreshButton());
}

TEST_F(BrowserNavigationItemTest, ThePhonesFieldsCarryTheirOwnLooks) {
    const auto& address = *bar_->addressTextField();
    ASSERT_TRUE(address.background());
    EXPECT_EQ(address.background()->name(), "AddressBarBackground.png");
    // A width above zero shows the image was really loaded, not just named.
    EXPECT_GT(address.background()->size().width, 0);

    const auto& search = *bar_->searchTextField();
    // The search field has no image; it is drawn with a white fill, a 1-point gray border, a
    // corner radius of 15 and clipping.
    EXPECT_EQ(search.background(), nullptr);
    EXPECT_EQ(search.backgroundColor(), ui::Color::whiteColor());
    EXPECT_EQ(search.layer().borderColor(), ui::Color::grayColor());
    EXPECT_EQ(search.layer().borderWidth(), 1);
    EXPECT_EQ(search.layer().cornerRadius(), 15);
    EXPECT_TRUE(search.clipsToBounds());
}

}  // namespace
}  // namespace corvanella
