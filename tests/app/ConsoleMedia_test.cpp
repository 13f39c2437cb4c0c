// The console's media commands over the test screens: a player-like page in a navigation
// controller with a seek slider, a count-down picker and a sub-screen it lays over the
// navigation controller's view; and the system's part: a phone call, headphones and the lock
// screen with what the application wrote of the song and the buttons it answers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/console/MediaCommands.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/AudioSession.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/RemoteCommandCenter.h"
#include "platform/uikit/DatePicker.h"
#include "platform/uikit/Event.h"
#include "tests/app/TestScreens.h"

namespace corvanella::test {
namespace {

namespace fnd = platform::fnd;
namespace media = platform::media;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// The page's own view takes remote-control events while it is first responder.
class ListeningView : public ui::View {
  public:
    using View::View;
    // Returning true lets becomeFirstResponder on the page's view succeed, which the lock-screen
    // test needs before remote-control events reach the page.
    bool canBecomeFirstResponder() const override { return true; }
};

// A page titled Player whose slider, count-down picker and remote-control handler all append to
// the shared log, so each test checks the order of control events by comparing the log. Its Info
// button lays the info screen's view over the navigation controller's whole view.
class PlayerPage : public ui::ViewController {
  public:
    explicit PlayerPage(Log& log) : log_(log) { setTitle("Player"); }

    void loadView() override {
        // The root view fills the main screen and is a ListeningView, so it can take first
        // responder.
        auto view = std::make_shared<ListeningView>(ui::Screen::mainScreen().bounds());
        position = std::make_shared<ui::Slider>(ui::Rect{{10, 100}, {300, 20}});
        position->setAccessibilityLabel("Position");
        // Builds one handler per control event, logging the event's name and the slider value cut
        // to four characters: std::to_string(0.625) gives "0.625000", and substr(0, 4) keeps
        // "0.62", so values are truncated, not rounded.
        const auto note = [this](const char* what) {
            return [this, what](ui::Control& c) {
                log_.push_back(std::string(what) + " " +
                               std::to_string(static_cast<ui::Slider&>(c).value()).substr(0, 4));
            };
        };
        // Touch-down fires before the thumb moves, so it logs the old value, as in "down 0.00"
        // before "moved 0.50".
        position->addTargetActionForControlEvents(this, note("down"), ui::kControlEventTouchDown);
        position->addTargetActionForControlEvents(this, note("moved"),
                                                  ui::kControlEventValueChanged);
        position->addTargetActionForControlEvents(this, note("up"), ui::kControlEventTouchUpInside);
        view->addSubview(position);
        // The count-down duration is logged in whole seconds: turning to 1:30 logs "turned 5400".
        timer = std::make_shared<ui::DatePicker>(ui::Rect{{10, 140}, {300, 160}});
        timer->setAccessibilityLabel("Sleep after");
        timer->addTargetActionForControlEvents(
            this,
            [this](ui::Control& c) {
                log_.push_back(
                    "turned " +
                    std::to_string(long(static_cast<ui::DatePicker&>(c).countDownDuration())));
            },
            ui::kControlEventValueChanged);
        view->addSubview(timer);
        auto flip = makeButton("Info", {{10, 320}, {100, 30}});
        // Adds to the navigation controller's view rather than the page's, so the info view covers
        // the navigation bar as well as the page. info must be set before the tap, which the
        // fixture's constructor does.
        flip->addTargetActionForControlEvents(
            this,
            [this](ui::Control&) { navigationController()->view()->addSubview(info->view()); },
            ui::kControlEventTouchUpInside);
        view->addSubview(flip);
        setView(std::move(view));
    }

    // Logs the subtype as a plain integer, which the lock-screen test compares against.
    void remoteControlReceivedWithEvent(const std::shared_ptr<ui::Event>& event) override {
        log_.push_back("event " + std::to_string(int(event->subtype())));
    }

    // Public so tests can disable the slider and read its value directly.
    std::shared_ptr<ui::Slider> position;
    std::shared_ptr<ui::DatePicker> timer;
    // The sub-screen the page lays over its navigation controller's view.
    std::shared_ptr<SongController> info;

  private:
    Log& log_;
};

class ConsoleMediaTest : public ConsoleTest {
  protected:
    // info is assigned before presentation so the Info button has a screen to lay over the
    // navigation view; the initial run("screen") settles the new screen before each test.
    ConsoleMediaTest() {
        page->info = std::make_shared<SongController>("Info", log);
        app.delegate.tabs->presentViewControllerAnimatedCompletion(
            std::make_shared<ui::NavigationController>(page), false);
        run("screen");
    }
    // The audio session, command center, now-playing info and remote-event state are process-wide,
    // so each is reset here to keep one test's state out of the next.
    ~ConsoleMediaTest() override {
        media::AudioSession::sharedInstance().reset();
        media::RemoteCommandCenter::reset();
        media::NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(std::nullopt);
        ui::Application::sharedApplication().endReceivingRemoteControlEvents();
    }

    // Initialised after the ConsoleTest base, so the base's log already exists when the page binds
    // to it.
    std::shared_ptr<PlayerPage> page = std::make_shared<PlayerPage>(log);
};

TEST_F(ConsoleMediaTest, AFingerOnTheSliderTouchesDownMovesTheThumbAndLifts) {
    EXPECT_THAT(run("slide \"Position\" 0.5"), HasSubstr("slider \"Position\" 0.50\n"));
    EXPECT_THAT(log, ElementsAre("launched", "down 0.00", "moved 0.50", "up 0.50"));

    // Over a time, the thumb moves in steps while the clock runs; beyond the end it stops there.
    log.clear();
    // Timed slide: 3 is clamped to 1.0, and four steps of 0.125 from 0.5 give 0.625, 0.75, 0.875
    // and 1.0, logged truncated as 0.62, 0.75, 0.87, 1.00.
    const double start = fnd::RunLoop::main().now();
    EXPECT_THAT(run("slide \"Position\" 3 0.2"), HasSubstr("slider \"Position\" 1.00\n"));
    EXPECT_GE(fnd::RunLoop::main().now() - start, 0.2);
    EXPECT_THAT(log, ElementsAre("down 0.50", "moved 0.62", "moved 0.75", "moved 0.87",
                                 "moved 1.00", "up 1.00"));

    EXPECT_EQ(run("slide \"Sleep after\" 0.5"), "error: \"Sleep after\" is no slider\n");
    // A disabled slider is refused before any touch, so its value stays at the 1.0 left by the
    // timed slide.
    page->position->setEnabled(false);
    EXPECT_EQ(run("slide \"Position\" 0.5"), "error: \"Position\" is disabled\n");
    EXPECT_EQ(page->position->value(), 1.0);
}

TEST_F(ConsoleMediaTest, TheCountDownPickerShowsAndTurnsToHoursAndMinutes) {
    EXPECT_THAT(screen(), HasSubstr("picker \"Sleep after\" 0:01\n"));
    EXPECT_THAT(run("turn \"Sleep after\" 1:30"), HasSubstr("picker \"Sleep after\" 1:30\n"));
    // The wheels stop at a minute.
    EXPECT_THAT(run("turn \"Sleep after\" 0:00"), HasSubstr("picker \"Sleep after\" 0:01\n"));
    EXPECT_THAT(log, ElementsAre("launched", "turned 5400", "turned 60"));
    EXPECT_EQ(run("turn \"Position\" 0:10"), "error: \"Position\" is no count-down picker\n");
}

TEST_F(ConsoleMediaTest, AScreenLaidOverTheNavigationViewCoversItsBarAndPage) {
    EXPECT_THAT(screen(), HasSubstr("title \"Player\"\nslider \"Position\""));
    const auto covered = run("tap \"Info\"");
    EXPECT_THAT(covered, HasSubstr("label \"Song: Info\"\n"));
    EXPECT_THAT(covered, Not(HasSubstr("Player")));
    EXPECT_THAT(covered, Not(HasSubstr("Position")));
    // Once covered, the slider cannot be found, so sliding it reports nothing by that name rather
    // than touching it.
    EXPECT_EQ(run("slide \"Position\" 0.5"), "error: nothing on the screen is \"Position\"\n");
    page->info->view()->removeFromSuperview();
    EXPECT_THAT(screen(), HasSubstr("title \"Player\"\nslider \"Position\""));
}

// Each begin/end and plug/unplug pair posts one notification. Commands that only report an error
// post nothing, so exactly four arrive.
TEST_F(ConsoleMediaTest, ACallAndHeadphonesReachTheSessionAlsoInTheBackground) {
    std::vector<std::string> posted;
    auto& center = fnd::NotificationCenter::defaultCenter();
    for (const char* name : {media::kAVAudioSessionInterruptionNotification,
                             media::kAVAudioSessionRouteChangeNotification})
        center.addObserver(this, name,
                           [&](const fnd::Notification& n) { posted.push_back(n.name); });
    auto& session = media::AudioSession::sharedInstance();
    // Calls and headphones are run while the application is in the background, and the screen
    // printed after "call begin" shows it stayed there.
    run("background");
    EXPECT_THAT(run("call begin"), HasSubstr("background"));
    EXPECT_TRUE(session.isInterrupted());
    EXPECT_EQ(run("call begin"), "error: a call is on already\n");
    run("call end");
    EXPECT_FALSE(session.isInterrupted());
    EXPECT_EQ(run("call end"), "error: no call is on\n");

    EXPECT_EQ(run("headphones unplug"), "error: no headphones are plugged in\n");
    run("headphones plug");
    EXPECT_TRUE(session.headphonesConnected());
    EXPECT_EQ(run("headphones plug"), "error: headphones are plugged in already\n");
    run("headphones unplug");
    EXPECT_FALSE(session.headphonesConnected());
    // The observer is removed before checking, since its lambda captures the local posted vector
    // by reference.
    center.removeObserver(this);
    EXPECT_THAT(posted, ElementsAre(media::kAVAudioSessionInterruptionNotification,
                                    media::kAVAudioSessionInterruptionNotification,
                                    media::kAVAudioSessionRouteChangeNotification,
                                    media::kAVAudioSessionRouteChangeNotification));
}

TEST_F(ConsoleMediaTest, TheLockScreenShowsWhatWasWrittenAndTheButtonsAnswered) {
    // With no now-playing info and no enabled command targets, the lock screen shows "nothing
    // playing" and offers no buttons.
    EXPECT_EQ(run("lock-screen"), "lock-screen\nnothing playing\n\n");
    EXPECT_EQ(run("lock-screen play"), "error: the lock screen shows no play button\n");

    // The queue index is zero-based, so index 1 of count 10 prints as "queue 2 of 10".
    media::NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(
        fnd::Value::Dictionary{{media::kMPMediaItemPropertyTitle, "Song \"one\""},
                               {media::kMPMediaItemPropertyArtist, "Artist"},
                               {media::kMPMediaItemPropertyPlaybackDuration, 180.0},
                               {media::kMPNowPlayingInfoPropertyElapsedPlaybackTime, 12.5},
                               {media::kMPNowPlayingInfoPropertyPlaybackRate, 1.0},
                               {media::kMPNowPlayingInfoPropertyPlaybackQueueIndex, 1},
                               {media::kMPNowPlayingInfoPropertyPlaybackQueueCount, 10}});
    auto& commands = media::RemoteCommandCenter::sharedCommandCenter();
    commands.nextTrackCommand().addTargetWithHandler(this, [&](const media::RemoteCommandEvent&) {
        log.push_back("next command");
        return media::RemoteCommandHandlerStatus::Success;
    });
    std::vector<double> seekTimes;
    commands.seekForwardCommand().addTargetWithHandler(
        this, [&](const media::RemoteCommandEvent& e) {
            log.push_back("seek " + std::to_string(int(
                                        static_cast<const media::SeekCommandEvent&>(e).type())));
            seekTimes.push_back(fnd::RunLoop::main().now());
            return media::RemoteCommandHandlerStatus::Success;
        });
    commands.changePlaybackPositionCommand().addTargetWithHandler(
        this, [&](const media::RemoteCommandEvent& e) {
            log.push_back(
                "position " +
                std::to_string(int(static_cast<const media::ChangePlaybackPositionCommandEvent&>(e)
                                       .positionTime())));
            return media::RemoteCommandHandlerStatus::Success;
        });
    commands.previousTrackCommand().addTargetWithHandler(
        this, [](const auto&) { return media::RemoteCommandHandlerStatus::Success; });
    // Previous has a handler but is disabled, so it is absent from the button list. Remote-control
    // events are not yet being received either, so neither route offers it.
    commands.previousTrackCommand().setEnabled(false);  // offered by neither way
    EXPECT_EQ(run("lock-screen"),
              "lock-screen\n"
              "title \"Song \\\"one\\\"\"\n"
              "artist \"Artist\"\n"
              "elapsed 12.50 duration 180.00 rate 1.00\n"
              "queue 2 of 10\n"
              "buttons next seek-forward position\n"
              "\n");

    // Buttons without a command reach the application as remote-control events while it takes
    // them; a held seek button sends its begin, and its end when let go.
    ui::Application::sharedApplication().beginReceivingRemoteControlEvents();
    // Becoming first responder works only because ListeningView allows it. Together with
    // beginReceivingRemoteControlEvents just above, this lets "event N" entries from
    // remoteControlReceivedWithEvent show up in the log below.
    page->view()->becomeFirstResponder();
    EXPECT_THAT(run("lock-screen"),
                HasSubstr("buttons play pause stop play-pause next previous seek-forward "
                          "seek-backward position\n"));
    log.clear();
    run("lock-screen next");
    run("lock-screen play");
    // A held seek sends its begin (type 0) at once and its end (type 1) after the hold, so the two
    // recorded times are exactly 2 seconds apart on the run loop's clock.
    run("lock-screen seek-forward 2");
    // Seek-backward has no command target, so the begin and end of the hold arrive as two
    // remote-control events instead.
    run("lock-screen seek-backward 0.5");
    run("lock-screen position 42");
    EXPECT_THAT(log, ElementsAre("next command", "event 100", "seek 0", "seek 1", "event 106",
                                 "event 107", "position 42"));
    ASSERT_EQ(seekTimes.size(), 2u);
    EXPECT_DOUBLE_EQ(seekTimes[1] - seekTimes[0], 2);
    // The command center is shared, so the targets registered with this test as owner are removed
    // before its captured locals go out of scope.
    commands.nextTrackCommand().removeTarget(this);
    commands.seekForwardCommand().removeTarget(this);
    commands.changePlaybackPositionCommand().removeTarget(this);
    commands.previousTrackCommand().removeTarget(this);
}

}  // namespace
}  // namespace corvanella::test
