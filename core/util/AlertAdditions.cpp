/*
 * Builds the alerts declared in the header. The password and login alerts both go through
 * alertWithHandlers, which sets the input style and installs one dismissal closure that routes a
 * button index to the cancel closure or the other-button closure. The public functions then set
 * any placeholders and show the alert before returning it. The error alert is a plain alert of
 * localized strings with one Ok button and no closures.
 */
#include "core/util/AlertAdditions.h"

#include "platform/foundation/Strings.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace ui = platform::ui;

namespace {

std::shared_ptr<ui::AlertView> alertWithHandlers(std::string title, std::string message,
                                                 std::optional<std::string> cancelButtonTitle,
                                                 std::vector<std::string> otherButtonTitles,
                                                 ui::AlertViewStyle style,
                                                 AlertDismissHandler onDismiss,
                                                 AlertCancelHandler onCancel) {
    // No delegate is passed, so the alert's answers come only through the dismissal handler
    // installed below.
    auto alert =
        std::make_shared<ui::AlertView>(std::move(title), std::move(message), nullptr,
                                        std::move(cancelButtonTitle), std::move(otherButtonTitles));
    alert->setAlertViewStyle(style);
    // The closures are moved into the handler, so the alert owns them for as long as it lives.
    alert->setDidDismissHandler([onDismiss = std::move(onDismiss), onCancel = std::move(onCancel)](
                                    ui::AlertView& dismissed, long buttonIndex) {
        // An index that no button has, as a dismissal from code may give, reaches neither closure.
        if (!dismissed.contains(buttonIndex)) return;
        if (buttonIndex == dismissed.cancelButtonIndex()) {
            if (onCancel) onCancel(dismissed);
            return;
        }
        // The cancel button, when there is one, comes first.
        const long otherIndex = dismissed.cancelButtonIndex() >= 0 ? buttonIndex - 1 : buttonIndex;
        if (onDismiss) onDismiss(dismissed, otherIndex);
    });
    return alert;
}

}  // namespace

std::shared_ptr<ui::AlertView> passwordAlertViewWithTitle(
    std::string title, std::string message, std::optional<std::string> cancelButtonTitle,
    std::vector<std::string> otherButtonTitles, AlertDismissHandler onDismiss,
    AlertCancelHandler onCancel) {
    auto alert =
        alertWithHandlers(std::move(title), std::move(message), std::move(cancelButtonTitle),
                          std::move(otherButtonTitles), ui::AlertViewStyle::SecureTextInput,
                          std::move(onDismiss), std::move(onCancel));
    alert->show();
    return alert;
}

std::shared_ptr<ui::AlertView> loginAlertViewWithTitle(std::string title, std::string message,
                                                       std::optional<std::string> cancelButtonTitle,
                                                       std::vector<std::string> otherButtonTitles,
                                                       AlertDismissHandler onDismiss,
                                                       AlertCancelHandler onCancel) {
    auto alert =
        alertWithHandlers(std::move(title), std::move(message), std::move(cancelButtonTitle),
                          std::move(otherButtonTitles), ui::AlertViewStyle::LoginAndPasswordInput,
                          std::move(onDismiss), std::move(onCancel));
    // Only the login style has two text fields, so the placeholders are set here and not in the
    // shared builder. They are set before the alert is shown.
    alert->textFieldAtIndex(0)->setPlaceholder("user name");
    alert->textFieldAtIndex(1)->setPlaceholder("password");
    alert->show();
    return alert;
}

void showAnErrorOccurredAlert(std::string_view reason) {
    // The reason goes on the line below the localized "An error occurred".
    std::make_shared<ui::AlertView>(
        ui::localizedString("Error"),
        platform::fnd::formatString("%@\n%@", {ui::localizedString("An error occurred"), reason}),
        nullptr, ui::localizedString("Ok"))
        ->show();
}

}  // namespace corvanella
