/*
 * Wraps the platform alert and local-notification calls that the download code uses to reach the
 * user. Each alert has a localized title and a single Ok button, and each notification is
 * presented at once instead of being scheduled.
 */
#include "downloads/DownloadNotices.h"

#include "platform/foundation/Strings.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

void showOkAlert(std::string_view title, std::string_view message) {
    // No delegate is given, so the alert is only shown and then dismissed by its one button. The
    // message appears as passed; only the title and the button are localized.
    const auto alert = std::make_shared<ui::AlertView>(
        ui::localizedString(title), std::string(message), nullptr, ui::localizedString("Ok"));
    alert->show();
}

void showDownloadErrorAlert(std::string_view message) {
    showOkAlert(fnd::formatString("%@ Error", {ui::localizedString("Download")}), message);
}

void showDownloadFailureAlert(const fnd::Error& error) {
    showDownloadErrorAlert(fnd::formatString(
        "Error! %@ %@", {error.localizedDescription, error.localizedFailureReason}));
}

bool isApplicationInBackground() {
    return ui::Application::sharedApplication().applicationState() ==
           ui::ApplicationState::Background;
}

void presentDownloadNotification(std::string body, fnd::Value::Dictionary userInfo) {
    ui::LocalNotification notification;
    notification.setAlertBody(std::move(body));
    notification.setAlertAction(ui::localizedString("View"));
    notification.setSoundName(ui::kLocalNotificationDefaultSoundName);
    notification.setUserInfo(std::move(userInfo));
    ui::Application::sharedApplication().presentLocalNotificationNow(notification);
}

}  // namespace corvanella
