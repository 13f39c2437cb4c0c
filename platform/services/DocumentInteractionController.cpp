/*
 * Simulates "Open in" against one process-wide Device record: the installed applications with
 * their extensions, the recorded hand-overs, and a weak pointer to the controller whose menu
 * shows. A controller's menu lists the applications that take its file's extension. Presenting
 * records the controller as visible; choosing records a hand-over between the delegate's
 * will-begin and did-end calls and then dismisses, which clears that record and tells the
 * delegate. Every access to the Device goes through its mutex.
 */
#include "platform/services/DocumentInteractionController.h"

#include <algorithm>
#include <mutex>

#include "platform/foundation/Path.h"
#include "platform/foundation/Strings.h"

namespace platform::services {

namespace {

struct Application {
    std::string name;
    std::vector<std::string> extensions;
};

struct Device {
    std::mutex mutex;
    std::vector<Application> applications;
    std::vector<HandOver> handOvers;
    // Weak, so a shown menu does not keep its controller alive.
    std::weak_ptr<DocumentInteractionController> visibleMenu;
};

Device& device() {
    // Allocated once and never deleted, so it stays usable while other statics are destroyed.
    static Device* const instance = new Device();
    return *instance;
}

bool takes(const Application& application, const std::string& extension) {
    if (application.extensions.empty()) return true;
    // Extensions compare through fnd::foldedEqual, not byte for byte.
    return std::any_of(
        application.extensions.begin(), application.extensions.end(),
        [&](const std::string& taken) { return fnd::foldedEqual(taken, extension); });
}

}  // namespace

std::shared_ptr<DocumentInteractionController>
DocumentInteractionController::interactionControllerWithURL(std::string filePath) {
    // Ownership by shared_ptr is what lets weak_from_this and shared_from_this work in the later
    // calls.
    return std::make_shared<DocumentInteractionController>(std::move(filePath));
}

DocumentInteractionController::DocumentInteractionController(std::string filePath)
    : filePath_(std::move(filePath)) {}

std::vector<std::string> DocumentInteractionController::menuApplications() const {
    // The extension is worked out outside the lock; the caller gets a copy of the names taken
    // under it.
    const std::string extension = fnd::pathExtension(filePath_);
    std::lock_guard lock(device().mutex);
    std::vector<std::string> names;
    for (const auto& application : device().applications)
        if (takes(application, extension)) names.push_back(application.name);
    return names;
}

bool DocumentInteractionController::presentOpenInMenuFromRectInViewAnimated(
    const ui::Rect&, const std::shared_ptr<ui::View>& view, bool) {
    // rect and animated are not used; the only conditions are a view and at least one application
    // on offer.
    if (!view || menuApplications().empty()) return false;
    menuVisible_ = true;
    std::lock_guard lock(device().mutex);
    // A later present by another controller replaces this record.
    device().visibleMenu = weak_from_this();
    return true;
}

void DocumentInteractionController::dismissMenuAnimated(bool) {
    // Dismissing a hidden menu does nothing and does not notify the delegate.
    if (!menuVisible_) return;
    menuVisible_ = false;
    {
        std::lock_guard lock(device().mutex);
        device().visibleMenu.reset();
    }
    if (delegate_) delegate_->documentInteractionControllerDidDismissOptionsMenu(*this);
}

bool DocumentInteractionController::simulateChooseApplication(const std::string& application) {
    const auto offered = menuApplications();
    // The offer is worked out again now, so an application removed since the menu was shown is
    // refused.
    if (!menuVisible_ || std::find(offered.begin(), offered.end(), application) == offered.end())
        return false;
    // Keeps itself alive while its delegate lets it go.
    const auto self = shared_from_this();
    if (delegate_)
        delegate_->documentInteractionControllerWillBeginSendingToApplication(*this, application);
    {
        std::lock_guard lock(device().mutex);
        // Only the record is made under the lock; the delegate calls on either side run without
        // it.
        device().handOvers.push_back({application, filePath_});
    }
    if (delegate_)
        delegate_->documentInteractionControllerDidEndSendingToApplication(*this, application);
    // The delegate hears of the dismissal after the did-end call.
    dismissMenuAnimated(true);
    return true;
}

void DocumentInteractionController::installApplication(std::string name,
                                                       std::vector<std::string> extensions) {
    std::lock_guard lock(device().mutex);
    device().applications.push_back({std::move(name), std::move(extensions)});
}

void DocumentInteractionController::removeAllApplications() {
    std::lock_guard lock(device().mutex);
    device().applications.clear();
}

std::shared_ptr<DocumentInteractionController> DocumentInteractionController::visibleMenu() {
    std::lock_guard lock(device().mutex);
    // Null when no menu was presented, it was dismissed, or its controller is gone.
    return device().visibleMenu.lock();
}

std::vector<HandOver> DocumentInteractionController::handOvers() {
    std::lock_guard lock(device().mutex);
    return device().handOvers;
}

void DocumentInteractionController::removeAllHandOvers() {
    std::lock_guard lock(device().mutex);
    device().handOvers.clear();
}

}  // namespace platform::services
