#pragma once
// The short notice that floats in the middle of the screen: a dark translucent square with a
// large message, a smaller one under it, optionally a file-type icon, and a spinner while
// something is under way or a tick mark when it is done. At most one exists: currentIndicator
// makes it on first use, and it is forgotten once it has faded out. It takes no touches, so the
// screen below stays usable, and it turns with the interface.
//
// Life: made (transparent, in no window) → shown (in the key window, fading in over 0.3 s) →
// fading out (0.4 s) → forgotten. A notice given meanwhile brings it back. Main thread only;
// the fades and the delayed hide run on the main run loop's clock.

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/View.h"

namespace corvanella {

class VLActivityIndicator : public platform::ui::View {
    struct Token {};

  public:
    static std::shared_ptr<VLActivityIndicator> currentIndicator();
    explicit VLActivityIndicator(Token);
    ~VLActivityIndicator() override;

    // Each element is made on first use; nothing takes it off the indicator and forgets it.
    void setCenterMessage(std::optional<std::string> message);
    void setSubMessage(std::optional<std::string> message);
    void setFileIconImage(std::shared_ptr<platform::ui::Image> image);

    // Into the key window, any pending hide cancelled, fading in.
    void show();
    void hideAfterDelay(double seconds);
    void hideAfterDelay() { hideAfterDelay(0.6); }
    // Fades out, then hiddenAfterFadeOut.
    void hide();
    // Leaves the window and is forgotten, unless it was shown again meanwhile.
    void hiddenAfterFadeOut();
    // Any pending hide cancelled, back to full opacity over 0.1 s.
    void persist();
    void showSpinner();
    // The message under a turning spinner, no centre message.
    void displayActivity(std::string message);
    // A tick mark over the message, no spinner; hides after 0.6 s.
    void displayCompleted(std::string message);
    // Upright for the interface orientation.
    void setProperRotation() { setProperRotation(true); }
    void setProperRotation(bool animated);

    const std::shared_ptr<platform::ui::Label>& centerMessageLabel() const {
        return centerMessageLabel_;
    }
    const std::shared_ptr<platform::ui::Label>& subMessageLabel() const { return subMessageLabel_; }
    const std::shared_ptr<platform::ui::ImageView>& fileIconImageView() const {
        return fileIconImageView_;
    }
    const std::shared_ptr<platform::ui::ActivityIndicatorView>& spinner() const { return spinner_; }

  private:
    void showOrPersist();

    std::shared_ptr<platform::ui::Label> centerMessageLabel_;
    std::shared_ptr<platform::ui::Label> subMessageLabel_;
    std::shared_ptr<platform::ui::ImageView> fileIconImageView_;
    std::shared_ptr<platform::ui::ActivityIndicatorView> spinner_;
};

}  // namespace corvanella
