#pragma once
// Delayed steps of the bookmark, history and back/forward screens: run on the main loop after
// `seconds` unless the screen is gone by then (a screen cancels its own steps as its view goes).

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/ViewController.h"

namespace corvanella {

template <class Screen>
void performStepAfterDelay(Screen& screen, const std::string& name, double seconds,
                           std::function<void(Screen&)> step) {
    std::weak_ptr<platform::ui::Responder> weak = screen.weak_from_this();
    platform::fnd::RunLoop::main().performAfterDelay(
        &screen, name, seconds, [weak, step = std::move(step)] {
            if (auto self = std::static_pointer_cast<Screen>(weak.lock())) step(*self);
        });
}

}  // namespace corvanella
