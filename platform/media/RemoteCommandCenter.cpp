/*
 * Dispatches remote commands. Each command keeps handlers tagged by owner, and send calls all of
 * them on a copy of the list. The shared centre is created on first use, and reset deletes it so
 * that tests start fresh.
 */
#include "platform/media/RemoteCommandCenter.h"

#include <algorithm>

namespace platform::media {

void RemoteCommand::addTargetWithHandler(const void* owner, Handler handler) {
    targets_.push_back({owner, std::move(handler)});
}

void RemoteCommand::removeTarget(const void* owner) {
    // Removes every target registered with that owner, duplicates included.
    std::erase_if(targets_, [owner](const Target& target) { return target.owner == owner; });
}

std::optional<RemoteCommandHandlerStatus> RemoteCommand::send(RemoteCommandEvent&& event) const {
    if (!enabled_ || targets_.empty()) return std::nullopt;
    event.command_ = this;
    // A handler may remove targets while it runs.
    const auto targets = targets_;
    std::optional<RemoteCommandHandlerStatus> status;
    for (const auto& target : targets) status = target.handler(event);
    return status;
}

namespace {

RemoteCommandCenter*& sharedCenter() {
    static RemoteCommandCenter* center = nullptr;
    return center;
}

}  // namespace

RemoteCommandCenter& RemoteCommandCenter::sharedCommandCenter() {
    auto*& center = sharedCenter();
    if (!center) center = new RemoteCommandCenter();
    return *center;
}

// The next sharedCommandCenter call then builds a fresh centre with default commands.
void RemoteCommandCenter::reset() {
    delete sharedCenter();
    sharedCenter() = nullptr;
}

}  // namespace platform::media
