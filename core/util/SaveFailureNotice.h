#pragma once
// A store whose file could not be written (a full disk, a folder gone read-only) says so on the
// screen, since what it holds is lost when the program ends unless a later write succeeds. It
// tells once for a run of failed writes: after a write succeeds, the next failure is told again.
// Main thread only.

#include <optional>
#include <string>

#include "platform/foundation/Error.h"

namespace corvanella {

class SaveFailureNotice {
  public:
    // `what`: what the store holds, as the user knows it ("Your bookmarks").
    explicit SaveFailureNotice(std::string what) : what_(std::move(what)) {}

    // After each write: none when it succeeded, else why it failed.
    void written(const std::optional<platform::fnd::Error>& failure);

  private:
    std::string what_;
    bool told_ = false;
};

}  // namespace corvanella
