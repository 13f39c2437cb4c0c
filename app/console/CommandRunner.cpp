#include "app/console/CommandRunner.h"

#include <algorithm>

#include "app/console/ScreenDescriber.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"

namespace corvanella::console {

namespace {

namespace ui = platform::ui;
using Verb = Command::Verb;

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

std::string notShown(const Screen& screen, const std::string& name, std::string_view what) {
    const bool named = std::any_of(screen.elements.begin(), screen.elements.end(),
                                   [&](const auto& e) { return e.name == name; });
    return named ? quoteText(name) + " " + std::string(what)
                 : "nothing on the screen is " + quoteText(name);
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

CommandOutcome tap(const Command& command) {
    const auto screen = describeScreen();
    const auto found = candidates(screen, command.text, [](const auto& e) { return bool(e.tap); });
    if (found.empty()) return failure(notShown(screen, command.text, "takes no taps"));
    if (found.size() < command.occurrence)
        return failure("only " + std::to_string(found.size()) + " on the screen are " +
                       quoteText(command.text));
    const auto& element = *found[command.occurrence - 1];
    if (auto refused = refusal(element); !refused.empty()) return failure(std::move(refused));
    // A tap that the screen refuses (its delegate says no) is no error: the screen shows it.
    element.tap();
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

CommandOutcome back() {
    const auto screen = describeScreen();
    const auto it = std::find_if(screen.elements.rbegin(), screen.elements.rend(),
                                 [](const auto& e) { return e.kind == "back" && e.tap; });
    if (it == screen.elements.rend()) return failure("no back button on the screen");
    if (auto refused = refusal(*it); !refused.empty()) return failure(std::move(refused));
    if (!it->tap()) return failure("the back button did not take the tap");
    return {};
}

// Text goes to the field with the focus; after each return key the focus is looked up again,
// as the key may have moved it on.
CommandOutcome type(const Command& command) {
    std::string_view rest = command.text;
    for (;;) {
        const auto screen = describeScreen();
        const auto focused =
            std::find_if(screen.elements.begin(), screen.elements.end(),
                         [](const auto& e) { return e.focused && e.type && !e.covered; });
        if (focused == screen.elements.end()) return failure("no field has the focus");
        const auto newline = rest.find('\n');
        if (const auto typed = rest.substr(0, newline); !typed.empty()) focused->type(typed);
        if (newline == std::string_view::npos) return {};
        focused->pressReturn();
        rest.remove_prefix(newline + 1);
        if (rest.empty()) return {};
    }
}

}  // namespace

CommandOutcome runCommand(const Command& command) {
    auto& app = ui::Application::sharedApplication();
    const bool touches = command.verb == Verb::Tap || command.verb == Verb::Type ||
                         command.verb == Verb::SwipeDelete || command.verb == Verb::Back;
    if (touches && inBackground())
        return failure("the application is in the background: its screen takes no touches");
    switch (command.verb) {
        case Verb::Screen:
            return {};
        case Verb::Tap:
            return tap(command);
        case Verb::Type:
            return type(command);
        case Verb::SwipeDelete:
            return swipeDelete(command);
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
        case Verb::OpenURL:
            app.simulateOpenURL(command.text);
            return {};
        case Verb::Wait:
            platform::fnd::RunLoop::main().runFor(command.seconds);
            return {};
        case Verb::Quit:
            app.terminate();
            return {{}, true};
    }
    return {};
}

}  // namespace corvanella::console
