#pragma once
// Stands in for the platform's remote command centre: the commands that the lock screen, the
// control centre and headset buttons send to the application that plays audio. A command
// reaches its targets only while it is enabled. There is no lock screen here, so tests and the
// console press the buttons (send) and read which commands are offered.
//
// Main thread only, like the platform's command centre.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform::media {

class RemoteCommand;

enum class RemoteCommandHandlerStatus {
    Success = 0,
    NoSuchContent = 100,
    NoActionableNowPlayingItem = 110,
    CommandFailed = 200,
};

class RemoteCommandEvent : public fnd::Object {
  public:
    explicit RemoteCommandEvent(double timestamp = 0) : timestamp_(timestamp) {}
    const RemoteCommand* command() const { return command_; }
    double timestamp() const { return timestamp_; }

  private:
    friend class RemoteCommand;
    const RemoteCommand* command_ = nullptr;
    double timestamp_;
};

// Holding a seek button sends a begin, letting go an end.
enum class SeekCommandEventType { BeginSeeking = 0, EndSeeking = 1 };

class SeekCommandEvent : public RemoteCommandEvent {
  public:
    explicit SeekCommandEvent(SeekCommandEventType type) : type_(type) {}
    SeekCommandEventType type() const { return type_; }

  private:
    SeekCommandEventType type_;
};

class ChangePlaybackPositionCommandEvent : public RemoteCommandEvent {
  public:
    explicit ChangePlaybackPositionCommandEvent(double positionTime)
        : positionTime_(positionTime) {}
    double positionTime() const { return positionTime_; }  // seconds

  private:
    double positionTime_;
};

class RemoteCommand {
  public:
    using Handler = std::function<RemoteCommandHandlerStatus(const RemoteCommandEvent&)>;

    virtual ~RemoteCommand() = default;
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // `owner` only serves to remove the target again.
    void addTargetWithHandler(const void* owner, Handler handler);
    void removeTarget(const void* owner);
    bool hasTargets() const { return !targets_.empty(); }

    // The system's side: a button pressed. Every target is called; the answer is the last
    // one's status, nullopt when the command is disabled or has no target (nothing happens).
    std::optional<RemoteCommandHandlerStatus> send(RemoteCommandEvent&& event) const;
    std::optional<RemoteCommandHandlerStatus> send() const { return send(RemoteCommandEvent()); }

  private:
    struct Target {
        const void* owner;
        Handler handler;
    };
    bool enabled_ = true;
    std::vector<Target> targets_;
};

class SkipIntervalCommand : public RemoteCommand {
  public:
    // Seconds the lock screen offers to skip by.
    const std::vector<double>& preferredIntervals() const { return preferredIntervals_; }
    void setPreferredIntervals(std::vector<double> intervals) {
        preferredIntervals_ = std::move(intervals);
    }

  private:
    std::vector<double> preferredIntervals_;
};

class RemoteCommandCenter {
  public:
    static RemoteCommandCenter& sharedCommandCenter();
    // Tests: every command back to enabled and without targets.
    static void reset();

    RemoteCommand& playCommand() { return play_; }
    RemoteCommand& pauseCommand() { return pause_; }
    RemoteCommand& stopCommand() { return stop_; }
    RemoteCommand& togglePlayPauseCommand() { return togglePlayPause_; }
    RemoteCommand& nextTrackCommand() { return nextTrack_; }
    RemoteCommand& previousTrackCommand() { return previousTrack_; }
    RemoteCommand& seekForwardCommand() { return seekForward_; }
    RemoteCommand& seekBackwardCommand() { return seekBackward_; }
    SkipIntervalCommand& skipForwardCommand() { return skipForward_; }
    SkipIntervalCommand& skipBackwardCommand() { return skipBackward_; }
    RemoteCommand& changePlaybackPositionCommand() { return changePlaybackPosition_; }

  private:
    RemoteCommandCenter() = default;
    RemoteCommand play_, pause_, stop_, togglePlayPause_, nextTrack_, previousTrack_, seekForward_,
        seekBackward_;
    SkipIntervalCommand skipForward_, skipBackward_;
    RemoteCommand changePlaybackPosition_;
};

}  // namespace platform::media
