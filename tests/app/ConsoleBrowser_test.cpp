// The console on a browser-like screen over the test screens: an address field whose Go key
// loads what was typed into a web view on the scripted engine, with a reload button inside it,
// and tabs of a strip, the second lying over most of the first and a third scrolled out of the
// strip's sight.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/console/BrowserCommands.h"
#include "app/console/ScreenDescriber.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ScrollView.h"
#include "platform/webkit/ScriptedEngine.h"
#include "platform/webkit/WebView.h"
#include "tests/app/TestScreens.h"

namespace corvanella::test {
namespace {

namespace web = platform::web;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// A tab of a strip: it reads its name and notes a finger on it.
class StripTab : public ui::View {
  public:
    StripTab(const std::string& name, ui::Rect frame, Log& log)
        : View(frame), name_(name), log_(log) {
        setAccessibilityLabel(name);
    }
    void touchesBeganWithEvent(const ui::Touches&, const std::shared_ptr<ui::Event>&) override {
        log_.push_back("tab " + name_);
    }

  private:
    std::string name_;
    Log& log_;
};

class PageScreen : public ui::ViewController, ui::TextFieldDelegate {
  public:
    explicit PageScreen(Log& log) : log_(log) {}

    void loadView() override {
        auto view = makeScreenView();
        address = std::make_shared<ui::TextField>(ui::Rect{{10, 30}, {300, 30}});
        address->setAccessibilityLabel("Address");
        address->setText("http://old.example/");
        address->setDelegate(this);
        auto reload =
            std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{{270, 0}, {30, 30}});
        reload->setAccessibilityLabel("Reload");
        reload->addTargetActionForControlEvents(
            this, [this](ui::Control&) { log_.push_back("reload"); },
            ui::kControlEventTouchUpInside);
        address->addSubview(reload);
        view->addSubview(address);
        page = web::WebView::make({{0, 70}, {320, 300}});
        view->addSubview(page);
        for (const auto& [name, x] : {std::pair{"First", 10.0}, std::pair{"Second", 60.0}}) {
            auto tab = std::make_shared<StripTab>(name, ui::Rect{{x, 400}, {100, 30}}, log_);
            tab->addSubview(makeLabel(name, {{5, 5}, {90, 20}}));
            view->addSubview(tab);
        }
        // A strip narrower than its tabs: the third lies beyond its right edge.
        strip = std::make_shared<ui::ScrollView>(ui::Rect{{10, 440}, {150, 30}});
        strip->setClipsToBounds(true);
        strip->setContentSize({300, 30});
        strip->addSubview(std::make_shared<StripTab>("Third", ui::Rect{{200, 0}, {100, 30}}, log_));
        view->addSubview(strip);
        setView(std::move(view));
    }

    bool textFieldShouldReturn(ui::TextField& field) override {
        page->loadRequest(platform::fnd::URLRequest(field.text()));
        field.resignFirstResponder();
        return true;
    }

    std::shared_ptr<ui::TextField> address;
    std::shared_ptr<web::WebView> page;
    std::shared_ptr<ui::ScrollView> strip;

  private:
    Log& log_;
};

class ConsoleBrowserTest : public ConsoleTest {
  protected:
    ConsoleBrowserTest() {
        app.delegate.tabs->presentViewControllerAnimatedCompletion(browser, false);
        run("screen");
    }
    ~ConsoleBrowserTest() override { web::WebEngine::shutdownShared(); }

    // The page the web view made once something was loaded.
    web::ScriptedPage& page() { return *engine->lastPage(); }

    std::shared_ptr<web::ScriptedEngine> engine = web::ScriptedEngine::install();
    std::shared_ptr<PageScreen> browser = std::make_shared<PageScreen>(log);
};

TEST_F(ConsoleBrowserTest, GoReplacesTheAddressAndPressesGo) {
    // Showing an empty web view asks no engine for a page.
    EXPECT_THAT(run("screen"), HasSubstr("\npage\n"));
    EXPECT_TRUE(engine->pages().empty());

    const auto shown = run("go \"http://new.example/a b\"");
    ASSERT_EQ(engine->pages().size(), 1u);
    EXPECT_THAT(page().loads, ElementsAre("http://new.example/a b"));
    EXPECT_THAT(shown, HasSubstr("field \"Address\" text \"http://new.example/a b\"\n"));

    EXPECT_EQ(run("go \"two\\nlines\""), "error: go takes one line: Go ends it\n");
    browser->dismissViewControllerAnimatedCompletion(false);
    EXPECT_EQ(run("go \"x\""), "error: no address bar on the screen (the Browser tab has one)\n");
    EXPECT_EQ(page().loads.size(), 1u);
}

TEST_F(ConsoleBrowserTest, ThePageShowsItsTitleAddressLoadAndItsLinksAndButtons) {
    run("go \"http://a.example/\"");
    auto& shown = page();
    shown.url = "http://a.example/";
    shown.title = "A \"quoted\" page";
    shown.elements = {{web::PageElement::Kind::Link, "Next page", "http://a.example/next"},
                      {web::PageElement::Kind::Button, "Send", ""}};
    shown.startFrame();
    shown.changeProgress(0.5);
    EXPECT_THAT(screen(),
                HasSubstr("page \"A \\\"quoted\\\" page\" address \"http://a.example/\" "
                          "loading 0.50\n  link \"Next page\"\n  page-button \"Send\"\n"));
    shown.finishFrame();
    EXPECT_THAT(screen(), HasSubstr("address \"http://a.example/\"\n  link"));
}

TEST_F(ConsoleBrowserTest, ATappedLinkIsWaitedForUntilItsPageHasLoaded) {
    run("go \"http://a.example/\"");
    auto& shown = page();
    shown.url = "http://a.example/";
    shown.elements = {{web::PageElement::Kind::Link, "Next", "http://a.example/next"}};
    // The engine starts the link's load a moment after the tap and ends it a second later.
    auto& loop = platform::fnd::RunLoop::main();
    loop.performAfterDelay(this, "start", 0.2, [&] { shown.startFrame(); });
    loop.performAfterDelay(this, "finish", 1.2, [&] {
        shown.url = "http://a.example/next";
        shown.title = "Next";
        shown.elements.clear();
        shown.finishFrame();
    });
    EXPECT_THAT(run("tap \"Next\""),
                HasSubstr("page \"Next\" address \"http://a.example/next\"\n"));
    ASSERT_EQ(shown.taps.size(), 1u);
    EXPECT_EQ(shown.taps[0].url, "http://a.example/next");
}

TEST_F(ConsoleBrowserTest, AViewIsTappedWhereItShowsAndItsLabelIsNotRepeated) {
    const auto shown = screen();
    EXPECT_THAT(shown, HasSubstr("view \"First\"\nview \"Second\"\n"));
    EXPECT_THAT(shown, Not(HasSubstr("label \"First\"")));
    run("tap \"First\"");
    run("tap \"Second\"");
    // A tab scrolled out of the strip: the finger drags the strip until it shows, then taps.
    run("tap \"Third\"");
    EXPECT_THAT(log, ElementsAre("launched", "tab First", "tab Second", "tab Third"));
    EXPECT_EQ(browser->strip->contentOffset().x, 150);
}

TEST_F(ConsoleBrowserTest, AButtonInsideAFieldIsShownAndTapped) {
    EXPECT_THAT(screen(), HasSubstr("field \"Address\" text \"http://old.example/\"\n  button "
                                    "\"Reload\"\n"));
    run("tap \"Reload\"");
    EXPECT_THAT(log, ElementsAre("launched", "reload"));
}

// A page of `lines` lines: text, with a link every tenth line.
std::vector<web::PageElement> pageOfLines(std::size_t lines) {
    std::vector<web::PageElement> page;
    for (std::size_t i = 0; i < lines; ++i) {
        if (i % 10 == 9)
            page.push_back(
                {web::PageElement::Kind::Link, "Link " + std::to_string(i), "http://x/"});
        else
            page.push_back({web::PageElement::Kind::Text, "Line " + std::to_string(i), ""});
    }
    return page;
}

TEST_F(ConsoleBrowserTest, APageIsReadAScreenOfLinesAtATimeInReadingOrder) {
    run("go \"http://a.example/\"");
    auto& shown = page();
    shown.url = "http://a.example/";
    shown.elements = pageOfLines(100);
    auto text = screen();
    EXPECT_THAT(text, HasSubstr("address \"http://a.example/\"\n  text \"Line 0\"\n  text \"Line "
                                "1\"\n"));
    EXPECT_THAT(text, HasSubstr("  text \"Line 8\"\n  link \"Link 9\"\n  text \"Line 10\"\n"));
    EXPECT_THAT(text, HasSubstr("  link \"Link 39\"\n  more lines below\n"));
    EXPECT_THAT(text, Not(HasSubstr("Line 40")));

    text = run("scroll down");
    EXPECT_THAT(text, HasSubstr("address \"http://a.example/\"\n  more 40 lines above\n  text "
                                "\"Line 40\"\n"));
    run("scroll down");
    EXPECT_EQ(run("scroll down"), "error: the page is at its end\n");
    run("scroll up");
    text = run("scroll up");
    EXPECT_THAT(text, HasSubstr("  text \"Line 0\"\n"));
    EXPECT_EQ(run("scroll up"), "error: the page is at its top\n");

    // A link further down is read to and tapped.
    run("tap \"Link 99\"");
    ASSERT_EQ(shown.taps.size(), 1u);
    EXPECT_EQ(shown.taps[0].index, 9u);
    // Another address is read from its top.
    shown.url = "http://a.example/other";
    EXPECT_THAT(screen(), HasSubstr("address \"http://a.example/other\"\n  text \"Line 0\"\n"));
}

TEST_F(ConsoleBrowserTest, AHugePageIsReadOnlyAsFarAsTheScreenShows) {
    run("go \"http://a.example/\"");
    auto& shown = page();
    shown.elements = pageOfLines(200'000);
    const auto text = screen();
    EXPECT_LE(shown.linesRead, console::kPageLines);
    EXPECT_LT(text.size(), 4096u);
    EXPECT_THAT(text, HasSubstr("more lines below\n"));
}

TEST_F(ConsoleBrowserTest, ALoginAlertEndsTheWaitForThePage) {
    run("go \"http://a.example/\"");
    page().url = "http://a.example/";
    auto& loop = platform::fnd::RunLoop::main();
    // The page starts loading again and at once asks for a login, as a protected site does.
    loop.performAfterDelay(this, "start", 0.1, [&] {
        page().startFrame();
        std::make_shared<ui::AlertView>("Authentication Required", "a.example", nullptr, "Cacnel",
                                        std::vector<std::string>{"Login"})
            ->show();
    });
    const double before = loop.now();
    const auto text = run("tap \"Reload\"");
    EXPECT_THAT(text, HasSubstr("alert \"Authentication Required\"\n"));
    EXPECT_LT(loop.now() - before, console::kPageLoadLimit);
    ui::AlertView::visibleAlert()->dismissWithClickedButtonIndexAnimated(-1, false);
}

}  // namespace
}  // namespace corvanella::test
