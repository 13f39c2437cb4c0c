#pragma once
// Additions to the platform's navigation and view controllers that the screens use instead of
// the plain calls: a push that lets the tab bar make room for a full-screen controller and turns
// a failed push into an alert, and modal presentation, dismissal and the rotation query in one
// form for every system version. Main thread only.

#include <memory>

#include "platform/uikit/Orientation.h"

namespace platform::ui {
class NavigationController;
class ViewController;
}  // namespace platform::ui

namespace corvanella {

// A tab bar controller that wants to hear of a push of a controller that hides the bottom bar
// before that push happens.
class FullScreenViewControllerHost {
  public:
    virtual ~FullScreenViewControllerHost() = default;
    virtual void willShowFullScreenViewController() = 0;
};

// Pushes `controller`. When the navigation controller's tab bar controller is a
// FullScreenViewControllerHost and the controller hides the bottom bar when pushed, the host is
// told first and the push follows 0.1 s later. A push the navigation controller refuses shows
// "Error" / "An error occurred" with the reason, and the stack stays as it was.
void _pushViewControllerAnimated(platform::ui::NavigationController& navigationController,
                                 std::shared_ptr<platform::ui::ViewController> controller,
                                 bool animated);
// The delayed step of the push above: the plain push with the same values.
void __pushViewControllerAfterDelay(platform::ui::NavigationController& navigationController,
                                    std::shared_ptr<platform::ui::ViewController> controller,
                                    bool animated);

void _presentModalViewControllerAnimated(platform::ui::ViewController& presenter,
                                         std::shared_ptr<platform::ui::ViewController> controller,
                                         bool animated);
void _dismissModalViewControllerAnimated(platform::ui::ViewController& presenter, bool animated);
bool _shouldAutorotateToInterfaceOrientation(const platform::ui::ViewController& controller,
                                             platform::ui::InterfaceOrientation orientation);

}  // namespace corvanella
