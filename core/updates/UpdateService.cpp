/*
 * Runs the update check, the update and notice alerts, and push registration against the maker's
 * service. checkForVersionUpdate builds the request on the calling thread and hands it to a
 * detached worker; on a status of 1, the worker applies the reply's fields through blocks on the
 * main loop, in a fixed order. offerNewVersion then fills versionData_ and schedules the alert
 * kept in alertView_. alertViewDidDismissWithButtonIndex reads the answers, records choices in the
 * user defaults and clears both members. Push registration turns the device token into a query
 * path and sends it on its own worker.
 */
#include "core/updates/UpdateService.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "core/hooks/MainTabBar.h"
#include "core/names/AppDefaultsKeys.h"
#include "core/settings/RemoteOptions.h"
#include "core/settings/SettingsManager.h"
#include "core/updates/MakerSite.h"
#include "core/updates/MakerWebService.h"
#include "core/util/FoundationAdditions.h"
#include "core/util/UtilitiesManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/URLConnection.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/XmlReader.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/TabBarController.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;
using ui::localizedString;

// Set by the Don't show again answer; while it is true, the information notice is not shown.
constexpr const char* kDontShowNewVersionInfoKey = "DontShowNewVExecuseMSG";
// The name the delayed alert display is scheduled under, so dismissUpdateAlert can cancel the
// display before it fires.
constexpr const char* kShowAlert = "show";
// Button titles that the answer handler compares against; of these, only kLater is localized where
// it is used.
constexpr const char* kLater = "Later";
constexpr const char* kSkipThisVersion = "Skip this version";
constexpr const char* kDontShowAgain = "Don't show again";
constexpr const char* kRegistrationPath = "services/apns/apns.php";

std::string field(const fnd::Value& response, std::string_view name) {
    return MakerWebService::responseField(response, name);
}

bool boolField(const fnd::Value& response, std::string_view name) {
    return fnd::Value(field(response, name)).boolValue();
}

// The texts of the "value" elements of "rss", in document order, empty ones left out; none when
// there is no "value" at all.
std::optional<std::vector<std::string>> restrictedSites(const fnd::Value& response) {
    const fnd::Value& values = response["rss"]["value"];
    if (values.isNull()) return std::nullopt;
    std::vector<std::string> sites;
    // A single "value" comes as one element and several come as an array, and both go through
    // this. Values that trim to "" are dropped, so a reply whose values are all blank gives an
    // empty list.
    const auto add = [&](const fnd::Value& value) {
        std::string text =
            MakerWebService::trimmed(value[fnd::kXMLReaderTextNodeKey].stringValue());
        if (!text.empty()) sites.push_back(std::move(text));
    };
    if (const auto* list = values.array())
        for (const fnd::Value& value : *list) add(value);
    else
        add(values);
    return sites;
}

// Two lowercase hex digits per byte, high nibble first: the bytes 0x0F 0xA0 give "0fa0".
std::string hexString(const fnd::Value::Data& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

}  // namespace

// Drops any delayed calls still scheduled for this object on the main loop, such as a pending
// alert display.
UpdateService::~UpdateService() {
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
}

std::string UpdateService::customUdid() {
    return ui::Device::currentDevice().identifierForVendor();
}

std::string UpdateService::appItunesAppStoreLink() {
    return UtilitiesManager::createAppStoreLinkForAppID(kProductStoreIdentifier);
}

// Empty when the application has no delegate.
std::string UpdateService::delegateAppItunesAppStoreLink() {
    return ui::Application::sharedApplication().delegate() ? appItunesAppStoreLink()
                                                           : std::string();
}

// --- The check ---

std::optional<fnd::URLRequest> UpdateService::checkUpdateRequest() {
    // None when no site is configured. The fields become the request's elements in this order.
    return MakerWebService::request(
        MakerWebService::kUpdateCenterPath,
        {{"action", "CheckUpdate"},
         {"os_ver", ui::Device::currentDevice().systemVersion()},
         {"device_Uuid", customUdid()},
         {"app_name", kProductName},
         {"app_bundle_id", fnd::Bundle::mainBundle().bundleIdentifier()},
         {"app_ver", UtilitiesManager::currentAppVersionString()}});
}

void UpdateService::checkForVersionUpdate() {
    auto request = checkUpdateRequest();
    if (!request) {
        // No service is configured, so no valid reply can come.
        SettingsManager::sharedManager().setOtherPromotionsMode(RemoteOptions::kAllOptionsMode);
        return;
    }
    // The worker holds a shared pointer to this service and its own copy of the request, so
    // neither goes away while the request is in flight.
    fnd::Thread::detach([self = shared_from_this(),
                         request = std::move(*request)] { self->_checkForVersionUpdate(request); },
                        "checkForVersionUpdate");
}

void UpdateService::_checkForVersionUpdate(const fnd::URLRequest& request) {
    auto& loop = fnd::RunLoop::main();
    try {
        const auto reply = MakerWebService::send(request);
        const fnd::Value response = reply ? MakerWebService::response(*reply) : fnd::Value();
        // No reply, an unparsable reply, a missing XMLResponse or any status other than 1 all fall
        // back to the all-options promotions mode. In that case nothing else in the reply is
        // applied.
        if (fnd::Value(field(response, "status")).integerValue() != 1) {
            loop.postAndWait([] {
                SettingsManager::sharedManager().setOtherPromotionsMode(
                    RemoteOptions::kAllOptionsMode);
            });
            return;
        }

        auto self = shared_from_this();
        // post queues a block and returns, while postAndWait holds the worker until the main loop
        // has run its block. The next check's time is therefore recorded without waiting, while
        // the Wi-Fi mask and the promotions mode are applied before the version offer is posted.
        loop.post(
            [self, uTime = field(response, "u_time")] { self->_updateNotificationDone(uTime); });
        const auto mask = fnd::Value(field(response, "options")).integerValue();
        loop.postAndWait([mask] { SettingsManager::sharedManager().setWiFiMode(mask); });
        const auto mode = fnd::Value(field(response, "poptions_2")).integerValue();
        loop.postAndWait([mode] { SettingsManager::sharedManager().setOtherPromotionsMode(mode); });
        // Sites are sent only when the reply has "value" elements under "rss"; without them the
        // stored list is left as it is.
        if (auto sites = restrictedSites(response)) {
            loop.post([sites = std::move(*sites)] {
                UtilitiesManager::sharedInstance().setRestrictedWebsitesArrayWithArray(sites);
            });
        }
        loop.postAndWait([self, response] { self->offerNewVersion(response); });
        // The information notice is skipped when the kNoNewVersionInfo event check returns true or
        // when the user chose not to see it again.
        loop.postAndWait([self] {
            if (!SettingsManager::logevent(RemoteOptions::kNoNewVersionInfo) &&
                !fnd::UserDefaults::standardUserDefaults().boolForKey(kDontShowNewVersionInfoKey))
                self->showInformationNotice();
        });
        loop.post([] {
            const auto& tabs = SettingsManager::sharedManager().tabBarController();
            if (auto* main = dynamic_cast<MainTabBar*>(tabs.get())) main->selectedIndexChanged();
        });
    } catch (const std::exception& failure) {
        // Any standard exception on the worker is logged and ends the check there; blocks already
        // posted still run.
        SettingsManager::logErrorMessageException("Uncaught", "Update notification failed",
                                                  failure.what());
    }
}

void UpdateService::offerNewVersion(const fnd::Value& response) {
    // A forced update, read from "flags", is offered even when the user asked to skip updates;
    // otherwise the skip setting suppresses the offer. The reply's version must be non-empty and
    // newer than the running one.
    const bool forced = boolField(response, "flags");
    if (!forced && fnd::UserDefaults::standardUserDefaults().boolForKey(kSkipAppUpdateKey)) return;
    const std::string version = field(response, "version");
    if (version.empty() ||
        !isNewerVersionThan(version, UtilitiesManager::currentAppVersionString()))
        return;
    versionData_ = field(response, "data");
    showUpdateAlertViewAfterDelay(response);
}

void UpdateService::_updateNotificationDone(const std::string& uTime) {
    // "nan" and "inf" read as numbers; a non-finite interval would put the next check nowhere.
    const double read = fnd::Value(uTime).doubleValue();
    // Example: "3600" keeps 3600, "-5" becomes 0, and a value above kMaximumCheckInterval becomes
    // that maximum.
    const double interval = std::isfinite(read) ? std::clamp(read, 0.0, kMaximumCheckInterval) : 0;
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    // The time is stored as seconds since the reference date, next to the interval.
    defaults.setDoubleForKey(fnd::Date::now().timeIntervalSinceReferenceDate, kLastUpdateTimeKey);
    defaults.setDoubleForKey(interval, kNextUpdateIntervalKey);
    defaults.synchronize();
}

// --- The alerts ---

void UpdateService::dismissUpdateAlert() {
    // Only the update alert is handled here. alertView_ is emptied before the alert is dismissed
    // with index -1, and if the answer handler is called it returns at once, so this dismissal
    // records no answer.
    if (!alertView_) return;
    fnd::RunLoop::main().cancelPreviousPerformRequests(this, kShowAlert);
    const auto alert = std::move(alertView_);
    alertView_.reset();
    alert->dismissWithClickedButtonIndexAnimated(-1, false);
}

void UpdateService::showUpdateAlertViewAfterDelay(const fnd::Value& response) {
    // Any earlier update alert, whether shown or still pending, is removed before a new one is
    // built.
    dismissUpdateAlert();
    const std::string version = field(response, "version");
    const std::string title = field(response, "title");
    const std::string label = field(response, "label");
    const bool forced = boolField(response, "flags");
    const bool offerSkip = boolField(response, "flag_3");

    // Without a title, the reply's version is added to a default: version "2.1" gives "New Update
    // Available (v2.1)". Without a label, the action button reads "Update".
    auto alert = std::make_shared<ui::AlertView>(
        title.empty()
            ? fnd::formatString("%@ (v%@)", {localizedString("New Update Available"), version})
            : title,
        field(response, "description"), this, localizedString(kLater),
        std::vector<std::string>{label.empty() ? localizedString("Update") : label});
    // A forced update never gets the skip button; otherwise the button needs "flag_3".
    if (!forced && offerSkip) alert->addButtonWithTitle(kSkipThisVersion);
    alertView_ = alert;
    // Scheduled under kShowAlert after kUpdateAlertDelay, so dismissUpdateAlert can still cancel
    // it.
    fnd::RunLoop::main().performAfterDelay(
        this, kShowAlert, kUpdateAlertDelay, [alert] { alert->show(); }, {}, shared_from_this());
}

void UpdateService::showInformationNotice() {
    // Its Don't show again answer comes back to the same handler, which sets
    // kDontShowNewVersionInfoKey.
    std::make_shared<ui::AlertView>(
        "New Version Info",
        "Due to changes in Apple’s Policy our app was removed from the AppStore for more than 3 "
        "months, so in order to bring it back on the AppStore we had to completely redesign our "
        "app according to Apple's guidelines.\nThere might be a few things that you may not like "
        "in this version but rest assured we will be trying our best to fix these issues in the "
        "coming updates.",
        this, localizedString(kLater), std::vector<std::string>{kDontShowAgain})
        ->show();
}

void UpdateService::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, long index) {
    if (index < 0) return;
    // Forgets the update alert once it is answered; answers to other alerts leave it in place.
    if (alertView_.get() == &alert) alertView_.reset();
    const std::string button = alert.buttonTitleAtIndex(index);
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    if (button == kSkipThisVersion) {
        defaults.setBoolForKey(true, kSkipAppUpdateKey);
        defaults.synchronize();
    } else if (button == kDontShowAgain) {
        defaults.setBoolForKey(true, kDontShowNewVersionInfoKey);
        defaults.synchronize();
    } else if (button != localizedString(kLater)) {
        // The update button.
        if (versionData_ && (versionData_->empty() || *versionData_ == kProductStoreIdentifier)) {
            defaults.setBoolForKey(true, kShouldUpdateKey);
            defaults.synchronize();
        }
        // When "data" was empty or equal to kProductStoreIdentifier, the update is first marked in
        // kShouldUpdateKey and this product's store page opens. Any other "data" opens the store
        // page of that identifier, unmarked. With no data kept, the product's own page opens,
        // unmarked.
        ui::Application::sharedApplication().openURL(
            versionData_ && !versionData_->empty()
                ? UtilitiesManager::createAppStoreLinkForAppID(*versionData_)
                : appItunesAppStoreLink());
    }
    // Cleared after every answered alert, including the information notice and a Later answer.
    versionData_.reset();
}

// --- Push registration ---

std::optional<std::string> UpdateService::registrationAddressForToken(
    const fnd::Value::Data& token) {
    // Registration happens only when the kPushRegistration event check returns true and a maker
    // site is configured.
    if (!SettingsManager::logevent(RemoteOptions::kPushRegistration)) return std::nullopt;
    return MakerSite::addressForPath(registrationPathForToken(token));
}

void UpdateService::didRegisterForRemoteNotificationsWithDeviceToken(
    const fnd::Value::Data& token) {
    const auto address = registrationAddressForToken(token);
    if (!address) return;
    // The address is copied into the worker, so the request needs nothing else from this object.
    fnd::Thread::detach([address = *address] { _registerTokenInThread(address); }, "registerToken");
}

std::string UpdateService::registrationPathForToken(const fnd::Value::Data& token) {
    const auto types = ui::Application::sharedApplication().currentUserNotificationSettings();
    const auto enabled = [&](ui::UserNotificationType type) {
        // Without notification settings, every kind reads "disabled".
        return types && (types->types & type) ? "enabled" : "disabled";
    };
    const auto& bundle = fnd::Bundle::mainBundle();
    const auto& device = ui::Device::currentDevice();
    const std::pair<const char*, std::string> query[] = {
        {"task", "register"},
        {"app_id", bundle.bundleIdentifier()},
        {"appname", bundle.displayName()},
        {"appversion", bundle.version()},
        {"deviceuid", customUdid()},
        {"devicetoken", hexString(token)},
        {"devicename", device.name()},
        {"devicemodel", device.model()},
        {"deviceversion", device.systemVersion()},
        {"pushbadge", enabled(ui::kUserNotificationTypeBadge)},
        {"pushalert", enabled(ui::kUserNotificationTypeAlert)},
        {"pushsound", enabled(ui::kUserNotificationTypeSound)},
    };
    // Each value is percent-encoded, and pairs after the first are joined with "&" in the order
    // listed above, e.g. "services/apns/apns.php?task=register&app_id=...".
    std::string path = std::string(kRegistrationPath) + "?";
    for (const auto& [name, value] : query) {
        if (path.back() != '?') path += '&';
        path += std::string(name) + "=" + fnd::stringByAddingPercentEscapesForQueryValue(value);
    }
    return path;
}

void UpdateService::_registerTokenInThread(const std::string& address) {
    try {
        fnd::logLine("Register URL: " + address);
        // A plain request to the registration address, with the same reply bounds as the service.
        // The reply is only logged, and no error is inspected.
        fnd::URLRequest request(address);
        MakerWebService::limitReply(request);
        const fnd::Value::Data reply =
            fnd::URLConnection::sendSynchronousRequest(request, nullptr, nullptr);
        fnd::logLine("responseString: " + MakerWebService::replyText(reply));
    } catch (const std::exception&) {
        // A failed registration waits for the platform to report the token again.
    }
}

}  // namespace corvanella
