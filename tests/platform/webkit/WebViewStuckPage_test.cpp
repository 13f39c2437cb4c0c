// A page whose process is stuck (an endless script) on an engine the test plays: the load the
// program asks for next (an address, a reload, a step back) goes to a fresh page, and the stuck
// one is given up; a page that gets stuck on its way to the next document (on a dialog of the
// document it leaves) gives that load up to a fresh page at once.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/webkit/ScriptedEngine.h"
#include "platform/webkit/WebView.h"
#include "tests/support/VirtualTime.h"

namespace platform::web {
namespace {

TEST(WebViewStuckPage, TheNextLoadGoesToAFreshPage) {
    struct Case {
        std::string name;
        std::function<void(WebView&)> load;
        std::string loaded;  // what the fresh page loads
    };
    const Case cases[] = {
        {"address", [](WebView& view) { view.loadRequest(fnd::URLRequest("http://site.test/c")); },
         "http://site.test/c"},
        {"reload", [](WebView& view) { view.reload(); }, "http://site.test/b"},
        {"back", [](WebView& view) { view.goBack(); }, "http://site.test/a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        corvanella::test::VirtualTime time;
        const auto engine = ScriptedEngine::install();
        const auto view = WebView::make({{0, 0}, {320, 480}});
        view->loadRequest(fnd::URLRequest("http://site.test/b"));
        auto* first = engine->lastPage();
        first->history = {{{1, "http://site.test/a", "A"}, {2, "http://site.test/b", "B"}}, 1};
        // While it answers, the page takes the load itself.
        view->reload();
        EXPECT_EQ(first->reloadCount, 1);
        first->stuckProcess = true;
        c.load(*view);
        ASSERT_EQ(engine->pages().size(), 2u);
        EXPECT_TRUE(first->abandoned);
        EXPECT_EQ(engine->lastPage()->loads, std::vector<std::string>{c.loaded});
        EXPECT_EQ(engine->lastPage()->reloadCount, 0);
        EXPECT_TRUE(engine->lastPage()->historyJumps.empty());
    }
}

TEST(WebViewStuckPage, ALoadUnderWayWhenThePageGetsStuckGoesToAFreshPage) {
    corvanella::test::VirtualTime time;
    const auto engine = ScriptedEngine::install();
    const auto view = WebView::make({{0, 0}, {320, 480}});
    view->loadRequest(fnd::URLRequest("http://site.test/a"));
    auto* first = engine->lastPage();
    first->navigate("http://site.test/a");
    first->startFrame();
    first->finishFrame();
    // Stuck between loads, the page waits for the next one to be given up.
    first->stuckProcess = true;
    first->client().pageStuck();
    EXPECT_EQ(engine->pages().size(), 1u);
    first->stuckProcess = false;
    // On its way to the address asked for next, the page gets stuck.
    view->loadRequest(fnd::URLRequest("http://site.test/b"));
    first->navigate("http://site.test/b");
    first->startFrame();
    first->stuckProcess = true;
    first->client().pageStuck();
    ASSERT_EQ(engine->pages().size(), 2u);
    EXPECT_TRUE(first->abandoned);
    EXPECT_EQ(engine->lastPage()->loads, std::vector<std::string>{"http://site.test/b"});
}

}  // namespace
}  // namespace platform::web
