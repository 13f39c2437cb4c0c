/*
 * Turns a share item into a Facebook request recorded with the platform's share services. An
 * address becomes a feed dialog, text a POST to me/feed, an image a POST to me/photos, and user
 * information a GET of me. Every request carries the JSON action that getAction builds from the
 * shared ShareConfiguration.
 */
#include "transfer/share/FacebookSharer.h"

#include <nlohmann/json.hpp>

#include "platform/services/ShareServices.h"
#include "platform/uikit/Localization.h"
#include "transfer/share/ShareConfiguration.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace svc = platform::services;

namespace {

constexpr const char* kService = "Facebook";

// {"name":"Get <application>","link":"<store link>"}, escaped as JSON: the store link comes
// from the update service.
std::string getAction() {
    const auto& configuration = ShareConfiguration::sharedInstance();
    // ordered_json keeps name before link in the output.
    nlohmann::ordered_json action;
    action["name"] = platform::ui::localizedString("Get") + " " +
                     configuration.configurationValue("appName").value_or("");
    action["link"] = configuration.configurationValue("appURL").value_or("");
    // The output is compact, keeps non-ASCII text as is, and replaces invalid UTF-8 instead of
    // throwing. With appName "Corvanella PLUS" and an English "Get", the name reads "Get
    // Corvanella PLUS".
    return action.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void graphRequest(const std::string& path, const std::string& method,
                  fnd::Value::Dictionary parameters) {
    svc::ShareServices::shared().record(
        {kService,
         "graph",
         {{"path", path}, {"method", method}, {"parameters", std::move(parameters)}}});
}

}  // namespace

SharerClass FacebookSharer::sharerClassDescription() {
    SharerClass description;
    description.name = "FacebookSharer";
    description.title = "Facebook";
    description.canShareURL = description.canShareText = description.canShareImage = true;
    description.canGetUserInfo = true;
    description.canShare = [] { return true; };
    description.make = [] { return std::make_shared<FacebookSharer>(); };
    return description;
}

void FacebookSharer::send(const ShareItem& item) {
    // The login is noted before the type is checked, so it is noted even when no request follows.
    svc::ShareServices::shared().noteLogin(kService);
    fnd::Value::Dictionary parameters = {{"actions", getAction()}};
    const int type = item.shareType();
    // Each branch needs its content, so an address item without an address, a text item without
    // text, or an image item without an image records nothing.
    if ((type == ShareItem::kShareTypeURL || type == ShareItem::kShareTypeTellFriend) &&
        !item.url().empty()) {
        parameters["link"] = item.url();
        // An untitled page is named by its address.
        parameters["name"] = item.title().empty() ? item.url() : item.title();
        if (!item.text().empty()) parameters["message"] = item.text();
        if (const auto picture = item.customValueForKey("picture"); !picture.empty())
            parameters["picture"] = picture;
        svc::ShareServices::shared().record({kService, "feed", std::move(parameters)});
    } else if (type == ShareItem::kShareTypeText && !item.text().empty()) {
        parameters["message"] = item.text();
        graphRequest("me/feed", "POST", std::move(parameters));
    } else if (type == ShareItem::kShareTypeImage && item.image()) {
        if (!item.title().empty()) parameters["caption"] = item.title();
        if (!item.text().empty()) parameters["message"] = item.text();
        parameters["picture"] = "image";
        graphRequest("me/photos", "POST", std::move(parameters));
    } else if (type == ShareItem::kShareTypeUserInfo) {
        graphRequest("me", "GET", {});
    }
}

}  // namespace corvanella
