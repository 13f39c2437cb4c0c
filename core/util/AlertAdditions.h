#pragma once
// Alerts that ask for a password, or for a user name and a password, and answer through
// closures instead of a delegate. The alert answers its own buttons: the cancel button calls
// `onCancel`; any other button calls `onDismiss` with its index among the other buttons (0 for
// the first). A dismissal from code with an index outside the buttons calls neither. The
// closures get the alert, whose text fields hold what was typed (field 0; field 1 is the login
// alert's password). Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/uikit/AlertView.h"

namespace corvanella {

using AlertDismissHandler = std::function<void(platform::ui::AlertView&, long otherButtonIndex)>;
using AlertCancelHandler = std::function<void(platform::ui::AlertView&)>;

// One secure text field; the alert is already shown.
std::shared_ptr<platform::ui::AlertView> passwordAlertViewWithTitle(
    std::string title, std::string message, std::optional<std::string> cancelButtonTitle,
    std::vector<std::string> otherButtonTitles, AlertDismissHandler onDismiss,
    AlertCancelHandler onCancel);

// A user-name field and a secure password field; the alert is already shown.
std::shared_ptr<platform::ui::AlertView> loginAlertViewWithTitle(
    std::string title, std::string message, std::optional<std::string> cancelButtonTitle,
    std::vector<std::string> otherButtonTitles, AlertDismissHandler onDismiss,
    AlertCancelHandler onCancel);

// "Error" with "An error occurred" and the reason on the next line, and "Ok": how a caught
// exception reaches the user.
void showAnErrorOccurredAlert(std::string_view reason);

}  // namespace corvanella
