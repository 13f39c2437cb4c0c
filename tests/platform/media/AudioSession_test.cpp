/*
 * Checks the shared AudioSession and the pieces around it: category and activation rules,
 * interruption and route-change notifications, remote command targets, and the volume view's
 * slider. The fixture records every interruption and route-change notification posted to the
 * default center, so tests can assert on what was posted and in what order. The session and the
 * remote command center are shared singletons, so the fixture removes its observer and resets both
 * when each test ends.
 */
#include "platform/media/AudioSession.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/media/RemoteCommandCenter.h"
#include "platform/media/VolumeView.h"
#include "platform/uikit/Slider.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
namespace media = platform::media;

class AudioSessionTest : public ::testing::Test {
  protected:
    AudioSessionTest() {
        auto& center = fnd::NotificationCenter::defaultCenter();
        for (const char* name : {media::kAVAudioSessionInterruptionNotification,
                                 media::kAVAudioSessionRouteChangeNotification})
            center.addObserver(this, name,
                               [this](const fnd::Notification& n) { posted.push_back(n); });
    }
    // Removing the observer matters because the handler captures this, which is gone once the
    // fixture ends.
    ~AudioSessionTest() override {
        fnd::NotificationCenter::defaultCenter().removeObserver(this);
        session.reset();
        media::RemoteCommandCenter::reset();
    }

    media::AudioSession& session = media::AudioSession::sharedInstance();
    std::vector<fnd::Notification> posted;
};

TEST_F(AudioSessionTest, TakesThePlatformsCategoriesAndCannotActivateWhileInterrupted) {
    fnd::Error error;
    // An unknown category name is refused with BadParam; later, activating while interrupted fails
    // with CannotInterruptOthers.
    EXPECT_FALSE(session.setCategory("Loud", &error));
    EXPECT_EQ(error.code, media::kAVAudioSessionErrorCodeBadParam);
    EXPECT_TRUE(session.setCategory(media::kAVAudioSessionCategoryPlayback, &error));
    EXPECT_EQ(session.category(), media::kAVAudioSessionCategoryPlayback);
    EXPECT_TRUE(session.setActive(true));

    session.beginInterruption();
    EXPECT_TRUE(session.isInterrupted());
    EXPECT_FALSE(session.isActive());
    EXPECT_FALSE(session.setActive(true, &error));
    EXPECT_EQ(error.code, media::kAVAudioSessionErrorCodeCannotInterruptOthers);
    session.endInterruption(true);
    EXPECT_TRUE(session.setActive(true));

    // The begin posts type 1 with no option key; the end posts type 0 with option 1, because it
    // was told to resume.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].userInfo[media::kAVAudioSessionInterruptionTypeKey].integerValue(), 1);
    EXPECT_TRUE(posted[0].userInfo[media::kAVAudioSessionInterruptionOptionKey].isNull());
    EXPECT_EQ(posted[1].userInfo[media::kAVAudioSessionInterruptionTypeKey].integerValue(), 0);
    EXPECT_EQ(posted[1].userInfo[media::kAVAudioSessionInterruptionOptionKey].integerValue(), 1);

    // An end without the resume option says so; an end without a start is no event.
    session.beginInterruption();
    session.endInterruption(false);
    // This second end has no interruption to close, so it posts nothing and only four
    // notifications exist.
    session.endInterruption(true);
    ASSERT_EQ(posted.size(), 4u);
    EXPECT_EQ(posted[3].userInfo[media::kAVAudioSessionInterruptionOptionKey].integerValue(), 0);
}

TEST_F(AudioSessionTest, HeadphonesPostTheRouteChangeReason) {
    session.setHeadphonesConnected(true);
    // Reporting the same headphone state twice posts once; only a change posts a reason.
    session.setHeadphonesConnected(true);
    session.setHeadphonesConnected(false);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].name, media::kAVAudioSessionRouteChangeNotification);
    EXPECT_EQ(posted[0].userInfo[media::kAVAudioSessionRouteChangeReasonKey].integerValue(),
              media::kAVAudioSessionRouteChangeReasonNewDeviceAvailable);
    EXPECT_EQ(posted[1].userInfo[media::kAVAudioSessionRouteChangeReasonKey].integerValue(),
              media::kAVAudioSessionRouteChangeReasonOldDeviceUnavailable);
}

TEST_F(AudioSessionTest, RemoteCommandsReachTheirTargetsOnlyWhileEnabled) {
    auto& center = media::RemoteCommandCenter::sharedCommandCenter();
    auto& seek = center.seekForwardCommand();
    EXPECT_EQ(seek.send(), std::nullopt);  // no target: nothing happens
    std::vector<int> types;
    seek.addTargetWithHandler(this, [&](const media::RemoteCommandEvent& event) {
        EXPECT_EQ(event.command(), &seek);
        types.push_back(int(static_cast<const media::SeekCommandEvent&>(event).type()));
        return media::RemoteCommandHandlerStatus::Success;
    });
    EXPECT_EQ(seek.send(media::SeekCommandEvent(media::SeekCommandEventType::BeginSeeking)),
              media::RemoteCommandHandlerStatus::Success);
    // A disabled command skips its handlers and answers nullopt, so EndSeeking reaches the handler
    // only after re-enabling; types records BeginSeeking as 0 and EndSeeking as 1.
    seek.setEnabled(false);
    EXPECT_EQ(seek.send(media::SeekCommandEvent(media::SeekCommandEventType::EndSeeking)),
              std::nullopt);
    seek.setEnabled(true);
    seek.send(media::SeekCommandEvent(media::SeekCommandEventType::EndSeeking));
    EXPECT_EQ(types, (std::vector<int>{0, 1}));
    // Targets are removed by the owner pointer given when they were added.
    seek.removeTarget(this);
    EXPECT_FALSE(seek.hasTargets());

    center.skipForwardCommand().setPreferredIntervals({42});
    // reset drops settings such as the preferred interval of 42, as the empty list after it shows.
    media::RemoteCommandCenter::reset();
    EXPECT_TRUE(media::RemoteCommandCenter::sharedCommandCenter()
                    .skipForwardCommand()
                    .preferredIntervals()
                    .empty());
}

TEST_F(AudioSessionTest, TheVolumeViewShowsAndSetsTheSystemVolume) {
    session.setOutputVolume(0.25);
    // The slider takes the session volume when the view is made, and sliding it writes back to the
    // session.
    const auto view = media::VolumeView::make({{0, 0}, {200, 20}});
    EXPECT_DOUBLE_EQ(view->volumeSlider()->value(), 0.25);
    EXPECT_TRUE(view->volumeSlider()->simulateSlideToValue(0.75));
    EXPECT_DOUBLE_EQ(session.outputVolume(), 0.75);
}

}  // namespace
}  // namespace corvanella
