#pragma once
// The sharing kit's senders to the device's own services: mail, text messages, the pasteboard,
// printing, the system browser and the photo album. Main thread only.

#include "platform/services/MailComposeViewController.h"
#include "transfer/share/Sharer.h"

namespace corvanella {

// A sender class whose description is one static table entry.
template <class Derived>
class DescribedSharer : public Sharer {
  public:
    const SharerClass& sharerClass() const override {
        static const SharerClass description = Derived::sharerClassDescription();
        return description;
    }
};

// A message with the item in the platform's mail composer, presented from the kit's root
// controller: the title as subject; the item's "body" (HTML) as the message when it has one,
// else its text and address; an image or a file attached. The sender lives until the
// composer has finished, and closes it then.
class MailSharer : public DescribedSharer<MailSharer>,
                   public platform::services::MailComposeViewControllerDelegate {
  public:
    static SharerClass sharerClassDescription();

    void mailComposeControllerDidFinishWithResultError(
        platform::services::MailComposeViewController& controller,
        platform::services::MailComposeResult result,
        const std::optional<platform::fnd::Error>& error) override;

  protected:
    void send(const ShareItem& item) override;

  private:
    std::shared_ptr<Sharer> self_;
};

class TextMessageSharer : public DescribedSharer<TextMessageSharer> {
  public:
    static SharerClass sharerClassDescription();

  protected:
    void send(const ShareItem& item) override;
};

// The address, the text or the image onto the general pasteboard.
class CopySharer : public DescribedSharer<CopySharer> {
  public:
    static SharerClass sharerClassDescription();

  protected:
    void send(const ShareItem& item) override;
};

class PrintSharer : public DescribedSharer<PrintSharer> {
  public:
    static SharerClass sharerClassDescription();

  protected:
    void send(const ShareItem& item) override;
};

// The address opened by the system's own browser.
class SystemBrowserSharer : public DescribedSharer<SystemBrowserSharer> {
  public:
    static SharerClass sharerClassDescription();

  protected:
    void send(const ShareItem& item) override;
};

class PhotoAlbumSharer : public DescribedSharer<PhotoAlbumSharer> {
  public:
    static SharerClass sharerClassDescription();

  protected:
    void send(const ShareItem& item) override;
};

}  // namespace corvanella
