#include "app/console/CommandRunner.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "app/console/BrowserCommands.h"
#include "app/console/CloudCommands.h"
#include "app/console/MediaCommands.h"
#include "app/console/ScreenDescriber.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TableView.h"

namespace corvanella::console {

namespace {

namespace ui = platform::ui;
using Verb = Command::Verb;

// A page of scrolling keeps this much of the last page in view.
constexpr double kRowOverlap = 44;

CommandOutcome failure(std::string error) {
    return {std::move(error)};
}

// The elements named `name` that `can` act on, those not covered by an alert or sheet first:
// with one shown, only its own elements count.
template <class Can>
std::vector<const ScreenElement*> candidates(const Screen& screen, const std::string& name,
                                             Can can) {
    std::vector<const ScreenElement*> found;
    for (const auto& element : screen.elements)
        if (element.name == name && can(element)) found.push_back(&element);
    const bool anyUncovered =
        std::any_of(found.begin(), found.end(), [](const auto* e) { return !e->covered; });
    if (anyUncovered) std::erase_if(found, [](const auto* e) { return e->covered; });
    return found;
}

std::string lowercased(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string notShown(const Screen& screen, const std::string& name, std::string_view what) {
    const bool named = std::any_of(screen.elements.begin(), screen.elements.end(),
                                   [&](const auto& e) { return e.name == name; });
    if (named) return quoteText(name) + " " + std::string(what);
    std::string error = "nothing on the screen is " + quoteText(name);
    // A name written in another case is most likely what was meant.
    const auto alike = std::find_if(
        screen.elements.begin(), screen.elements.end(),
        [&](const auto& e) { return e.name && lowercased(*e.name) == lowercased(name); });
    if (alike != screen.elements.end()) error += " (did you mean " + quoteText(*alike->name) + "?)";
    return error;
}

bool namesSomething(const Screen& screen, const std::string& name) {
    return std::any_of(screen.elements.begin(), screen.elements.end(),
                       [&](const auto& e) { return e.name == name && !e.covered; });
}

// The table a finger scrolls: the one in front.
std::shared_ptr<ui::TableView> frontTable(const Screen& screen) {
    for (auto it = screen.tables.rbegin(); it != screen.tables.rend(); ++it)
        if (auto table = it->lock()) return table;
    return nullptr;
}

// Drags `table` by about a page (`pages` of them, up when negative); answers whether it moved.
bool dragByPages(ui::TableView& table, double pages) {
    const double page = std::max(table.bounds().height() - kRowOverlap, kRowOverlap);
    const auto from = table.contentOffset();
    const double top = -table.contentInset().top;
    const double y = std::clamp(from.y + pages * page, top, table.maximumContentOffset().y);
    if (y == from.y) return false;
    table.simulateDragToContentOffset({from.x, y});
    table.layoutIfNeeded();
    return true;
}

// A person looking for something on a page reads this many screens of it at most.
constexpr std::size_t kPageSearchScreens = 25;

// Reads the page on by a screen of lines (back when `up`); answers why it cannot, or nothing.
std::string readOn(const PageOnScreen& shown, bool up) {
    const auto page = shown.page.lock();
    if (!page) return "nothing on the screen scrolls";
    if (up) {
        if (shown.first == 0) return "the page is at its top";
        setReadingPosition(*page, shown.first > kPageLines ? shown.first - kPageLines : 0);
    } else {
        if (!shown.more) return "the page is at its end";
        setReadingPosition(*page, shown.first + kPageLines);
    }
    return {};
}

// Reads the pages on the screen, front first, from their top a screen at a time until a thing
// named `name` shows; a page that does not hold it is read where it was. Answers whether it
// was found.
bool readUntilShown(const Screen& screen, const std::string& name) {
    for (auto it = screen.pages.rbegin(); it != screen.pages.rend(); ++it) {
        const auto page = it->page.lock();
        if (!page) continue;
        setReadingPosition(*page, 0);
        for (std::size_t read = 0; read < kPageSearchScreens; ++read) {
            const auto now = describeScreen();
            if (namesSomething(now, name)) return true;
            const auto shown = std::find_if(now.pages.begin(), now.pages.end(),
                                            [&](const auto& p) { return p.page.lock() == page; });
            if (shown == now.pages.end() || !readOn(*shown, false).empty()) break;
        }
        setReadingPosition(*page, it->first);
    }
    return false;
}

// Scrolls the tables on the screen, front first, a page at a time from their top, as a person
// looks for something, until a thing named `name` shows; a table that does not hold it goes
// back to where it was. Answers whether it was found.
bool scrollUntilShown(const Screen& screen, const std::string& name) {
    for (auto it = screen.tables.rbegin(); it != screen.tables.rend(); ++it) {
        const auto table = it->lock();
        if (!table || !table->scrollEnabled()) continue;
        const auto start = table->contentOffset();
        table->simulateDragToContentOffset({start.x, -table->contentInset().top});
        table->layoutIfNeeded();
        for (bool moved = true; moved; moved = dragByPages(*table, 1))
            if (namesSomething(describeScreen(), name)) return true;
        table->simulateDragToContentOffset(start);
        table->layoutIfNeeded();
    }
    return readUntilShown(screen, name);
}

// Why a finger on the element does nothing; empty when it does something.
std::string refusal(const ScreenElement& element) {
    const std::string name = quoteText(element.name.value_or(element.kind));
    if (element.covered) return name + " lies beneath the alert or sheet on the screen";
    if (!element.enabled) return name + " is disabled";
    return {};
}

bool inBackground() {
    return ui::Application::sharedApplication().applicationState() ==
           ui::ApplicationState::Background;
}

// A finger on the Nth thing named by the command's text that has `part` (the thing itself, or
// a row's accessory button). A tap that the screen refuses (its delegate says no) is no error:
// the screen shows it.
CommandOutcome touch(const Command& command, std::function<bool()> ScreenElement::*part,
                     std::string_view without) {
    return touchElement(
        command, [part](const ScreenElement& e) { return bool(e.*part); },
        [part](const ScreenElement& element) -> CommandOutcome {
            (element.*part)();
            if (part == &ScreenElement::tap && tapMayLoadAPage(element)) waitForPageLoad();
            return {};
        },
        without);
}

// How long the hold command keeps the finger down: longer than any hold the screens wait for.
constexpr double kHoldSeconds = 1.5;

CommandOutcome hold(const Command& command) {
    return touchElement(
        command, [](const ScreenElement& e) { return bool(e.hold); },
        [](const ScreenElement& element) -> CommandOutcome {
            if (!element.hold(kHoldSeconds))
                return failure(quoteText(element.name.value_or(element.kind)) +
                               " does nothing when held");
            return {};
        },
        "cannot be held");
}

CommandOutcome select(const Command& command) {
    return touchElement(
        command, [](const ScreenElement& e) { return bool(e.select); },
        [](const ScreenElement& element) -> CommandOutcome {
            if (!element.select())
                return failure(quoteText(element.name.value_or(element.kind)) +
                               " is no longer on the page");
            return {};
        },
        "is no text of a page");
}

// One external display at a time, as a TV-out cable gives.
CommandOutcome display(const Command& command) {
    const auto screens = ui::Screen::screens();
    if (command.connect) {
        if (screens.size() > 1) return failure("an external display is connected already");
        ui::Screen::simulateConnectExternalScreen({1920, 1080});
    } else {
        if (screens.size() < 2) return failure("no external display is connected");
        ui::Screen::simulateDisconnectExternalScreen(screens.back());
    }
    return {};
}

CommandOutcome swipeDelete(const Command& command) {
    const auto screen = describeScreen();
    const auto found =
        candidates(screen, command.text, [](const auto& e) { return bool(e.swipeDelete); });
    if (found.empty()) return failure(notShown(screen, command.text, "is no row"));
    const auto& element = *found.front();
    if (auto refused = refusal(element); !refused.empty()) return failure(std::move(refused));
    if (!element.swipeDelete()) return failure(quoteText(command.text) + " cannot be deleted");
    return {};
}

// The edit controls of a row of a table being edited.
CommandOutcome editRow(const Command& command) {
    const auto screen = describeScreen();
    const auto found =
        candidates(screen, command.text, [](const auto& e) { return bool(e.editControl); });
    if (found.size() < command.occurrence)
        return failure(notShown(screen, command.text, "is no row being edited"));
    const auto& element = *found[command.occurrence - 1];
    if (auto refused = refusal(element); !refused.empty()) return failure(std::move(refused));
    if (command.verb == Verb::Move) {
        if (!element.moveTo(command.position - 1))
            return failure(quoteText(command.text) + " cannot be moved there");
    } else if (!element.editControl()) {
        return failure(quoteText(command.text) + " has no insert or delete control");
    }
    return {};
}

CommandOutcome back() {
    const auto screen = describeScreen();
    const auto it = std::find_if(screen.elements.rbegin(), screen.elements.rend(),
                                 [](const auto& e) { return e.kind == "back" && e.tap; });
    if (it == screen.elements.rend()) return failure("no back button on the screen");
    if (auto refused = refusal(*it); !refused.empty()) return failure(std::move(refused));
    if (!it->tap()) return failure("the back button did not take the tap");
    return {};
}

const ScreenElement* focusedInput(const Screen& screen) {
    const auto it = std::find_if(screen.elements.begin(), screen.elements.end(),
                                 [](const auto& e) { return e.focused && e.type && !e.covered; });
    return it == screen.elements.end() ? nullptr : &*it;
}

// Text goes to the field that has the keyboard, wherever it lies; "\b" is the delete key.
// After each return key the focus is looked up again, as the key may have moved it on.
CommandOutcome type(const Command& command) {
    std::string_view rest = command.text;
    for (;;) {
        const auto screen = describeScreen();
        const auto* focused = focusedInput(screen);
        if (!focused) return failure("no field has the focus");
        std::string run;
        const auto flush = [&] {
            if (!run.empty()) focused->type(run);
            run.clear();
        };
        std::size_t at = 0;
        for (; at < rest.size() && rest[at] != '\n'; ++at) {
            if (rest[at] != '\b') {
                run += rest[at];
                continue;
            }
            flush();
            focused->backspace();
        }
        flush();
        if (at == rest.size()) return {};
        focused->pressReturn();
        rest.remove_prefix(at + 1);
        if (rest.empty()) return {};
    }
}

// The delete key, until the field is empty (or it takes no more).
CommandOutcome clear() {
    const auto screen = describeScreen();
    const auto* focused = focusedInput(screen);
    if (!focused) return failure("no field has the focus");
    for (std::string text = focused->text(); !text.empty();) {
        focused->backspace();
        const std::string now = focused->text();
        if (now == text) return failure("the field keeps its text");
        text = now;
    }
    return {};
}

CommandOutcome scroll(const Command& command) {
    const auto screen = describeScreen();
    if (command.scrolling == Command::Scrolling::ToText) {
        if (namesSomething(screen, command.text) || scrollUntilShown(screen, command.text))
            return {};
        return failure("no table on the screen shows " + quoteText(command.text));
    }
    const bool up = command.scrolling == Command::Scrolling::Up;
    const auto table = frontTable(screen);
    if (!table && !screen.pages.empty()) {
        if (auto refused = readOn(screen.pages.back(), up); !refused.empty())
            return failure(std::move(refused));
        return {};
    }
    if (!table) return failure("nothing on the screen scrolls");
    if (!dragByPages(*table, up ? -1 : 1))
        return failure(up ? "the table is at its top" : "the table is at its bottom");
    return {};
}

// The notification centre is the system's: it takes taps while the application is in the
// background too. The tap takes the notification out of it and brings the application forward.
CommandOutcome tapNotification(const std::string& text) {
    auto& app = ui::Application::sharedApplication();
    const auto& shown = app.presentedLocalNotifications();
    const auto holds = [&](const ui::LocalNotification& notification) {
        return notification.alertBody().find(text) != std::string::npos ||
               notification.alertAction().find(text) != std::string::npos;
    };
    const auto latest = std::find_if(shown.rbegin(), shown.rend(), holds);
    if (latest == shown.rend())
        return failure(shown.empty() ? "no notification is shown"
                                     : "no notification shown holds " + quoteText(text));
    const ui::LocalNotification tapped = *latest;
    app.simulateLocalNotificationTap(tapped);
    return {};
}

}  // namespace

CommandOutcome touchElement(const Command& command,
                            const std::function<bool(const ScreenElement&)>& can,
                            const std::function<CommandOutcome(const ScreenElement&)>& act,
                            std::string_view without) {
    auto screen = describeScreen();
    auto found = candidates(screen, command.text, can);
    // A row that lies off the page is scrolled to, as a finger would.
    if (found.empty() && !namesSomething(screen, command.text) &&
        scrollUntilShown(screen, command.text)) {
        screen = describeScreen();
        found = candidates(screen, command.text, can);
    }
    if (found.empty()) return failure(notShown(screen, command.text, without));
    if (found.size() < command.occurrence)
        return failure("only " + std::to_string(found.size()) + " on the screen are " +
                       quoteText(command.text));
    const auto& element = *found[command.occurrence - 1];
    if (auto refused = refusal(element); !refused.empty()) return failure(std::move(refused));
    return act(element);
}

CommandOutcome waitUntilShown(const Command& command,
                              const std::function<void(const std::string&)>& looked) {
    auto& loop = platform::fnd::RunLoop::main();
    const double end = loop.now() + command.seconds;
    for (;;) {
        const auto shown = describeScreen();
        const std::string screen = shown.text();
        if (screen.find(command.text) != std::string::npos) return {};
        // Ended meanwhile (a signal): nothing more will show.
        if (ui::Application::sharedApplication().hasTerminated()) return {};
        const double left = end - loop.now();
        if (left <= 0) {
            std::ostringstream error;
            error << "the screen did not show " << quoteText(command.text) << " within "
                  << command.seconds << " s";
            return failure(error.str());
        }
        if (looked) looked(screen);
        loop.runFor(std::min(shown.pages.empty() ? kLookInterval : kPageLookInterval, left));
    }
}

CommandOutcome runCommand(const Command& command) {
    auto& app = ui::Application::sharedApplication();
    const bool touches = command.verb == Verb::Tap || command.verb == Verb::Hold ||
                         command.verb == Verb::Select || command.verb == Verb::Type ||
                         command.verb == Verb::Clear || command.verb == Verb::SwipeDelete ||
                         command.verb == Verb::Accessory || command.verb == Verb::EditControl ||
                         command.verb == Verb::Move || command.verb == Verb::Back ||
                         command.verb == Verb::Scroll || command.verb == Verb::Go ||
                         command.verb == Verb::Slide || command.verb == Verb::Drag ||
                         command.verb == Verb::Turn || command.verb == Verb::Pull;
    if (touches && inBackground())
        return failure("the application is in the background: its screen takes no touches");
    switch (command.verb) {
        case Verb::Screen:
            return {};
        case Verb::Tap:
            return touch(command, &ScreenElement::tap, "takes no taps");
        case Verb::Accessory:
            return touch(command, &ScreenElement::accessory, "has no accessory button");
        case Verb::Hold:
            return hold(command);
        case Verb::Select:
            return select(command);
        case Verb::Type:
            return type(command);
        case Verb::Clear:
            return clear();
        case Verb::Scroll:
            return scroll(command);
        case Verb::SwipeDelete:
            return swipeDelete(command);
        case Verb::EditControl:
        case Verb::Move:
            return editRow(command);
        case Verb::Back:
            return back();
        case Verb::Rotate:
            ui::Device::currentDevice().simulateOrientationChange(
                command.landscape ? ui::DeviceOrientation::LandscapeLeft
                                  : ui::DeviceOrientation::Portrait);
            return {};
        case Verb::Background:
            app.enterBackground();
            return {};
        case Verb::Foreground:
            app.enterForeground();
            return {};
        case Verb::MemoryWarning:
            app.simulateMemoryWarning();
            return {};
        case Verb::OpenURL:
            app.simulateOpenURL(command.text);
            return {};
        case Verb::TapNotification:
            return tapNotification(command.text);
        case Verb::Display:
            return display(command);
        case Verb::Wait:
            platform::fnd::RunLoop::main().runFor(command.seconds);
            return {};
        case Verb::WaitFor:
            return waitUntilShown(command);
        case Verb::Go:
            return goToAddress(command.text);
        case Verb::Slide:
            return slide(command);
        case Verb::Drag:
            return drag(command);
        case Verb::Turn:
            return turn(command);
        case Verb::Call:
            return phoneCall(command);
        case Verb::Headphones:
            return headphones(command);
        case Verb::LockScreen:
            return pressOnLockScreen(command);
        case Verb::Pull:
            return pullToRefresh(describeScreen());
        case Verb::DefaultsWrite:
            return writeDefault(command.text, command.stored);
        case Verb::Help:
            return {};
        case Verb::Quit:
            app.terminate();
            return {{}, true};
    }
    return {};
}

}  // namespace corvanella::console
