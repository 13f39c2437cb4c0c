#include "app/console/BrowserCommands.h"

#include <algorithm>
#include <functional>

#include "app/console/Console.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/CustomAlertView.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/WebView.h"

namespace corvanella::console {

namespace {

namespace ui = platform::ui;

// The address bar's name on the screen (its accessibility label).
constexpr const char* kAddressBar = "Address";

// Whether a web view in `view` that is not hidden meets `test`.
bool shownWebView(ui::View& view, const std::function<bool(platform::web::WebView&)>& test) {
    if (view.hidden()) return false;
    if (auto* page = dynamic_cast<platform::web::WebView*>(&view); page && test(*page)) return true;
    const auto subviews = view.subviews();
    return std::any_of(subviews.begin(), subviews.end(),
                       [&](const auto& subview) { return shownWebView(*subview, test); });
}

bool onScreen(const std::function<bool(platform::web::WebView&)>& test) {
    const auto window = ui::Application::sharedApplication().keyWindow();
    return window && shownWebView(*window, test);
}

bool aShownPageLoads() {
    return onScreen([](platform::web::WebView& page) { return page.isLoading(); });
}

// An alert, a sheet or a dialog waits for the person (a page's login, a file it offers): the
// load goes on only after an answer.
bool aPersonIsAsked() {
    return ui::AlertView::visibleAlert() || ui::ActionSheet::visibleSheet() ||
           !ui::CustomAlertView::shownDialogs().empty();
}

}  // namespace

CommandOutcome goToAddress(const std::string& text) {
    if (text.find('\n') != std::string::npos) return {"go takes one line: Go ends it"};
    const auto screen = describeScreen();
    const bool barShown =
        std::any_of(screen.elements.begin(), screen.elements.end(), [](const auto& e) {
            return e.kind == "field" && e.name == kAddressBar && e.tap && !e.covered;
        });
    if (!barShown) return {"no address bar on the screen (the Browser tab has one)"};
    const auto command = [](Command::Verb verb, std::string words = {}) {
        Command made;
        made.verb = verb;
        made.text = std::move(words);
        return made;
    };
    for (const auto& step :
         {command(Command::Verb::Tap, kAddressBar), command(Command::Verb::Clear),
          command(Command::Verb::Type, text + "\n")}) {
        auto outcome = runCommand(step);
        if (!outcome.error.empty() || outcome.quit) return outcome;
        Console::settle();
    }
    waitForPageLoad();
    return {};
}

bool tapMayLoadAPage(const ScreenElement& element) {
    const auto& kind = element.kind;
    if (kind == "link" || kind == "page-button") return true;
    // The browser's own controls (back, forward, ...) and the rows of its bookmark, history and
    // back lists while it shows a page.
    return (kind == "button" || kind == "bar-button" || kind == "row") &&
           onScreen([](platform::web::WebView& page) { return !page.mainFrameURL().empty(); });
}

void waitForPageLoad() {
    auto& loop = platform::fnd::RunLoop::main();
    // The load may begin in a short step the command set off (the back list closes, then its
    // page is gone to): such steps run first.
    Console::settle();
    if (loop.runUntil(aShownPageLoads, kPageLoadStartWait))
        loop.runUntil([] { return !aShownPageLoads() || aPersonIsAsked(); }, kPageLoadLimit);
}

}  // namespace corvanella::console
