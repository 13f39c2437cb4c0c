/*
 * Checks the page view class against the scripted engine. Each test starts with one view whose
 * custom delegate and web delegate are the same recorder, loaded with the site page, which has
 * already answered with HTML. Tests then push responses, window openings and login challenges
 * through the scripted page. They check which are let in, what reaches the recorder as events, how
 * often the engine was stopped or reloaded, and which alerts appear.
 */
#include "browser/VLCRWebView.h"

#include <gtest/gtest.h>

#include "core/names/SettingsKeys.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/TextField.h"
#include "platform/webkit/ScriptedEngine.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"

namespace corvanella {
namespace {

namespace web = platform::web;
using platform::ui::AlertView;

// Both delegate roles write to one event list. The two webViewDidStartLoad overloads get different
// labels, so a test can tell which interface was called.
struct PageRecorder : VLCRWebViewCustomDelegate, web::WebViewDelegate {
    VLCRWebView* view = nullptr;
    // When true, the file callback stops the view from inside the callback. The first test clears
    // it to see a response kept.
    bool stopOnFile = true;
    std::vector<std::string> events;
    void webViewWillRefreshWithMIMEType(const platform::fnd::URLRequest& request,
                                        const std::optional<std::string>& type) override {
        events.push_back("file " + request.URL() + " " + type.value_or("none"));
        if (stopOnFile) view->stopLoading();
    }
    void webViewWillReload(const std::string& url) override { events.push_back("popup " + url); }
    void webViewDidStartLoad(VLCRWebView&) override { events.push_back("start"); }
    void webViewDidStartLoad(web::WebView&) override { events.push_back("published start"); }
};

class VLCRWebViewTest : public ::testing::Test {
  protected:
    // engine_ is declared before view_, so the scripted engine is installed before the view is
    // made.
    VLCRWebViewTest()
        : engine_(web::ScriptedEngine::install()), view_(VLCRWebView::make({{0, 0}, {320, 400}})) {
        // The recorder needs the view before any load, since a file response can make it call
        // stopLoading.
        recorder_.view = view_.get();
        view_->setCustomDelegate(&recorder_);
        view_->setDelegate(&recorder_);
        view_->loadRequest(platform::fnd::URLRequest("http://site.test/"));
        // The page the engine created for this first load.
        page_ = engine_->lastPage();
        // The page is in: its scripts may ask for windows.
        page_->respond("http://site.test/", "text/html");
    }
    ~VLCRWebViewTest() override {
        while (auto alert = AlertView::visibleAlert())
            alert->dismissWithClickedButtonIndexAnimated(-1, false);
        web::WebEngine::shutdownShared();
        platform::fnd::UserDefaults::resetStandardUserDefaults();
    }
    std::vector<std::string> takeEvents() { return std::exchange(recorder_.events, {}); }

    test::TempHome home_;
    test::VirtualTime time_;
    PageRecorder recorder_;
    std::shared_ptr<web::ScriptedEngine> engine_;
    std::shared_ptr<VLCRWebView> view_;
    web::ScriptedPage* page_;
};

TEST_F(VLCRWebViewTest, ResponsesThatAreNeitherTextNorImagesAreHandedUpAsFiles) {
    // The type match ignores case. Text, images and the flash type are shown; other types, and a
    // missing type, go to the recorder as a file and are refused once it stops the view.
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {"TEXT/PLAIN", true},       {"Image/PNG", true},  {"application/x-shockwave-flash", true},
        {"application/pdf", false}, {"video/mp4", false}, {"application/octet-stream", false},
        {std::nullopt, false},
    };
    for (const auto& [type, shown] : cases) {
        EXPECT_EQ(page_->respond("http://site.test/f", type), shown) << type.value_or("none");
        // Each refused case raises exactly one file event.
        EXPECT_EQ(takeEvents().size(), shown ? 0u : 1u);
    }
    // A page view that lets the file in keeps the response.
    recorder_.stopOnFile = false;
    EXPECT_EQ(page_->respond("http://site.test/f.pdf", "application/pdf"), true);
    EXPECT_EQ(takeEvents(),
              std::vector<std::string>{"file http://site.test/f.pdf application/pdf"});
}

TEST_F(VLCRWebViewTest, BlankTargetsBecomeAQuestionAndScriptedBlankWindowsAreIgnored) {
    page_->openWindow("http://site.test/ad", "_blank");
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"popup http://site.test/ad"});
    EXPECT_FALSE(view_->isRedirect());
    // The popup address is not loaded, and the view was stopped once instead.
    EXPECT_EQ(page_->loads.size(), 1u);  // only the first load
    EXPECT_EQ(page_->stopCount, 1);

    // A blank page in a new window raises no event and stops nothing more.
    page_->openWindow("about:blank", "_blank");
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_FALSE(view_->isRedirect());
    // After the refused popup, the page's own navigation still goes ahead.
    EXPECT_EQ(page_->navigate("http://site.test/next"), true);
    page_->startFrame();
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"start"});
}

TEST_F(VLCRWebViewTest, APopupThatLoadsNothingIsStoppedAndThePageLoadedAgainHalfASecondLater) {
    page_->openWindow("", "");
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(page_->stopCount, 1);
    EXPECT_FALSE(view_->isRedirect());
    // The reload waits 0.5 s: none at 0.49 s, one at 0.51 s.
    time_.runFor(0.49);
    EXPECT_EQ(page_->reloadCount, 0);
    time_.runFor(0.02);
    EXPECT_EQ(page_->reloadCount, 1);
    // The page's own load goes on as ever.
    EXPECT_EQ(page_->navigate("http://site.test/", web::NavigationType::Reload), true);
    page_->startFrame();
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"start"});
}

TEST_F(VLCRWebViewTest, PasswordChallengesGetALoginAlertEveryTime) {
    web::AuthenticationChallenge challenge;
    challenge.host = "site.test";
    challenge.scheme = "basic";
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The outer optional fills in when the callback answers. The inner one holds the
        // credential, or nothing when the challenge is refused.
        auto answer = std::make_shared<std::optional<std::optional<web::Credential>>>();
        view_->page();
        static_cast<web::WebPageClient&>(page_->client())
            .pageAuthenticationChallenge(challenge,
                                         [answer](auto credential) { *answer = credential; });
        const auto alert = AlertView::visibleAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "Authentication Required");
        EXPECT_EQ(alert->message(), "site.test");
        alert->textFieldAtIndex(0)->setText("ann");
        alert->textFieldAtIndex(1)->setText("secret" + std::to_string(attempt));
        // Button 1 submits the two fields as user and password.
        alert->simulateButtonTap(1);
        ASSERT_TRUE(answer->has_value() && answer->value().has_value());
        EXPECT_EQ(answer->value()->user, "ann");
        // The second attempt raises a new alert and passes that attempt's password.
        EXPECT_EQ(answer->value()->password, "secret" + std::to_string(attempt));
    }
}

TEST_F(VLCRWebViewTest, CancelStopsTheLoadAndOtherChallengesAreRefusedWithoutAsking) {
    web::AuthenticationChallenge challenge;
    challenge.host = "site.test";
    challenge.scheme = "negotiate";
    // A negotiate challenge is answered at once with no credential and no alert.
    auto answer = page_->challenge(challenge);
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->has_value());
    EXPECT_FALSE(AlertView::visibleAlert());

    challenge.scheme = "digest";
    auto pending = std::make_shared<std::optional<std::optional<web::Credential>>>();
    page_->client().pageAuthenticationChallenge(
        challenge, [pending](auto credential) { *pending = credential; });
    const auto alert = AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), "Cacnel");
    // Cancel answers with no credential and stops the page's load once.
    alert->simulateButtonTap(alert->cancelButtonIndex());
    ASSERT_TRUE(pending->has_value());
    EXPECT_FALSE(pending->value().has_value());
    EXPECT_EQ(page_->stopCount, 1);
}

TEST_F(VLCRWebViewTest, ThePrivateBrowsingPreferenceIsTurnedOff) {
    auto& defaults = platform::fnd::UserDefaults::standardUserDefaults();
    defaults.setBoolForKey(true, kWebViewPrivateBrowsingKey);
    // Making any view sets the stored preference to false, even when it was true before.
    VLCRWebView::make({{0, 0}, {10, 10}});
    EXPECT_TRUE(defaults.hasValueForKey(kWebViewPrivateBrowsingKey));
    EXPECT_FALSE(defaults.boolForKey(kWebViewPrivateBrowsingKey));
}

}  // namespace
}  // namespace corvanella
