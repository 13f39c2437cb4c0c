#pragma once
// The console commands that the cloud screens need beyond a finger's taps: the pull that
// refreshes a folder list, and the user defaults that point the cloud client at a service (its
// addresses, the client id, the authority to trust). Main thread only.

#include <string>

#include "app/console/CommandRunner.h"
#include "app/console/ScreenDescriber.h"

namespace corvanella::console {

// Pulls the front table of `screen` down past its top: its pull-to-refresh starts.
CommandOutcome pullToRefresh(const Screen& screen);

// Stores `text` under `key` in the user defaults, written to disk at once.
CommandOutcome writeDefault(const std::string& key, const std::string& text);

}  // namespace corvanella::console
