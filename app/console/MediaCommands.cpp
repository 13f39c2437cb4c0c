/*
 * Carries out the console's media commands by acting on the platform's shared singletons: the
 * remote command centre, the application, the audio session and the now-playing centre. Slider,
 * picker and drag commands hand touchElement a test that picks the named element and an action
 * that drives its control through a weak pointer. Finger movements are cut into 0.05-second steps,
 * and the main run loop runs between them, so timers and posted work happen as they would during a
 * real gesture. Lock-screen presses look the button up by word in one fixed table. The same table
 * decides which buttons lockScreenText lists, so what is listed and what can be pressed always
 * agree.
 */
#include "app/console/MediaCommands.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioSession.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/RemoteCommandCenter.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/DatePicker.h"
#include "platform/uikit/Event.h"
#include "platform/uikit/Slider.h"
#include "platform/uikit/View.h"

namespace corvanella::console {

namespace {

namespace media = platform::media;
namespace ui = platform::ui;

// A moving finger reports where it is this often.
constexpr double kFingerStep = 0.05;

// One lock-screen button: the command word, the member of the shared command centre that returns
// its remote command, and the event subtypes for the event route.
struct LockScreenButton {
    std::string_view word;
    media::RemoteCommand& (media::RemoteCommandCenter::*command)();
    // The remote-control event the button sends to an application that gave its command no
    // target; none: it only has the command.
    std::optional<ui::EventSubtype> event;
    std::optional<ui::EventSubtype> letGoEvent = std::nullopt;  // only for a button held
};

using Center = media::RemoteCommandCenter;
using Subtype = ui::EventSubtype;

// The order here is the order of the "buttons" line in lockScreenText. "position" has no event, so
// it can reach the application only through its command.
const std::array kLockScreenButtons{
    LockScreenButton{"play", &Center::playCommand, Subtype::RemoteControlPlay},
    LockScreenButton{"pause", &Center::pauseCommand, Subtype::RemoteControlPause},
    LockScreenButton{"stop", &Center::stopCommand, Subtype::RemoteControlStop},
    LockScreenButton{"play-pause", &Center::togglePlayPauseCommand,
                     Subtype::RemoteControlTogglePlayPause},
    LockScreenButton{"next", &Center::nextTrackCommand, Subtype::RemoteControlNextTrack},
    LockScreenButton{"previous", &Center::previousTrackCommand,
                     Subtype::RemoteControlPreviousTrack},
    LockScreenButton{"seek-forward", &Center::seekForwardCommand,
                     Subtype::RemoteControlBeginSeekingForward,
                     Subtype::RemoteControlEndSeekingForward},
    LockScreenButton{"seek-backward", &Center::seekBackwardCommand,
                     Subtype::RemoteControlBeginSeekingBackward,
                     Subtype::RemoteControlEndSeekingBackward},
    LockScreenButton{"position", &Center::changePlaybackPositionCommand, std::nullopt},
};

// Calls the stored member-function pointer on the shared command centre, so each call sees the
// command's current targets and enabled state.
const media::RemoteCommand& commandOf(const LockScreenButton& button) {
    return (media::RemoteCommandCenter::sharedCommandCenter().*button.command)();
}

// The command route counts only while the command is enabled and has at least one target; either
// alone is not enough.
bool reachesByCommand(const LockScreenButton& button) {
    const auto& command = commandOf(button);
    return command.enabled() && command.hasTargets();
}

// The event route needs the button to have an event subtype and the application to be receiving
// remote-control events at that moment.
bool reachesByEvent(const LockScreenButton& button) {
    return button.event && ui::Application::sharedApplication().receivingRemoteControlEvents();
}

// Fixed notation with two decimals, so 12 prints as "12.00" and 0.5 as "0.50".
std::string number(double value) {
    char text[32];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr;
    return std::string(text, end);
}

// Touch down on the slider's thumb, move it to `value` over `seconds`, touch up.
void moveThumb(ui::Slider& slider, double value, double seconds) {
    // The loop is run between steps so that timers and posted work the slider's actions start also
    // get their turn during the move.
    auto& loop = platform::fnd::RunLoop::main();
    slider.sendActionsForControlEvents(ui::kControlEventTouchDown);
    const double from = slider.value();
    // The upper bound is at least the minimum, so a slider whose maximum lies below its minimum
    // pins every value to the minimum instead of handing clamp an inverted range.
    const double to = std::clamp(value, slider.minimumValue(),
                                 std::max(slider.minimumValue(), slider.maximumValue()));
    // One step per 0.05 s, and at least one: 1 second gives 20 steps, each waiting 0.05 s and
    // moving the value a twentieth of the way; 0 seconds gives one step that jumps at once.
    const long steps = std::max(1L, std::lround(seconds / kFingerStep));
    // No step runs when the thumb is already at the target, so no value change is reported for a
    // move of nothing.
    for (long step = 1; step <= steps && to != from; ++step) {
        if (seconds > 0) loop.runFor(seconds / double(steps));
        slider.setValue(from + (to - from) * double(step) / double(steps));
        if (slider.continuous()) slider.sendActionsForControlEvents(ui::kControlEventValueChanged);
    }
    // A finger that does not move still stays down for the whole time before it is lifted.
    if (to == from && seconds > 0) loop.runFor(seconds);
    // A non-continuous slider reports its value once, on release, and only if it moved. A
    // continuous one has already reported each step inside the loop.
    if (!slider.continuous() && to != from)
        slider.sendActionsForControlEvents(ui::kControlEventValueChanged);
    slider.sendActionsForControlEvents(ui::kControlEventTouchUpInside);
}

// A finger down in the middle of `view`, moved `dx` points sideways over `seconds`, then up.
void moveFinger(ui::View& view, double dx, double seconds) {
    auto& loop = platform::fnd::RunLoop::main();
    // Convert the view's centre to window coordinates (a null target view), because the touch is
    // placed in the window.
    const auto from = view.convertPointToView(view.bounds().center(), nullptr);
    const auto self = std::dynamic_pointer_cast<ui::View>(view.shared_from_this());
    // A single touch with a tap count of 1, stamped with the run loop's clock so the recognizers
    // measure speed on the program's own time.
    const auto touch = std::make_shared<ui::Touch>(self, from, 1, loop.now());
    const ui::Touches touches{touch};
    view.touchesBeganWithEvent(touches, nullptr);
    // The step count is figured from at least half a second, so a quick drag still reports
    // movement: 0 seconds gives lround(0.5 / 0.05) = 10 moves with no wait between them.
    const long steps = std::max(1L, std::lround(std::max(seconds, 0.5) / kFingerStep));
    for (long step = 1; step <= steps; ++step) {
        if (seconds > 0) loop.runFor(seconds / double(steps));
        // Only x changes; each step adds step/steps of dx to the start, so the last step lands
        // exactly dx points sideways.
        touch->moveTo({from.x + dx * double(step) / double(steps), from.y}, ui::TouchPhase::Moved,
                      loop.now());
        view.touchesMovedWithEvent(touches, nullptr);
    }
    // The touch ends where the last move left it, reported in window coordinates again.
    touch->moveTo(touch->locationInView(nullptr), ui::TouchPhase::Ended, loop.now());
    view.touchesEndedWithEvent(touches, nullptr);
}

}  // namespace

// An element counts only while its control is still alive. The action casts it to a Slider again,
// because the weak pointer can have expired since the test ran.
CommandOutcome slide(const Command& command) {
    return touchElement(
        command, [](const ScreenElement& e) { return e.kind == "slider" && !e.control.expired(); },
        [&](const ScreenElement& e) -> CommandOutcome {
            // Null both when the control is gone and when it is not a Slider.
            const auto slider = std::dynamic_pointer_cast<ui::Slider>(e.control.lock());
            if (!slider) return {"the slider went away"};
            moveThumb(*slider, command.value, command.seconds);
            return {};
        },
        "is no slider");
}

// Any element with a live touchable view can be dragged; command.value is the sideways distance in
// points and command.seconds the time it takes.
CommandOutcome drag(const Command& command) {
    return touchElement(
        command, [](const ScreenElement& e) { return !e.touchable.expired(); },
        [&](const ScreenElement& e) -> CommandOutcome {
            const auto view = e.touchable.lock();
            if (!view) return {"the view went away"};
            moveFinger(*view, command.value, command.seconds);
            return {};
        },
        "cannot be dragged");
}

// The picker rejects a duration it cannot turn to, and that is reported as the same error as a
// missing picker.
CommandOutcome turn(const Command& command) {
    return touchElement(
        command, [](const ScreenElement& e) { return e.kind == "picker" && !e.control.expired(); },
        [&](const ScreenElement& e) -> CommandOutcome {
            const auto picker = std::dynamic_pointer_cast<ui::DatePicker>(e.control.lock());
            if (!picker || !picker->simulateTurnToCountDownDuration(command.value))
                return {quoteText(command.text) + " did not turn"};
            return {};
        },
        "is no count-down picker");
}

// Any word other than "begin" ends the call. A second begin, or an end with no call on, is
// refused, so the session never sees a repeated transition.
CommandOutcome phoneCall(const Command& command) {
    auto& session = media::AudioSession::sharedInstance();
    if (command.word == "begin") {
        if (session.isInterrupted()) return {"a call is on already"};
        session.beginInterruption();
    } else {
        if (!session.isInterrupted()) return {"no call is on"};
        // Per the header, the true argument ends the interruption with leave to resume playing.
        session.endInterruption(true);
    }
    return {};
}

CommandOutcome headphones(const Command& command) {
    auto& session = media::AudioSession::sharedInstance();
    // Any word other than "plug" means unplug; asking for the state the session already has is an
    // error and changes nothing.
    const bool plug = command.word == "plug";
    if (session.headphonesConnected() == plug)
        return {plug ? "headphones are plugged in already" : "no headphones are plugged in"};
    session.setHeadphonesConnected(plug);
    return {};
}

CommandOutcome pressOnLockScreen(const Command& command) {
    // With no button word nothing is pressed, and the command succeeds.
    if (command.word.empty()) return {};
    const auto found = std::find_if(kLockScreenButtons.begin(), kLockScreenButtons.end(),
                                    [&](const auto& b) { return b.word == command.word; });
    // A word not in the table is refused with "has no". A known button that reaches the
    // application by neither route is refused further down with "shows no".
    if (found == kLockScreenButtons.end())
        return {"the lock screen has no " + command.word + " button"};
    const auto& button = *found;
    auto& app = ui::Application::sharedApplication();
    const auto& remote = commandOf(button);
    // The command route is tried before the event route, so an application with both set up gets
    // only the command.
    if (reachesByCommand(button)) {
        if (button.word == "position") {
            // For "position", command.seconds is the playback position to jump to, not a hold
            // time.
            remote.send(media::ChangePlaybackPositionCommandEvent(command.seconds));
        } else if (button.letGoEvent) {
            // Seek buttons are held: begin seeking, let the run loop run for command.seconds so
            // the application seeks meanwhile, then end.
            remote.send(media::SeekCommandEvent(media::SeekCommandEventType::BeginSeeking));
            platform::fnd::RunLoop::main().runFor(command.seconds);
            remote.send(media::SeekCommandEvent(media::SeekCommandEventType::EndSeeking));
        } else {
            remote.send();
        }
    } else if (reachesByEvent(button)) {
        // The event route sends the press event and, for a held button, the matching release event
        // after the hold.
        app.simulateRemoteControlEvent(*button.event);
        if (button.letGoEvent) {
            platform::fnd::RunLoop::main().runFor(command.seconds);
            app.simulateRemoteControlEvent(*button.letGoEvent);
        }
    } else {
        return {"the lock screen shows no " + command.word + " button"};
    }
    return {};
}

std::string lockScreenText() {
    std::string text = "lock-screen\n";
    // Absent information means the application wrote none; only then does "nothing playing" print.
    const auto info = media::NowPlayingInfoCenter::defaultCenter().nowPlayingInfo();
    if (!info) {
        text += "nothing playing\n";
    } else {
        // A key that is missing yields a default Value, which fails isString and reads as null.
        const auto value = [&](const char* key) {
            const auto found = info->find(key);
            return found == info->end() ? platform::fnd::Value() : found->second;
        };
        // Title, artist and album print in this order, and each only when its value is a string.
        for (const auto& [word, key] : {std::pair{"title", media::kMPMediaItemPropertyTitle},
                                        std::pair{"artist", media::kMPMediaItemPropertyArtist},
                                        std::pair{"album", media::kMPMediaItemPropertyAlbumTitle}})
            if (const auto shown = value(key); shown.isString())
                text += std::string(word) + " " + quoteText(*shown.string()) + "\n";
        // Any non-null artwork value prints "artwork"; the picture itself is not described.
        if (!value(media::kMPMediaItemPropertyArtwork).isNull()) text += "artwork\n";
        // Elapsed, duration and rate always print, as two-decimal numbers, whether or not their
        // keys were written.
        text += "elapsed " +
                number(value(media::kMPNowPlayingInfoPropertyElapsedPlaybackTime).doubleValue()) +
                " duration " +
                number(value(media::kMPMediaItemPropertyPlaybackDuration).doubleValue()) +
                " rate " +
                number(value(media::kMPNowPlayingInfoPropertyPlaybackRate).doubleValue()) + "\n";
        // The queue line needs a numeric count. The index is printed counting from 1, so index 1
        // with count 10 gives "queue 2 of 10".
        if (const auto count = value(media::kMPNowPlayingInfoPropertyPlaybackQueueCount);
            count.isNumber())
            text +=
                "queue " +
                std::to_string(
                    value(media::kMPNowPlayingInfoPropertyPlaybackQueueIndex).integerValue() + 1) +
                " of " + std::to_string(count.integerValue()) + "\n";
    }
    // Lists only the buttons reachable right now by either route, so a button can come and go as
    // the application enables commands or starts receiving events.
    std::string buttons;
    for (const auto& button : kLockScreenButtons)
        if (reachesByCommand(button) || reachesByEvent(button))
            buttons += " " + std::string(button.word);
    if (!buttons.empty()) text += "buttons" + buttons + "\n";
    // The trailing newline adds the blank line that ends the block.
    return text + "\n";
}

}  // namespace corvanella::console
