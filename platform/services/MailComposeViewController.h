#pragma once
// Stands in for the platform's mail composer: a screen that holds a message (subject, body,
// recipients, attachments) until the user sends or cancels it. There is no mail transport here:
// a sent message is recorded in a process-wide list that tests and the console read. It shows
// the recipients, the subject and the attachments' names, and the Cancel and Send buttons. The
// delegate hears the result either way. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/uikit/ViewController.h"

namespace platform::services {

// The platform's numbers.
enum class MailComposeResult { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

class MailComposeViewController;

class MailComposeViewControllerDelegate {
  public:
    virtual ~MailComposeViewControllerDelegate() = default;
    virtual void mailComposeControllerDidFinishWithResultError(
        MailComposeViewController& controller, MailComposeResult result,
        const std::optional<fnd::Error>& error) = 0;
};

struct MailAttachment {
    std::vector<std::uint8_t> data;
    std::string mimeType;
    std::string fileName;
};

struct MailMessage {
    std::string subject;
    std::string body;
    bool isHTML = false;
    std::vector<std::string> toRecipients;
    std::vector<MailAttachment> attachments;
};

class MailComposeViewController : public ui::ViewController {
  public:
    MailComposeViewController();

    // Whether the device can send mail; the stand-in always can (it records).
    static bool canSendMail() { return true; }

    MailComposeViewControllerDelegate* mailComposeDelegate() const { return delegate_; }
    void setMailComposeDelegate(MailComposeViewControllerDelegate* delegate) {
        delegate_ = delegate;
    }
    void setSubject(std::string subject) { message_.subject = std::move(subject); }
    void setMessageBodyIsHTML(std::string body, bool isHTML);
    void setToRecipients(std::vector<std::string> recipients) {
        message_.toRecipients = std::move(recipients);
    }
    void addAttachmentDataMimeTypeFileName(std::vector<std::uint8_t> data, std::string mimeType,
                                           std::string fileName);
    const MailMessage& message() const { return message_; }

    // The user's buttons. Send records the message; both tell the delegate. Nothing happens
    // once the composer has finished.
    bool simulateSend();
    bool simulateCancel();

    void loadView() override;

    static std::vector<MailMessage> sentMessages();
    static void removeAllSentMessages();

  private:
    void finish(MailComposeResult result);

    MailComposeViewControllerDelegate* delegate_ = nullptr;
    MailMessage message_;
    bool finished_ = false;
};

}  // namespace platform::services
