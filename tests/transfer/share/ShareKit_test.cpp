/*
 * Tests the sharing layer: action sheets that list the senders for an item's share type, per-type
 * favourites stored in user defaults, the individual senders and the share configuration. What a
 * sender hands to a social service is read back as ShareRecord entries from svc::ShareServices.
 * The fixture resets those records and user defaults around each test, so every test starts from
 * zero. Twitter's link shortening runs against a local HTTP test server on virtual time. The
 * application delegate is set only by tests that need the store link.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/services/ShareServices.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/Window.h"
#include "shell/VLAppDelegate.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"
#include "transfer/share/FacebookSharer.h"
#include "transfer/share/ShareActionSheet.h"
#include "transfer/share/ShareConfiguration.h"
#include "transfer/share/TwitterSharer.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
namespace svc = platform::services;
namespace ui = platform::ui;

// The recommendation's message and title, reused by several tests and compared word for word with
// what the senders produce.
constexpr const char* kText =
    "Hey there!\n\nTake a minute and check out Corvanella PLUS in the iTunes AppStore.\n\nI am "
    "sure you will like it!";
constexpr const char* kTitle = "Try Corvanella PLUS App for iPhone/iPod Touch/iPad for Free";

// Defaults and services are reset before initSelf so the sheet code starts from empty favourites.
// The destructor also clears the application delegate, because answerStoreLink installs the
// fixture's delegate, which dies with the fixture.
class ShareKit : public ::testing::Test {
  protected:
    ShareKit() {
        fnd::UserDefaults::resetStandardUserDefaults();
        svc::ShareServices::shared().reset();
        ShareActionSheet::initSelf();
    }
    ~ShareKit() override {
        ui::Application::sharedApplication().setDelegate(nullptr);
        svc::ShareServices::shared().reset();
        fnd::UserDefaults::resetStandardUserDefaults();
    }

    static fnd::UserDefaults& defaults() { return fnd::UserDefaults::standardUserDefaults(); }
    // Titles come back in button index order, Cancel included.
    static std::vector<std::string> buttons(const ui::ActionSheet& sheet) {
        std::vector<std::string> titles;
        for (long i = 0; i < sheet.numberOfButtons(); ++i)
            titles.push_back(sheet.buttonTitleAtIndex(i));
        return titles;
    }
    static const std::vector<svc::ShareRecord>& records() {
        return svc::ShareServices::shared().records();
    }
    // The store link, as the application delegate tells it.
    std::string answerStoreLink() {
        // appItunesAppStoreLink is static and answers through the application's delegate, so the
        // delegate is installed first. Tests that skip this see an empty store link.
        ui::Application::sharedApplication().setDelegate(delegate.get());
        return VLAppDelegate::appItunesAppStoreLink();
    }

    test::TempHome home;
    test::VirtualTime time;
    std::shared_ptr<VLAppDelegate> delegate = std::make_shared<VLAppDelegate>();
};

TEST_F(ShareKit, TheTellAFriendSheetOffersMailTwitterAndFacebook) {
    auto sheet = ShareActionSheet::actionSheetForType(ShareItem::kShareTypeTellFriend);
    EXPECT_EQ(sheet->title(), "Tell a Friend");
    EXPECT_EQ(buttons(*sheet),
              (std::vector<std::string>{"Email", "Twitter", "Facebook", "More...", "Cancel"}));
    // Cancel is the fifth of five buttons, index 4.
    EXPECT_EQ(sheet->cancelButtonIndex(), 4);
    sheet =
        ShareActionSheet::actionSheetForItem(ShareItem::tellFriend(kText, "https://s/x", kTitle));
    // A sheet built for an item keeps that item.
    EXPECT_EQ(sheet->item().title(), kTitle);
    // The services without a sender are gone from the stored favourites.
    EXPECT_EQ(defaults().objectForKey("ShareFavorites6"),
              (fnd::Value(fnd::Value::Array{"MailSharer", "TwitterSharer", "FacebookSharer"})));
    // Other share types get the generic "Share" title.
    EXPECT_EQ(ShareActionSheet::actionSheetForType(ShareItem::kShareTypeURL)->title(), "Share");
}

// Text favourites are stored under ShareFavorites2. Reading them drops unknown names and writes
// the shorter list back. The excluded-senders key then filters what is returned.
TEST_F(ShareKit, StoredFavouritesLoseUnknownAndExcludedSenders) {
    defaults().setObjectForKey(fnd::Value::Array{"CopySharer", "GoneSharer", "FacebookSharer"},
                               "ShareFavorites2");
    EXPECT_EQ(ShareCenter::favoriteSharersForType(ShareItem::kShareTypeText),
              (std::vector<std::string>{"CopySharer", "FacebookSharer"}));
    EXPECT_EQ(defaults().objectForKey("ShareFavorites2"),
              (fnd::Value(fnd::Value::Array{"CopySharer", "FacebookSharer"})));
    defaults().setObjectForKey(fnd::Value::Array{"CopySharer"}, ShareCenter::kExcludedSharersKey);
    EXPECT_EQ(ShareCenter::favoriteSharersForType(ShareItem::kShareTypeText),
              std::vector<std::string>{"FacebookSharer"});
    // A type with no favourites, and an unknown type number, both give an empty list.
    EXPECT_TRUE(ShareCenter::favoriteSharersForType(ShareItem::kShareTypeUserInfo).empty());
    EXPECT_TRUE(ShareCenter::favoriteSharersForType(99).empty());
}

// A recommendation goes to Facebook as a feed dialog whose actions field is JSON linking to the
// store address.
TEST_F(ShareKit, FacebookGetsTheFeedDialogForTheRecommendation) {
    const std::string store = answerStoreLink();
    auto item = ShareItem::tellFriend(kText, store, kTitle);
    ASSERT_TRUE(FacebookSharer().share(item));
    ASSERT_EQ(records().size(), 1u);
    const auto& feed = records()[0];
    EXPECT_EQ(feed.service, "Facebook");
    EXPECT_EQ(feed.action, "feed");
    EXPECT_EQ(fnd::Value(feed.fields),
              fnd::Value(fnd::Value::Dictionary{
                  {"link", store},
                  {"name", kTitle},
                  {"message", kText},
                  {"actions", "{\"name\":\"Get Corvanella PLUS\",\"link\":\"" + store + "\"}"}}));
    // Without a title the recommendation is no valid item: nothing goes.
    item.setTitle("");
    // No record is added, so the count stays at 1.
    EXPECT_FALSE(FacebookSharer().share(item));
    EXPECT_EQ(records().size(), 1u);
}

// With no delegate installed the store link is empty. A plain text item is posted through the
// graph path me/feed, and its action still carries an empty link.
TEST_F(ShareKit, WithoutAStoreLinkTheActionLinksNowhere) {
    ASSERT_TRUE(FacebookSharer().share(ShareItem::itemWithText("hello")));
    const auto& post = records().back();
    EXPECT_EQ(post.action, "graph");
    EXPECT_EQ(post.fields.at("path"), fnd::Value("me/feed"));
    EXPECT_EQ(post.fields.at("method"), fnd::Value("POST"));
    EXPECT_EQ(post.fields.at("parameters")["actions"],
              fnd::Value("{\"name\":\"Get Corvanella PLUS\",\"link\":\"\"}"));
    EXPECT_EQ(post.fields.at("parameters")["message"], fnd::Value("hello"));
}

TEST_F(ShareKit, TwitterPostsTheTitleWithTheShortenedStoreLink) {
    test::HttpTestServer shortener;
    shortener.route("/v3/shorten", test::HttpReply::bytes("https://sho.rt/ab12\n", "text/plain"));
    // The shortener's address and login are read from defaults when the tweet is built.
    defaults().setObjectForKey(shortener.url("/v3/shorten"), "kURLShortenerAddressKey");
    defaults().setObjectForKey("maker", "kBitLyLoginKey");
    const std::string store = answerStoreLink();
    auto sharer = std::make_shared<TwitterSharer>();
    ASSERT_TRUE(sharer->share(ShareItem::tellFriend(kText, store, kTitle)));
    // Dropping the caller's reference must not cancel the pending shortening.
    sharer.reset();  // the sender keeps itself until the shortener answers
    // Waits up to 30 virtual seconds for the shortener's reply. The trailing newline of the reply
    // is trimmed, and the short link follows the title after one space.
    ASSERT_TRUE(time.runUntil([] { return !records().empty(); }, 30));
    EXPECT_EQ(records()[0].fields.at("text"),
              fnd::Value(std::string(kTitle) + " https://sho.rt/ab12"));
    const auto request = shortener.lastRequest("/v3/shorten");
    ASSERT_TRUE(request);
    // The request carries the login and the store link, percent-escaped, as longUrl.
    EXPECT_NE(request->target.find("login=maker"), std::string::npos);
    EXPECT_NE(
        request->target.find("longUrl=" + fnd::stringByAddingPercentEscapesForQueryValue(store)),
        std::string::npos);

    // A shortener that fails leaves the full address; a long status is cut to the form's size.
    shortener.route("/v3/shorten", test::HttpReply::status(500));
    std::make_shared<TwitterSharer>()->share(
        ShareItem::itemWithURL("https://a.example/x", std::string(200, 't')));
    ASSERT_TRUE(time.runUntil([] { return records().size() == 2; }, 30));
    const std::string text = *records()[1].fields.at("text").string();
    EXPECT_EQ(text, std::string(140, 't'));
    // With no shortener address set, the full link is appended to the title.
    defaults().removeObjectForKey("kURLShortenerAddressKey");
    std::make_shared<TwitterSharer>()->share(ShareItem::itemWithURL("https://a.example/x", "Page"));
    ASSERT_TRUE(time.runUntil([] { return records().size() == 3; }, 30));
    EXPECT_EQ(records()[2].fields.at("text"), fnd::Value("Page https://a.example/x"));
}

// isItemValid judges a sender against one concrete item; canShareType judges the sender class
// against a type number alone.
TEST_F(ShareKit, TheSendersTakeWhatTheirTypeNeeds) {
    struct Case {
        const char* sharer;
        ShareItem item;
        bool takes;
    };
    // An item without an image, which the photo album sender refuses.
    auto image = ShareItem::itemWithImage(nullptr, "no image");
    const std::vector<Case> cases = {
        {"MailSharer", ShareItem::itemWithText("t"), true},
        {"MailSharer", ShareItem(ShareItem::kShareTypeText), false},
        {"CopySharer", ShareItem::itemWithURL("https://a/", ""), true},
        {"CopySharer", ShareItem::itemWithURL("", "title"), false},
        {"PhotoAlbumSharer", image, false},
        {"PrintSharer", ShareItem::itemWithFile({1, 2, 3}, "a.pdf", "application/pdf", "A"), true},
        {"PrintSharer", ShareItem::itemWithFile({}, "a.pdf", "application/pdf", "A"), false},
        {"TwitterSharer", ShareItem(ShareItem::kShareTypeUserInfo), true},
        {"MailSharer", ShareItem(ShareItem::kShareTypeUserInfo), false},
        {"FacebookSharer", ShareItem(42), false},
    };
    // Each failure message names the sender and the type, so the failing case can be found.
    for (const auto& c : cases)
        EXPECT_EQ(Sharer::sharerClassNamed(c.sharer)->make()->isItemValid(c.item), c.takes)
            << c.sharer << " type " << c.item.shareType();
    EXPECT_TRUE(Sharer::sharerClassNamed("SystemBrowserSharer")
                    ->canShareType(ShareItem::kShareTypeTellFriend));
    EXPECT_FALSE(
        Sharer::sharerClassNamed("SystemBrowserSharer")->canShareType(ShareItem::kShareTypeText));
    EXPECT_TRUE(
        Sharer::sharerClassNamed("FacebookSharer")->canShareType(ShareItem::kShareTypeUserInfo));
}

// The Email button presents a mail composer on the share center's root view controller. The title
// becomes the subject and the custom "body" value becomes an HTML body.
TEST_F(ShareKit, ATappedSenderSendsTheItem) {
    const auto window = std::make_shared<ui::Window>();
    const auto presenter = std::make_shared<ui::ViewController>();
    window->setRootViewController(presenter);
    window->makeKeyAndVisible();
    ShareCenter::sharedCenter().setRootViewController(presenter.get());
    svc::MailComposeViewController::removeAllSentMessages();
    auto item = ShareItem::tellFriend(kText, "https://store/x", kTitle);
    item.setCustomValueForKey("<div>Hey</div>", "body");
    const auto sheet = ShareActionSheet::actionSheetForItem(item);
    sheet->showInView(presenter->view());
    sheet->simulateButtonTap(sheet->indexOfButtonWithTitle("Email"));
    const auto composer = std::dynamic_pointer_cast<svc::MailComposeViewController>(
        presenter->presentedViewController());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->message().subject, kTitle);
    EXPECT_EQ(composer->message().body, "<div>Hey</div>");
    EXPECT_TRUE(composer->message().isHTML);
    // Virtual time lets the presentation finish before the send, and then the dismissal after it.
    time.runFor(1);
    composer->simulateSend();
    time.runFor(1);
    EXPECT_EQ(svc::MailComposeViewController::sentMessages().size(), 1u);
    EXPECT_FALSE(presenter->presentedViewController());
    // Both roots are cleared so nothing refers to the presenter once the test is over.
    ShareCenter::sharedCenter().setRootViewController(nullptr);
    window->setRootViewController(nullptr);

    // "More..." offers every sender that takes the type, Copy among them.
    const auto page =
        ShareActionSheet::actionSheetForItem(ShareItem::itemWithURL("https://a/", "A"));
    // "More..." opens a second sheet listing every sender that takes the type, and Copy puts the
    // URL on the general pasteboard.
    const auto screen = std::make_shared<ui::View>();
    page->showInView(screen);
    page->simulateButtonTap(page->indexOfButtonWithTitle("More..."));
    const auto more = ui::ActionSheet::visibleSheet();
    ASSERT_TRUE(more && more != page);
    more->simulateButtonTap(more->indexOfButtonWithTitle("Copy"));
    EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), "https://a/");
    // Index -1 closes the sheet without choosing a button, so no sheet is left visible.
    more->dismissWithClickedButtonIndexAnimated(-1, false);
}

// Sharing through Facebook logs in first. logoutOfAllServices ends that login and records a logout
// action.
TEST_F(ShareKit, LoggingOutEndsTheSocialServicesLogins) {
    FacebookSharer().share(ShareItem::itemWithText("x"));
    EXPECT_TRUE(svc::ShareServices::shared().isLoggedIn("Facebook"));
    ShareCenter::sharedCenter().logoutOfAllServices();
    EXPECT_FALSE(svc::ShareServices::shared().isLoggedIn("Facebook"));
    EXPECT_EQ(records().back().action, "logout");
}

// The app name is fixed, and appURL is empty because no delegate answers. Keys that are not built
// in are empty or absent until user defaults supply them.
TEST_F(ShareKit, TheProgramsConfigurationHoldsItsNameAndNoBuiltInKeys) {
    const auto& configuration = ShareConfiguration::sharedInstance();
    EXPECT_EQ(configuration.configurationValue("appName"), "Corvanella PLUS");
    EXPECT_EQ(configuration.configurationValue("appURL"), "");  // no delegate answers
    EXPECT_EQ(configuration.configurationValue("facebookLocalAppId"), "");
    EXPECT_FALSE(configuration.configurationValue("twitterSecret"));
    EXPECT_FALSE(configuration.configurationValue("bitLyKey"));
    EXPECT_FALSE(configuration.configurationValueWithObject("twitterUseXAuth").boolValue());
    // The app id is set after the configuration was fetched, so it is read from defaults at each
    // call.
    defaults().setObjectForKey("123456789012", "kFacebookAppIdKey");
    EXPECT_EQ(configuration.configurationValue("facebookAppId"), "123456789012");
    // Tints are given as 0–255 channel values divided by 255. Only the social senders have one,
    // and MailSharer gets none.
    EXPECT_EQ(configuration.barTintForView("TwitterSharer"),
              ui::Color::colorWithRedGreenBlueAlpha(0, 151.0 / 255, 222.0 / 255, 1));
    EXPECT_EQ(configuration.barTintForView("FacebookSharer"),
              ui::Color::colorWithRedGreenBlueAlpha(59.0 / 255, 89.0 / 255, 152.0 / 255, 1));
    EXPECT_FALSE(configuration.barTintForView("MailSharer"));
}

}  // namespace
}  // namespace corvanella
