/*
 * Keeps one process-wide table of interface-file factories by name, guarded by a mutex. A file
 * loads by copying its factory out under the lock, running it, then waking each top-level
 * responder.
 */
#include "platform/uikit/Nib.h"

#include <map>
#include <mutex>

#include "platform/uikit/Responder.h"

namespace platform::ui {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, Nib::Factory> factories;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

void Nib::registerFactory(const std::string& name, Factory factory) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.factories[name] = std::move(factory);
}

bool Nib::isRegistered(const std::string& name) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.factories.count(name) > 0;
}

Nib::Objects Nib::load(const std::string& name, fnd::Object* owner) {
    Factory factory;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        const auto it = r.factories.find(name);
        if (it == r.factories.end()) return {};
        factory = it->second;
    }
    // The factory runs after the lock is released, so a factory that loads or registers another
    // file does not block on the same mutex.
    auto objects = factory(owner);
    for (const auto& object : objects)
        if (auto* responder = dynamic_cast<Responder*>(object.get())) responder->awakeFromNib();
    return objects;
}

}  // namespace platform::ui
