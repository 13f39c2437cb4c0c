#pragma once
// The update service's client. At start-up and later when the saved interval has passed, it asks
// the maker's web service (MakerWebService) for the remote configuration: the interval until the
// next check, the remote option mask and mode, the restricted web sites and a new-version or
// information notice. It also registers the device's push token with the service when a remote
// option allows it, and owns the update alert and its buttons.
//
// Life of a check: a worker sends the request and reads the reply; a reply counts only when its
// "status" is 1. Without one, the all-options mode is taken and nothing else changes. With one,
// the interval, the mask, the mode, the restricted sites, the notices and the tab bar's layout
// are handed to the main thread in that order (the worker waits for the mask, the mode and the
// notices). The update alert shows 3.0 s after its notice, replaces an earlier one, and goes
// without an answer when the application returns to the foreground.
//
// Threads: the check and the registration run on workers of their own; everything they change
// is changed on the main thread. The application delegate holds the one instance.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/URLRequest.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/AlertView.h"

namespace corvanella {

class UpdateService : public platform::ui::AlertViewDelegate,
                      public std::enable_shared_from_this<UpdateService> {
  public:
    // The longest interval the service may ask for between checks (one day).
    static constexpr double kMaximumCheckInterval = 86400;
    static constexpr double kUpdateAlertDelay = 3.0;

    ~UpdateService() override;

    // The device identifier sent with each request: a UUID in text form.
    static std::string customUdid();
    // The store page of the product itself.
    static std::string appItunesAppStoreLink();
    // The store page as the application's delegate answers it (the program's delegate does);
    // "" while no delegate is installed.
    static std::string delegateAppItunesAppStoreLink();

    // Starts a check on a worker and returns; without a configured service no answer can come,
    // and the all-options mode is taken at once.
    void checkForVersionUpdate();
    // Main thread: the check's request; none without a configured service.
    static std::optional<platform::fnd::URLRequest> checkUpdateRequest();
    // Worker: the exchange and the reading of the reply.
    void _checkForVersionUpdate(const platform::fnd::URLRequest& request);
    // Main thread: stores the clamped interval and the time of the reply.
    void _updateNotificationDone(const std::string& uTime);
    // Main thread: builds the update alert for an "XMLResponse" and shows it 3.0 s later.
    void showUpdateAlertViewAfterDelay(const platform::fnd::Value& response);
    // Main thread: the alert on screen or waiting to be shown goes without an answer.
    void dismissUpdateAlert();
    // The answer to the update alert and to the information notice.
    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert, long index) override;

    // The update alert on screen or waiting to be shown, and the "data" of its notice.
    const std::shared_ptr<platform::ui::AlertView>& alertView() const { return alertView_; }
    const std::optional<std::string>& versionData() const { return versionData_; }

    // The platform's token: registered on a worker when remote option 64 answers YES and a
    // service is configured.
    void didRegisterForRemoteNotificationsWithDeviceToken(const platform::fnd::Value::Data& token);
    // Main thread: where the token goes; none while option 64 answers NO or no service is
    // configured.
    static std::optional<std::string> registrationAddressForToken(
        const platform::fnd::Value::Data& token);
    // Worker: the registration request to that address.
    static void _registerTokenInThread(const std::string& address);
    // The registration's path and query below the maker's site, each value escaped.
    static std::string registrationPathForToken(const platform::fnd::Value::Data& token);

  private:
    // Main thread: the new-version notice of a valid reply, when there is one to offer.
    void offerNewVersion(const platform::fnd::Value& response);
    void showInformationNotice();

    std::shared_ptr<platform::ui::AlertView> alertView_;
    std::optional<std::string> versionData_;
};

}  // namespace corvanella
