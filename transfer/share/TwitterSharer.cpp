/*
 * Describes the Twitter sender, which takes URLs, text, images and user information and is always
 * available. send notes the service login and then dispatches on the item's type. URLs and
 * tell-a-friend items go through the URL shortener asynchronously before the status is built.
 * Every status passes through showStatusForm, which cuts it to kLongestStatus code points before
 * recording it with the platform's share services.
 */
#include "transfer/share/TwitterSharer.h"

#include "platform/services/ShareServices.h"
#include "platform/services/URLShortener.h"
#include "platform/uikit/Utf8.h"
#include "transfer/share/ShareConfiguration.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace svc = platform::services;

namespace {

constexpr const char* kService = "Twitter";

// A setting that is missing or not text becomes an empty string.
std::string setting(const char* name) {
    return ShareConfiguration::sharedInstance().configurationValue(name).value_or("");
}

}  // namespace

SharerClass TwitterSharer::sharerClassDescription() {
    SharerClass description;
    description.name = "TwitterSharer";
    description.title = "Twitter";
    // canShareFile stays false, so canShareType(4) is false and Twitter is left out of the
    // "More..." sheet for files.
    description.canShareURL = description.canShareText = description.canShareImage = true;
    description.canGetUserInfo = true;
    description.canShare = [] { return true; };
    description.make = [] { return std::make_shared<TwitterSharer>(); };
    return description;
}

void TwitterSharer::send(const ShareItem& item) {
    // The login is noted before the type is checked, including for types that send nothing.
    svc::ShareServices::shared().noteLogin(kService);
    switch (item.shareType()) {
        case ShareItem::kShareTypeURL:
        case ShareItem::kShareTypeTellFriend: {
            // The title is used when present, otherwise the text: with an empty title and the text
            // "Try this", the lead is "Try this".
            const std::string lead = item.title().empty() ? item.text() : item.title();
            // The sender stays alive until the shortener has answered.
            svc::URLShortener::shorten(
                setting("urlShortenerAddress"), setting("bitLyLogin"), setting("bitLyKey"),
                item.url(),
                [self = std::static_pointer_cast<TwitterSharer>(shared_from_this()), lead,
                 url = item.url()](const std::optional<std::string>& shortURL) {
                    // When shortening fails, the full URL is used instead. With an empty lead, the
                    // status begins with the blank.
                    self->showStatusForm(lead + " " + shortURL.value_or(url));
                });
            return;
        }
        case ShareItem::kShareTypeText:
            return showStatusForm(item.text());
        case ShareItem::kShareTypeImage:
            // Only the title is recorded; the image itself is not part of the status.
            return showStatusForm(item.title());
        case ShareItem::kShareTypeUserInfo:
            // A user-information request is recorded with no fields.
            svc::ShareServices::shared().record({kService, "user information", {}});
            return;
        default:
            return;
    }
}

void TwitterSharer::showStatusForm(const std::string& status) {
    // The form takes characters, not bytes.
    std::string text;
    std::size_t count = 0;
    for (const auto character : platform::ui::utf8::codePoints(status)) {
        // The count rises before the comparison, so the 141st code point stops the loop: a
        // 150-code-point status keeps its first 140, and one of up to 140 is kept whole.
        if (++count > kLongestStatus) break;
        text += character;
    }
    svc::ShareServices::shared().record({kService, "status", {{"text", text}}});
}

}  // namespace corvanella
