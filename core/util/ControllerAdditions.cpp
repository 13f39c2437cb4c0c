/*
 * Implements the controller additions. A push first checks whether the tab bar controller above
 * the navigation controller wants notice of full-screen pushes. If it does, the host is told and
 * the real push is scheduled on the main run loop 0.1 s later; otherwise the push happens at once.
 * Both paths end in pushOrShowError, which turns a raised push into an error alert. The modal and
 * rotation functions forward straight to the platform's calls.
 */
#include "core/util/ControllerAdditions.h"

#include <exception>
#include <string>

#include "core/util/AlertAdditions.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TabBarController.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// The gap lets the host act on willShowFullScreenViewController before the pushed controller
// appears.
constexpr double kFullScreenPushDelay = 0.1;

// The navigation controller refuses a push by raising; the screen stays where it was.
void pushOrShowError(ui::NavigationController& navigationController,
                     std::shared_ptr<ui::ViewController> controller, bool animated) {
    try {
        navigationController.pushViewControllerAnimated(std::move(controller), animated);
    } catch (const std::exception& error) {
        showAnErrorOccurredAlert(error.what());
    }
}

}  // namespace

void _pushViewControllerAnimated(ui::NavigationController& navigationController,
                                 std::shared_ptr<ui::ViewController> controller, bool animated) {
    // This is null when there is no tab bar controller or when it is not a
    // FullScreenViewControllerHost; in either case the push happens at once.
    auto* host =
        dynamic_cast<FullScreenViewControllerHost*>(navigationController.tabBarController());
    // A null controller also takes the immediate path, where the navigation controller decides the
    // outcome and a raised error becomes an alert.
    if (!host || !controller || !controller->hidesBottomBarWhenPushed()) {
        pushOrShowError(navigationController, std::move(controller), animated);
        return;
    }
    host->willShowFullScreenViewController();
    // The shared pointer captured here keeps the navigation controller alive until the delayed
    // block runs. shared_from_this requires that a shared_ptr already owns it.
    const auto target =
        std::static_pointer_cast<ui::NavigationController>(navigationController.shared_from_this());
    // The scheduled entry is tied to the navigation controller and the delayed step's name; the
    // block carries the controller and the animated flag to that step.
    fnd::RunLoop::main().performAfterDelay(
        &navigationController, "__pushViewControllerAfterDelay:", kFullScreenPushDelay,
        [target, controller = std::move(controller), animated] {
            __pushViewControllerAfterDelay(*target, controller, animated);
        });
}

void __pushViewControllerAfterDelay(ui::NavigationController& navigationController,
                                    std::shared_ptr<ui::ViewController> controller, bool animated) {
    pushOrShowError(navigationController, std::move(controller), animated);
}

void _presentModalViewControllerAnimated(ui::ViewController& presenter,
                                         std::shared_ptr<ui::ViewController> controller,
                                         bool animated) {
    presenter.presentViewControllerAnimatedCompletion(std::move(controller), animated);
}

void _dismissModalViewControllerAnimated(ui::ViewController& presenter, bool animated) {
    presenter.dismissViewControllerAnimatedCompletion(animated);
}

bool _shouldAutorotateToInterfaceOrientation(const ui::ViewController& controller,
                                             ui::InterfaceOrientation orientation) {
    return controller.shouldAutorotateToInterfaceOrientation(orientation);
}

}  // namespace corvanella
