/*
 * Gives each device-service sender a SharerClass description, built by the describe template. Each
 * send hands the item to the mail composer, the share services record, the pasteboard, the
 * application or the photo library. Only MailSharer keeps state: it holds a reference to itself
 * from send until its composer reports back.
 */
#include "transfer/share/ServiceSharers.h"

#include "platform/services/PhotoLibrary.h"
#include "platform/services/ShareServices.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/Pasteboard.h"
#include "transfer/share/ShareCenter.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace svc = platform::services;
namespace ui = platform::ui;

namespace {

template <class T>
SharerClass describe(
    const char* name, const char* title, bool url, bool text, bool image, bool file,
    std::function<bool()> canShare = [] { return true; }) {
    SharerClass description;
    description.name = name;
    description.title = ui::localizedString(title);
    description.canShareURL = url;
    description.canShareText = text;
    description.canShareImage = image;
    description.canShareFile = file;
    description.canShare = std::move(canShare);
    description.make = [] { return std::make_shared<T>(); };
    return description;
}

// The item's text followed by its address, each when present.
std::string textAndAddress(const ShareItem& item) {
    std::string message = item.text();
    // The newline only separates two present parts: text "Look" with address "x" gives "Look\nx",
    // and no text gives "x" alone.
    if (!item.url().empty()) message += (message.empty() ? "" : "\n") + item.url();
    return message;
}

}  // namespace

SharerClass MailSharer::sharerClassDescription() {
    return describe<MailSharer>("MailSharer", "Email", true, true, true, true,
                                [] { return svc::MailComposeViewController::canSendMail(); });
}

void MailSharer::send(const ShareItem& item) {
    ui::ViewController* presenter = ShareCenter::sharedCenter().rootViewController();
    // With no root controller the mail is silently dropped and self_ stays unset, so nothing is
    // kept alive.
    if (!presenter) return;
    auto composer = std::make_shared<svc::MailComposeViewController>();
    composer->setMailComposeDelegate(this);
    composer->setSubject(item.title());
    const std::string html = item.customValueForKey("body");
    // A non-empty "body" wins and is marked as HTML; otherwise the text and address go as plain
    // text.
    composer->setMessageBodyIsHTML(html.empty() ? textAndAddress(item) : html, !html.empty());
    if (item.image())
        composer->addAttachmentDataMimeTypeFileName(item.image()->data(), "image/jpeg",
                                                    "image.jpg");
    // An image and a file can both be attached.
    if (!item.data().empty())
        composer->addAttachmentDataMimeTypeFileName(item.data(), item.mimeType(), item.fileName());
    // Keeps this sender alive while the composer is shown; the reference is released in
    // mailComposeControllerDidFinishWithResultError.
    self_ = shared_from_this();
    presenter->presentViewControllerAnimatedCompletion(composer, true);
}

void MailSharer::mailComposeControllerDidFinishWithResultError(
    svc::MailComposeViewController& controller, svc::MailComposeResult,
    const std::optional<fnd::Error>&) {
    controller.setMailComposeDelegate(nullptr);
    controller.dismissViewControllerAnimatedCompletion(true);
    // Moving the reference into a local drops it only when this function returns, not while the
    // member is still being written.
    const auto keepAlive = std::move(self_);
}

SharerClass TextMessageSharer::sharerClassDescription() {
    return describe<TextMessageSharer>("TextMessageSharer", "Text Message", true, true, false,
                                       false,
                                       [] { return svc::ShareServices::shared().canSendText(); });
}

void TextMessageSharer::send(const ShareItem& item) {
    svc::ShareServices::shared().record(
        {"Text Message", "compose", {{"body", textAndAddress(item)}}});
}

SharerClass CopySharer::sharerClassDescription() {
    return describe<CopySharer>("CopySharer", "Copy", true, true, true, false);
}

void CopySharer::send(const ShareItem& item) {
    auto& pasteboard = ui::Pasteboard::generalPasteboard();
    // Copies one thing only: the image first, else the address, else the text, even if the text is
    // empty.
    if (item.image())
        pasteboard.setImage(item.image());
    else if (!item.url().empty())
        pasteboard.setString(item.url());
    else
        pasteboard.setString(item.text());
}

SharerClass PrintSharer::sharerClassDescription() {
    return describe<PrintSharer>("PrintSharer", "Print", true, false, true, true);
}

void PrintSharer::send(const ShareItem& item) {
    fnd::Value::Dictionary fields = {{"title", item.title()}};
    // The title is always recorded; the address and file name only when present.
    if (!item.url().empty()) fields["url"] = item.url();
    if (!item.fileName().empty()) fields["file"] = item.fileName();
    svc::ShareServices::shared().record({"Print", "print", std::move(fields)});
}

SharerClass SystemBrowserSharer::sharerClassDescription() {
    return describe<SystemBrowserSharer>("SystemBrowserSharer", "Open in Browser", true, false,
                                         false, false);
}

void SystemBrowserSharer::send(const ShareItem& item) {
    ui::Application::sharedApplication().openURL(item.url());
}

SharerClass PhotoAlbumSharer::sharerClassDescription() {
    return describe<PhotoAlbumSharer>("PhotoAlbumSharer", "Save to Photo Album", false, false, true,
                                      false);
}

void PhotoAlbumSharer::send(const ShareItem& item) {
    // The save's result is ignored.
    svc::PhotoLibrary::saveImage(item.image(), [](const std::optional<fnd::Error>&) {});
}

}  // namespace corvanella
