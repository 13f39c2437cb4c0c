/*
 * Tests how UpdateService checks for updates and registers for push with the maker's service,
 * using the fixture's loopback server, virtual time and a fresh defaults store for each test. Each
 * check routes a reply, builds the check request, calls _checkForVersionUpdate on a worker, then
 * runs zero virtual seconds so that what it queued on the main loop runs. From a reply the client
 * stores the next interval, the last check time, the options mask, the promotions mode and the
 * restricted sites, then may show an information notice at once or queue an update alert for three
 * seconds later. The registration tests build an address from a device token and call
 * _registerTokenInThread on a worker, reading its log from stderr.
 */
#include "core/updates/UpdateService.h"

#include <gtest/gtest.h>

#include "core/names/AppDefaultsKeys.h"
#include "core/settings/RemoteOptions.h"
#include "core/updates/MakerWebService.h"
#include "core/util/UtilitiesManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "tests/core/updates/UpdateServiceFixture.h"
#include "tests/support/ShownOnScreen.h"
#include "tests/support/Worker.h"

namespace corvanella::test {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

// The loopback path that answers update checks.
constexpr const char* kUpdatePath = "/services/updatecenter/main.php";
// The promotions mode that a failed or impossible check falls back to.
constexpr std::int64_t kAll = RemoteOptions::kAllOptionsMode;

class UpdateServiceTest : public MakerServiceFixture {
  protected:
    // The alerts go before the client that is their delegate.
    ~UpdateServiceTest() override { closeShownOverlays(); }

    // Answers the next check with `reply` and runs the check's worker part to its end while the
    // main loop serves it.
    void check(const std::string& reply) {
        service.route(kUpdatePath, HttpReply::bytes(reply, "text/xml"));
        runCheck();
    }
    void runCheck() {
        const auto request = UpdateService::checkUpdateRequest();
        ASSERT_TRUE(request);
        // The check runs on the request built just above, so the site, the body and the worker
        // handling are those a real check uses.
        ASSERT_TRUE(runOnWorker([&] { client->_checkForVersionUpdate(*request); }, 70));
        time.runFor(0);  // what was queued without waiting
    }
    // A reply that passes the status check with zero options and zero promotions, plus the given
    // elements.
    static std::string valid(const std::string& more) {
        return xmlResponse("<status>1</status><options>0</options><poptions_2>0</poptions_2>" +
                           more);
    }
    // Titles in index order; index i is the button that simulateButtonTap(i) taps.
    std::vector<std::string> alertButtons(const ui::AlertView& alert) const {
        std::vector<std::string> titles;
        for (long i = 0; i < alert.numberOfButtons(); ++i)
            titles.push_back(alert.buttonTitleAtIndex(i));
        return titles;
    }

    std::shared_ptr<UpdateService> client = std::make_shared<UpdateService>();
};

TEST_F(UpdateServiceTest, SendsTheCheckUpdateRequestAsTheServiceExpectsIt) {
    check(valid(""));
    const auto request = service.lastRequest(kUpdatePath);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "POST");
    const std::string expected =
        "\n<XMLRequest>\n<action>CheckUpdate</action><os_ver>9.0</os_ver><device_Uuid>" +
        ui::Device::currentDevice().identifierForVendor() +
        "</device_Uuid><app_name>Corvanella PLUS</app_name><app_bundle_id>" +
        fnd::Bundle::mainBundle().bundleIdentifier() + "</app_bundle_id><app_ver>" +
        UtilitiesManager::currentAppVersionString() + "</app_ver></XMLRequest>";
    EXPECT_EQ(request->body,
              "xml_data=" + fnd::stringByAddingPercentEscapesForQueryValue(expected));
    EXPECT_EQ(UpdateService::customUdid().size(), 36u);
}

TEST_F(UpdateServiceTest, AValidReplyStoresTheClampedIntervalTheMaskAndTheMode) {
    // Each case is a u_time element and the interval stored: negative, absent and non-finite
    // values give 0, 100000 is cut to 86400, and blanks around 3600 are trimmed.
    struct Case {
        const char* uTime;
        double stored;
    };
    for (const Case c :
         {Case{"<u_time>-5</u_time>", 0}, Case{"<u_time>100000</u_time>", 86400}, Case{"", 0},
          Case{"<u_time> 3600 </u_time>", 3600}, Case{"<u_time>nan</u_time>", 0},
          Case{"<u_time>inf</u_time>", 0}, Case{"<u_time>-Infinity</u_time>", 0}}) {
        // Read before the check, so the stored last-check time must be at least this value.
        const double before = fnd::Date::now().timeIntervalSinceReferenceDate;
        check(xmlResponse(std::string("<status>1</status><options>33024</options>") +
                          "<poptions_2>73519</poptions_2>" + c.uTime));
        EXPECT_EQ(defaults().doubleForKey(kNextUpdateIntervalKey), c.stored) << c.uTime;
        EXPECT_GE(defaults().doubleForKey(kLastUpdateTimeKey), before);
        // options 33024 is stored unchanged as the wifi mode, and with poptions_2 73519 the
        // promotions mode ends up as kAll.
        EXPECT_EQ(settings().wifiMode(), 33024);
        EXPECT_EQ(settings().otherPromtionsMode(), kAll);
        EXPECT_TRUE(SettingsManager::logevent(RemoteOptions::kPrivateBrowsingAllowed));
    }
}

TEST_F(UpdateServiceTest, OnlyStatusOneCountsAndAnythingElseTakesTheAllOptionsMode) {
    check(xmlResponse("<status>1</status><options>64</options><poptions_2>0</poptions_2>"));
    ASSERT_EQ(settings().wifiMode(), 64);
    // Blanks around the status are trimmed, so " 1 \n" counts as 1; poptions_2 5 is stored as 5.
    check(xmlResponse("<status> 1 \n</status><options>72</options><poptions_2>5</poptions_2>"));
    EXPECT_EQ(settings().wifiMode(), 72);
    EXPECT_EQ(settings().otherPromtionsMode(), 5);

    // Status 2, an empty status, another root element and text that is not XML all fail; the
    // last-check time is set to 0 first to show that a failed check writes none.
    for (const std::string& reply :
         {xmlResponse("<status>2</status><options>1</options><poptions_2>5</poptions_2>"),
          xmlResponse("<status></status><options>1</options>"), std::string("<Other/>"),
          std::string("garbage")}) {
        defaults().setDoubleForKey(0, kLastUpdateTimeKey);
        check(reply);
        EXPECT_EQ(settings().otherPromtionsMode(), kAll) << reply;
        EXPECT_EQ(settings().wifiMode(), 72) << reply;  // the mask stays
        EXPECT_EQ(defaults().doubleForKey(kLastUpdateTimeKey), 0) << reply;
    }
    // An HTTP 500 with no XML body is handled as a failure too.
    service.route(kUpdatePath, HttpReply::status(500));
    runCheck();
    EXPECT_EQ(settings().otherPromtionsMode(), kAll);
}

TEST_F(UpdateServiceTest, AValidReplyWithoutOptionsTurnsEveryOptionOff) {
    // Set first so that a stored 0 shows the missing options element clearing the mask.
    settings().setWiFiMode(0xFFFF);
    check(xmlResponse("<status>1</status><poptions_2>73519</poptions_2>"));
    EXPECT_EQ(settings().wifiMode(), 0);
    // With the mask at 0, logevent(2) reports false.
    EXPECT_FALSE(SettingsManager::logevent(2));
}

TEST_F(UpdateServiceTest, WithoutAConfiguredServiceTheAllOptionsModeIsTakenAtOnce) {
    // With no site URL no request can be built, so checkForVersionUpdate sets the fallback mode
    // straight away and the server receives nothing.
    defaults().removeObjectForKey(kMakerWebSiteURLKey);
    settings().setOtherPromotionsMode(0);
    client->checkForVersionUpdate();
    EXPECT_EQ(settings().otherPromtionsMode(), kAll);
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(UpdateServiceTest, RestrictedSitesComeFromTheNonEmptyValuesOfRss) {
    // Values inside rss are trimmed and blank ones are dropped.
    check(valid("<rss><value> blocked.example \n</value><value>  </value></rss>"));
    const auto sites = UtilitiesManager::sharedInstance().pathsArray();
    EXPECT_EQ(std::count(sites.begin(), sites.end(), "blocked.example"), 1);
    EXPECT_EQ(std::count(sites.begin(), sites.end(), ""), 0);
    // A new non-empty list replaces the earlier one rather than adding to it.
    check(valid("<rss><value>single.example</value></rss>"));
    const auto single = UtilitiesManager::sharedInstance().pathsArray();
    EXPECT_EQ(std::count(single.begin(), single.end(), "single.example"), 1);
    EXPECT_EQ(std::count(single.begin(), single.end(), "blocked.example"), 0);
    // An empty rss leaves the stored list as it was.
    check(valid("<rss></rss>"));
    EXPECT_EQ(UtilitiesManager::sharedInstance().pathsArray(), single);
}

TEST_F(UpdateServiceTest, ANewerVersionIsOfferedThreeSecondsLaterAndAnEqualOneIsNot) {
    // Turns the information notice off, so the only alert left to appear is an update offer.
    defaults().setBoolForKey(true, "DontShowNewVExecuseMSG");
    const std::string running = UtilitiesManager::currentAppVersionString();
    // The same version offers nothing, even after the three seconds.
    check(valid("<version>" + running + "</version>"));
    time.runFor(3);
    EXPECT_FALSE(client->alertView());

    // Compared by number: "x.10" is newer than "x.9".
    check(valid("<version>" + running +
                ".10</version><title></title><description>Fixes"
                "</description>"));
    // The alert exists right after the check but shows only once 3 virtual seconds have passed:
    // not at 2.9, but after another 0.1.
    ASSERT_TRUE(client->alertView());
    EXPECT_FALSE(client->alertView()->visible());
    time.runFor(2.9);
    EXPECT_FALSE(client->alertView()->visible());
    time.runFor(0.1);
    const auto alert = client->alertView();
    ASSERT_TRUE(alert->visible());
    // An empty title gives the default title with the version, and description becomes the
    // message.
    EXPECT_EQ(alert->title(), "New Update Available (v" + running + ".10)");
    EXPECT_EQ(alert->message(), "Fixes");
    EXPECT_EQ(alertButtons(*alert), (std::vector<std::string>{"Later", "Update"}));
}

TEST_F(UpdateServiceTest, SkippingAVersionHoldsBackAllButForcedNotices) {
    defaults().setBoolForKey(true, "DontShowNewVExecuseMSG");
    const std::string newer = UtilitiesManager::currentAppVersionString() + ".1";
    // With flags 0 and flag_3 1 a third button appears; label replaces the Update title and title
    // replaces the default title.
    check(valid("<version>" + newer +
                "</version><flags>0</flags><flag_3>1</flag_3>"
                "<title>New!</title><label>Get it</label>"));
    time.runFor(3);
    const auto alert = client->alertView();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "New!");
    EXPECT_EQ(alertButtons(*alert),
              (std::vector<std::string>{"Later", "Get it", "Skip this version"}));
    // Tapping index 2, the skip button, sets the skip key and clears the client's alert.
    alert->simulateButtonTap(2);
    EXPECT_TRUE(defaults().boolForKey(kSkipAppUpdateKey));
    EXPECT_FALSE(client->alertView());

    // The same version with flags left out is held back after a skip.
    check(valid("<version>" + newer + "</version><flag_3>1</flag_3>"));
    time.runFor(3);
    EXPECT_FALSE(client->alertView());

    // flags 1 still shows the offer, but without the skip button.
    check(valid("<version>" + newer + "</version><flags>1</flags><flag_3>1</flag_3>"));
    time.runFor(3);
    ASSERT_TRUE(client->alertView());
    EXPECT_EQ(alertButtons(*client->alertView()), (std::vector<std::string>{"Later", "Update"}));
}

TEST_F(UpdateServiceTest, TheUpdateButtonOpensTheStorePageItNames) {
    defaults().setBoolForKey(true, "DontShowNewVExecuseMSG");
    const std::string newer = UtilitiesManager::currentAppVersionString() + ".1";
    auto& application = ui::Application::sharedApplication();

    // An empty data element opens the app's own store link and sets the should-update key;
    // versionData is cleared after the tap.
    check(valid("<version>" + newer + "</version><data></data>"));
    time.runFor(3);
    ASSERT_TRUE(client->alertView());
    EXPECT_EQ(client->versionData(), "");
    client->alertView()->simulateButtonTap(1);
    EXPECT_EQ(application.openedURLs().back(), UpdateService::appItunesAppStoreLink());
    EXPECT_TRUE(defaults().boolForKey(kShouldUpdateKey));
    EXPECT_FALSE(client->versionData());

    defaults().setBoolForKey(false, kShouldUpdateKey);
    // Data 555 is taken as a store app id and the link is built for it; this path leaves the
    // should-update key unset.
    check(valid("<version>" + newer + "</version><data>555</data>"));
    time.runFor(3);
    client->alertView()->simulateButtonTap(1);
    EXPECT_EQ(application.openedURLs().back(), UtilitiesManager::createAppStoreLinkForAppID("555"));
    EXPECT_FALSE(defaults().boolForKey(kShouldUpdateKey));
}

TEST_F(UpdateServiceTest, ANewerNoticeReplacesTheAlertOfTheEarlierOne) {
    defaults().setBoolForKey(true, "DontShowNewVExecuseMSG");
    const std::string newer = UtilitiesManager::currentAppVersionString() + ".1";
    // The first alert is held before its three seconds are up; the second check replaces it, so
    // after the delay one alert shows, titled Second.
    check(valid("<version>" + newer + "</version><title>First</title>"));
    const auto first = client->alertView();
    check(valid("<version>" + newer + "</version><title>Second</title>"));
    time.runFor(3);
    EXPECT_FALSE(first->visible());
    ASSERT_TRUE(client->alertView());
    EXPECT_EQ(client->alertView()->title(), "Second");
    EXPECT_EQ(ui::AlertView::shownAlerts().size(), 1u);

    // The return to the foreground dismisses it without an answer; versionData stays.
    client->dismissUpdateAlert();
    // The alert is cleared from the client and from the list of shown alerts.
    EXPECT_FALSE(client->alertView());
    EXPECT_TRUE(ui::AlertView::shownAlerts().empty());
    EXPECT_TRUE(client->versionData());
}

TEST_F(UpdateServiceTest, TheInformationNoticeShowsUntilTheUserDeclinesItOrTheOptionHidesIt) {
    // With the don't-show key unset, a valid reply shows the information notice at once, with no
    // three-second wait.
    check(valid(""));
    auto notice = ui::AlertView::visibleAlert();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->title(), "New Version Info");
    EXPECT_EQ(alertButtons(*notice), (std::vector<std::string>{"Later", "Don't show again"}));
    // Later, at index 0, leaves the key false, so the notice can come back.
    notice->simulateButtonTap(0);
    EXPECT_FALSE(defaults().boolForKey("DontShowNewVExecuseMSG"));

    // Options 16384 keep the notice hidden even though the key is still false.
    check(xmlResponse("<status>1</status><options>16384</options><poptions_2>0</poptions_2>"));
    EXPECT_FALSE(ui::AlertView::visibleAlert());

    check(valid(""));
    notice = ui::AlertView::visibleAlert();
    ASSERT_TRUE(notice);
    // Index 1 sets the key, and the next valid check then shows nothing.
    notice->simulateButtonTap(1);
    EXPECT_TRUE(defaults().boolForKey("DontShowNewVExecuseMSG"));
    check(valid(""));
    EXPECT_FALSE(ui::AlertView::visibleAlert());
}

// Push registration.

TEST_F(UpdateServiceTest, TheTokenIsRegisteredOnlyWhileOption64Allows) {
    // Bytes AB 01 FF are sent as devicetoken=ab01ff: two lowercase hex digits per byte, with no
    // separators.
    const fnd::Value::Data token{0xAB, 0x01, 0xFF};
    // No address while the wifi mode lacks 64; registering the token in that state sends nothing,
    // as the empty request list below shows.
    EXPECT_FALSE(UpdateService::registrationAddressForToken(token));
    client->didRegisterForRemoteNotificationsWithDeviceToken(token);
    settings().setWiFiMode(64);
    EXPECT_FALSE(UpdateService::registrationAddressForToken(token));  // not in the all-options mode
    // Even with 64 and the all-options mode, a missing site URL still gives no address.
    settings().setOtherPromotionsMode(kAll);
    defaults().removeObjectForKey(kMakerWebSiteURLKey);
    EXPECT_FALSE(UpdateService::registrationAddressForToken(token));
    EXPECT_TRUE(service.requests().empty());

    defaults().setStringForKey(service.url("/"), kMakerWebSiteURLKey);
    // Badge and alert are on and sound is off, which the query sends as enabled, enabled and
    // disabled.
    ui::Application::sharedApplication().registerUserNotificationSettings(
        {ui::kUserNotificationTypeBadge | ui::kUserNotificationTypeAlert});
    const auto address = UpdateService::registrationAddressForToken(token);
    ASSERT_TRUE(address);
    service.route("/services/apns/apns.php", HttpReply::bytes(" \tregistered\t "));
    ::testing::internal::CaptureStderr();
    // stderr is captured around the worker call, and the log is flushed before it is read.
    ASSERT_TRUE(runOnWorker([&] { UpdateService::_registerTokenInThread(*address); }));
    const std::string log = (platform::fnd::flushLog(), testing::internal::GetCapturedStderr());
    const auto request = service.lastRequest("/services/apns/apns.php");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "GET");
    const auto& bundle = fnd::Bundle::mainBundle();
    // Only app_id is escaped in this expected query; the other values used here hold no characters
    // that need it.
    const std::string query =
        "task=register&app_id=" +
        fnd::stringByAddingPercentEscapesForQueryValue(bundle.bundleIdentifier()) +
        "&appname=" + bundle.displayName() + "&appversion=" + bundle.version() +
        "&deviceuid=" + UpdateService::customUdid() +
        "&devicetoken=ab01ff&devicename=Corvanella&devicemodel=Phone"
        "&deviceversion=9.0&pushbadge=enabled&pushalert=enabled&pushsound=disabled";
    EXPECT_EQ(request->target, "/services/apns/apns.php?" + query);
    EXPECT_NE(log.find("Register URL: " + service.url("/services/apns/apns.php?" + query)),
              std::string::npos);
    // The reply is logged with the blanks and tabs around it trimmed.
    EXPECT_NE(log.find("responseString: registered\n"), std::string::npos);

    // A reply far longer than a service sends is not read.
    service.route("/services/apns/apns.php",
                  HttpReply::bytes(std::string(MakerWebService::kLongestReply + 1, 'r')));
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(runOnWorker([&] { UpdateService::_registerTokenInThread(*address); }));
    // A reply of kLongestReply + 1 bytes is logged as an empty string.
    EXPECT_NE((platform::fnd::flushLog(), testing::internal::GetCapturedStderr())
                  .find("responseString: \n"),
              std::string::npos);
}

TEST(UpdateServiceRegistration, EachQueryValueIsEscapedOnItsOwn) {
    auto& device = ui::Device::currentDevice();
    // A name with a quote, blanks, #, &, < and = tests the escaping; the usual name is put back at
    // once, before any assertion can end the test.
    device.setName("Ann's phone #2 & <x>=y");
    const std::string path = UpdateService::registrationPathForToken({0x00});
    device.setName("Corvanella");
    // The path has no leading slash and starts with the task parameter.
    EXPECT_EQ(path.rfind("services/apns/apns.php?task=register&", 0), 0u);
    // No value may add a parameter or a fragment of its own; blanks go as %20.
    EXPECT_NE(path.find("&devicename=Ann%27s%20phone%20%232%20%26%20%3Cx%3E%3Dy&devicemodel="),
              std::string::npos)
        << path;
    // None of these characters appears raw anywhere in the path.
    for (const char* separator : {"#", " ", "<", ">"})
        EXPECT_EQ(path.find(separator), std::string::npos);
}

}  // namespace
}  // namespace corvanella::test
