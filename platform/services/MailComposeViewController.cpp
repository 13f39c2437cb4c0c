#include "platform/services/MailComposeViewController.h"

#include <mutex>

#include "platform/uikit/StandInScreen.h"

namespace platform::services {

namespace {

struct Outbox {
    std::mutex mutex;
    std::vector<MailMessage> sent;
};

Outbox& outbox() {
    // Allocated once and never freed, so the outbox is still there for calls made while other
    // statics are being destroyed.
    static Outbox* const instance = new Outbox();
    return *instance;
}

}  // namespace

MailComposeViewController::MailComposeViewController() : ui::ViewController("MailComposer") {
    setTitle("New Message");
}

void MailComposeViewController::setMessageBodyIsHTML(std::string body, bool isHTML) {
    message_.body = std::move(body);
    message_.isHTML = isHTML;
}

void MailComposeViewController::addAttachmentDataMimeTypeFileName(std::vector<std::uint8_t> data,
                                                                  std::string mimeType,
                                                                  std::string fileName) {
    message_.attachments.push_back({std::move(data), std::move(mimeType), std::move(fileName)});
}

void MailComposeViewController::loadView() {
    std::string recipients;
    for (const auto& recipient : message_.toRecipients)
        recipients += (recipients.empty() ? "" : ", ") + recipient;
    std::vector<std::string> lines{title(), "To: " + recipients, "Subject: " + message_.subject};
    for (const auto& attachment : message_.attachments)
        lines.push_back("Attachment: " + attachment.fileName);
    // The buttons hold only a weak pointer: they do not keep the composer alive, and a tap after
    // it is gone does nothing.
    const auto weak = weak_from_this();
    const auto tap = [weak](bool send) {
        if (const auto self = weak.lock()) {
            auto& composer = static_cast<MailComposeViewController&>(*self);
            send ? composer.simulateSend() : composer.simulateCancel();
        }
    };
    setView(ui::makeStandInScreenView(
        lines, {{"Cancel", [tap] { tap(false); }}, {"Send", [tap] { tap(true); }}}));
}

bool MailComposeViewController::simulateSend() {
    // A second tap returns false without recording the message again or calling the delegate a
    // second time.
    if (finished_) return false;
    {
        std::lock_guard lock(outbox().mutex);
        // message_ is copied, so setters called on this composer afterwards do not change what was
        // recorded.
        outbox().sent.push_back(message_);
    }
    finish(MailComposeResult::Sent);
    return true;
}

bool MailComposeViewController::simulateCancel() {
    if (finished_) return false;
    finish(MailComposeResult::Cancelled);
    return true;
}

void MailComposeViewController::finish(MailComposeResult result) {
    finished_ = true;
    if (delegate_) delegate_->mailComposeControllerDidFinishWithResultError(*this, result, {});
}

std::vector<MailMessage> MailComposeViewController::sentMessages() {
    std::lock_guard lock(outbox().mutex);
    return outbox().sent;
}

void MailComposeViewController::removeAllSentMessages() {
    std::lock_guard lock(outbox().mutex);
    outbox().sent.clear();
}

}  // namespace platform::services
