/*
 * Keeps the one installed engine in a function-local static and makes the real engine on first use
 * when none is installed.
 */
#include "platform/webkit/WebEngine.h"

#include "platform/webkit/ChromiumEngine.h"

namespace platform::web {

namespace {

std::shared_ptr<WebEngine>& installedEngine() {
    static std::shared_ptr<WebEngine> engine;
    return engine;
}

}  // namespace

WebEngine& WebEngine::shared() {
    auto& engine = installedEngine();
    if (!engine) engine = std::make_shared<ChromiumEngine>();
    return *engine;
}

void WebEngine::setShared(std::shared_ptr<WebEngine> engine) {
    shutdownShared();
    installedEngine() = std::move(engine);
}

void WebEngine::shutdownShared() {
    // The engine is moved out before it stops, so the slot is already empty while it stops.
    auto engine = std::move(installedEngine());
    if (engine) engine->stop();
}

}  // namespace platform::web
