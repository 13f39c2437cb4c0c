/*
 * Tests the interactive account-linking flow against a local test server, once for each cloud
 * service. The fixture points the services at the server and shows a window whose root view
 * controller presents the login screen. startLink records the link callback's session or error in
 * a Link, and tests advance virtual time until it is done. Tests open the login address, or a
 * forged redirect, through the test kit's browser helper. They then check the session, what the
 * credential store, preferences, documents and log hold, and whether the presented screen went
 * away. Settings changed through registry() are set before startLink is called.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/cloud/CloudError.h"
#include "platform/cloud/CloudFileManager.h"
#include "platform/cloud/CloudWebLoginViewController.h"
#include "platform/foundation/CredentialStore.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/Window.h"
#include "tests/support/CloudTestKit.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestCertificateAuthority.h"
#include "tests/support/VirtualTime.h"

namespace corvanella::test {
namespace {

namespace fnd = platform::fnd;
namespace svc = platform::services;
namespace ui = platform::ui;
namespace fs = std::filesystem;

// Concatenates the bytes of every regular file under folder, recursing into subfolders, so that
// one find() can search the whole tree for a secret. Other entries are skipped, and an empty
// folder gives an empty string.
std::string readAll(const fs::path& folder) {
    std::string text;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        text += std::string(std::istreambuf_iterator<char>(in), {});
    }
    return text;
}

// Each test runs once per CloudTestService value, as instantiated at the end of the file. The
// constructor body runs after every member is built, so server already exists when the services
// are pointed at it. The destructor detaches the root view controller from the window.
class CloudLogin : public ::testing::TestWithParam<CloudTestService> {
  protected:
    CloudLogin() {
        pointCloudServicesAt(server);
        window->setRootViewController(presenter);
        window->makeKeyAndVisible();
    }
    ~CloudLogin() override { window->setRootViewController(nullptr); }

    // Looks up the service object for this test's kind in the process-wide manager.
    svc::CloudService& registry() {
        return svc::CloudServiceManager::sharedManager().service(cloudKindOf(GetParam()));
    }

    // done turns true when the callback runs. session stays null when linking fails, and error is
    // filled only when the callback passes a non-null error.
    struct Link {
        bool done = false;
        std::shared_ptr<svc::CloudServiceSession> session;
        std::optional<fnd::Error> error;
    };
    // The callback captures link by reference, so the Link must outlive the login. Each test keeps
    // its Link on the stack until it checks done.
    void startLink(Link& link) {
        registry().linkSessionFromViewController(
            *presenter,
            [&link](std::shared_ptr<svc::CloudServiceSession> session, const fnd::Error* error) {
                link.done = true;
                link.session = std::move(session);
                if (error) link.error = *error;
            });
    }
    // Returns null when nothing is presented, when the presented controller is not a navigation
    // controller, or when its top controller is not a web login controller. That lets
    // ASSERT_TRUE(screen) catch a login screen that never appeared.
    std::shared_ptr<svc::CloudWebLoginViewController> loginScreen() const {
        const auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(
            presenter->presentedViewController());
        if (!navigation) return nullptr;
        return std::dynamic_pointer_cast<svc::CloudWebLoginViewController>(
            navigation->topViewController());
    }

    // Gives the HTTP status the server answers for address. The cancel test expects 0 when no one
    // is listening.
    long browse(const std::string& address) { return openLoginInBrowser(server, address); }
    // "http://127.0.0.1:<port>/" from the login address.
    static std::string redirectAddress(const std::string& loginAddress) {
        // 13 is the length of "redirect_uri=", so start is the first character after '='. The
        // value runs up to the next '&'; when there is none, the huge count from npos - start
        // takes the rest. The escaped value is then percent-decoded.
        const auto start = loginAddress.find("redirect_uri=") + 13;
        std::string escaped = loginAddress.substr(start, loginAddress.find('&', start) - start);
        return *fnd::stringByReplacingPercentEscapes(escaped);
    }

    VirtualTime time;
    TempHome home;
    CloudTestServer server;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<ui::ViewController> presenter = std::make_shared<ui::ViewController>();
};

TEST_P(CloudLogin, LinksTheAccountWithItsTokensInTheCredentialStoreOnly) {
    // Capture starts before the login, so the log check at the end covers the login, the token
    // exchange and the listing.
    testing::internal::CaptureStderr();
    Link link;
    startLink(link);
    const auto screen = loginScreen();
    ASSERT_TRUE(screen);
    // The address is shown in the label, handed to the application to open, and begins with the
    // service's authorize URL and '?'. rfind with position 0 is a prefix test.
    EXPECT_EQ(screen->addressLabel()->text(), screen->loginAddress());
    EXPECT_EQ(ui::Application::sharedApplication().openedURLs().back(), screen->loginAddress());
    EXPECT_EQ(screen->loginAddress().rfind(server.authorizeURL(GetParam()) + "?", 0), 0u);

    EXPECT_EQ(browse(screen->loginAddress()), 200);
    // Advances virtual time until the predicate holds or 30 seconds pass. The assertion stops the
    // test before the session is used.
    ASSERT_TRUE(time.runUntil([&] { return link.done; }, 30));
    ASSERT_TRUE(link.session) << link.error->localizedDescription;
    const auto account = server.account(GetParam());
    EXPECT_EQ(link.session->userDescription(), account.name);
    EXPECT_EQ(link.session->detailDescription(), account.email);
    // One more virtual second lets the login screen's dismissal finish.
    time.runFor(1);
    EXPECT_FALSE(presenter->presentedViewController());

    // The tokens are the service's own, kept in the credential store under the service's
    // name, and nowhere else.
    const auto keys = fnd::CredentialStore::sharedStore().accountsForService(
        GetParam() == CloudTestService::Dropbox ? "DropBox" : "GoogleDrive");
    // Exactly one account is stored for the service, and its key is the session's account key.
    EXPECT_EQ(keys, std::vector<std::string>{link.session->accountKey()});
    const auto token = link.session->accessToken();
    ASSERT_TRUE(token);
    // Flushing the defaults first means the preferences search sees whatever would reach disk.
    fnd::UserDefaults::standardUserDefaults().synchronize();
    EXPECT_EQ(readAll(home.preferences()).find(*token), std::string::npos);
    EXPECT_EQ(readAll(home.documents()).find(*token), std::string::npos);
    bool listed = false;
    // An authenticated listing of the top folder proves the stored token works and puts a request
    // that carries it through the log.
    svc::CloudFileManager::sharedManager().contentsOfDirectoryAtURL(
        link.session->baseURL(), [&](auto) { listed = true; }, [](const fnd::Error&) {});
    EXPECT_TRUE(time.runUntil([&] { return listed; }, 30));
    // The comma operator flushes the log before stderr is read, so buffered lines are included.
    const std::string log = (platform::fnd::flushLog(), testing::internal::GetCapturedStderr());
    for (const char* secret : {"access-", "refresh-", "code-"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

// Two forged redirects, one with a wrong state and one with no state, are each answered 400 and
// leave the link pending. The real login address still completes afterwards, so the forged
// requests did not stop the listener.
TEST_P(CloudLogin, ARedirectWithoutTheLoginsStateChangesNothing) {
    Link link;
    startLink(link);
    const std::string address = loginScreen()->loginAddress();
    EXPECT_EQ(browse(redirectAddress(address) + "?code=forged&state=forged"), 400);
    EXPECT_EQ(browse(redirectAddress(address) + "?code=forged"), 400);
    time.runFor(1);
    EXPECT_FALSE(link.done);
    EXPECT_EQ(browse(address), 200);
    ASSERT_TRUE(time.runUntil([&] { return link.done; }, 30));
    EXPECT_TRUE(link.session);
}

// The refused login ends with an error that mentions access_denied, stores no session and
// dismisses the screen after a second.
TEST_P(CloudLogin, ARefusedLoginEndsWithAnErrorAndKeepsNothing) {
    server.setLoginRefused(true);
    Link link;
    startLink(link);
    browse(loginScreen()->loginAddress());
    ASSERT_TRUE(time.runUntil([&] { return link.done; }, 30));
    EXPECT_FALSE(link.session);
    ASSERT_TRUE(link.error);
    EXPECT_NE(link.error->localizedDescription.find("access_denied"), std::string::npos);
    EXPECT_TRUE(registry().sessions().empty());
    time.runFor(1);
    EXPECT_FALSE(presenter->presentedViewController());
}

// Tapping the left bar button ends the link synchronously, with no virtual time run, with a
// cancellation error and no session.
TEST_P(CloudLogin, CancelEndsTheLoginAndStopsListening) {
    Link link;
    startLink(link);
    const std::string address = loginScreen()->loginAddress();
    ASSERT_TRUE(loginScreen()->navigationItem()->leftBarButtonItem()->simulateTap());
    ASSERT_TRUE(link.done);
    ASSERT_TRUE(link.error);
    EXPECT_TRUE(svc::isCancelledError(*link.error));
    EXPECT_EQ(browse(address), 0);  // the redirect finds nobody listening
    EXPECT_TRUE(registry().sessions().empty());
}

// With an empty client id, the link fails at once, before any time runs, and no screen is
// presented.
TEST_P(CloudLogin, WithoutAClientIdNoLoginStarts) {
    auto settings = cloudSettingsFor(server, GetParam());
    settings.clientId.clear();
    registry().setSettings(settings);
    Link link;
    startLink(link);
    EXPECT_TRUE(link.done);
    EXPECT_TRUE(link.error);
    EXPECT_FALSE(presenter->presentedViewController());
}

// The CA file belongs to an unrelated authority, so the TLS connection to the server fails. The
// token endpoint is never requested, so the code is never exchanged.
TEST_P(CloudLogin, AServiceWhoseCertificateIsNotTrustedGetsNoCode) {
    const TestCertificateAuthority stranger;
    auto settings = cloudSettingsFor(server, GetParam());
    settings.caFile = stranger.caFile();
    registry().setSettings(settings);
    Link link;
    startLink(link);
    browse(loginScreen()->loginAddress());
    ASSERT_TRUE(time.runUntil([&] { return link.done; }, 30));
    ASSERT_TRUE(link.error);
    EXPECT_EQ(link.error->code, fnd::Error::kURLErrorSecureConnectionFailed);
    EXPECT_EQ(
        server.requestCount(GetParam() == CloudTestService::Dropbox ? "/dropbox/api/oauth2/token"
                                                                    : "/google/oauth2/token"),
        0);
    EXPECT_TRUE(registry().sessions().empty());
}

// Two rounds with the same server account leave one session. The runFor(1) in each round lets the
// screen close before the next round presents again. After the account is switched to a new id, a
// third link adds a second session.
TEST_P(CloudLogin, LinkingTheSameAccountAgainKeepsOneAccount) {
    for (int round = 0; round < 2; ++round) {
        Link link;
        startLink(link);
        browse(loginScreen()->loginAddress());
        ASSERT_TRUE(time.runUntil([&] { return link.done; }, 30));
        ASSERT_TRUE(link.session);
        time.runFor(1);
    }
    EXPECT_EQ(registry().sessions().size(), 1u);
    server.setAccount(GetParam(), {"another-id", "Other", "other@example.com"});
    Link link;
    startLink(link);
    browse(loginScreen()->loginAddress());
    ASSERT_TRUE(time.runUntil([&] { return link.done; }, 30));
    EXPECT_EQ(registry().sessions().size(), 2u);
}

// cloudTestServiceName names each instance after its service.
INSTANTIATE_TEST_SUITE_P(BothServices, CloudLogin,
                         ::testing::Values(CloudTestService::Dropbox, CloudTestService::Drive),
                         cloudTestServiceName);

}  // namespace
}  // namespace corvanella::test
