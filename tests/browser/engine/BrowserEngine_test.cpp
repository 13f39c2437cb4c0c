// The browser screen on the real engine against a site on 127.0.0.1: a link to a file is caught,
// offered, and handed to the download engine, which fetches it with the page's cookie and the
// browser's identity.

#include <gtest/gtest.h>

#include <chrono>

#include "browser/BrowserViewController.h"
#include "core/settings/SettingsManager.h"
#include "downloads/DownloadItem.h"
#include "platform/foundation/CookieStorage.h"
#include "tests/browser/BrowserScreenKit.h"
#include "tests/support/HttpTestServer.h"

namespace corvanella {
namespace {

namespace ui = platform::ui;
using test::HttpReply;

class BrowserOnTheEngine : public test::BrowserScreenTest {
  protected:
    BrowserOnTheEngine() {
        // The real engine starts with the first page.
        platform::web::WebEngine::setShared(nullptr);
        show();
    }
    ~BrowserOnTheEngine() override {
        platform::fnd::CookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
    }
    // Virtual time moves on only while the engine has nothing to say.
    bool waitFor(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            time.runUntil(done, 0.05);
        }
        return true;
    }

    test::HttpTestServer server;
};

TEST_F(BrowserOnTheEngine, AFileLinkReachesTheDownloadEngineWithThePagesCookieAndIdentity) {
    const std::string bytes(300'000, 'z');
    server.route(
        "/",
        HttpReply::bytes("<title>Files</title><a id=f href='/files/data.bin'>data</a>", "text/html")
            .header("Set-Cookie", "sid=abc; Path=/"));
    server.route("/files/data.bin", HttpReply::bytes(bytes, "application/octet-stream"));
    browser->viewStringMode1(server.url("/"));
    ASSERT_TRUE(waitFor([&] {
        return browser->navigationBarItem()->titleLabel()->text() == "Files" && !front().loading();
    }));
    const auto page = server.lastRequest("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->header("User-Agent"), SettingsManager::getUserAgent(0));

    front().stringByEvaluatingJavaScriptFromString("document.getElementById('f').click()");
    ASSERT_TRUE(waitFor([] { return ui::ActionSheet::visibleSheet() != nullptr; }));
    const auto sheet = ui::ActionSheet::visibleSheet();
    EXPECT_EQ(sheet->title(), server.url("/files/data.bin"));
    sheet->simulateButtonTap(sheet->indexOfButtonWithTitle("Download"));
    const auto navigation =
        std::dynamic_pointer_cast<ui::NavigationController>(root->presentedViewController());
    ASSERT_TRUE(navigation);
    std::dynamic_pointer_cast<AddDViewController>(navigation->viewControllers()[0])
        ->doneButtonTapped();

    const auto& items = DownloadsManager::sharedManager().downloadItemsArray();
    ASSERT_EQ(items.size(), 1u);
    const auto item = items[0];
    ASSERT_TRUE(waitFor([&] { return item->downloadStatus() == DownloadStatus::Completed; }));
    EXPECT_EQ(test::TempHome::readFile(home.documents() / "data.bin"), bytes);
    const auto fetched = server.lastRequest("/files/data.bin");
    ASSERT_TRUE(fetched);
    EXPECT_NE(fetched->header("Cookie").value_or("").find("sid=abc"), std::string::npos);
    EXPECT_EQ(fetched->header("User-Agent"), SettingsManager::getUserAgent(0));
}

}  // namespace
}  // namespace corvanella
