#pragma once
// Stands for the passcode screen until it is built in full; so far only the lock (mode 1):
// four typed digits are compared with the stored passcode; the right code goes to the delegate,
// which removes the screen, and a wrong one is cleared 0.25 s later with a warning. In the other
// modes typing changes nothing yet. Main thread only.

#include <memory>
#include <string>

#include "platform/uikit/TextField.h"
#include "platform/uikit/ViewController.h"

namespace platform::ui {
class Label;
}

namespace corvanella {

class PassCodeViewController;

class PassCodeViewControllerDelegate {
  public:
    virtual ~PassCodeViewControllerDelegate() = default;
    virtual void passCodeViewControllerDissmissedWithPasscode(PassCodeViewController&,
                                                              const std::string&) {}
};

class PassCodeViewController : public platform::ui::ViewController,
                               public platform::ui::TextFieldDelegate {
  public:
    // 0 set a passcode, 1 enter it to unlock, 2 enter it to turn the lock off.
    static constexpr int kModeEnter = 1;
    static constexpr std::size_t kPasscodeLength = 4;

    PassCodeViewController();

    int mode() const { return mode_; }
    void setMode(int mode) { mode_ = mode; }
    const std::string& passCodeForCompareString() const { return passCodeForCompareString_; }
    void setPassCodeForCompareString(std::string code) {
        passCodeForCompareString_ = std::move(code);
    }
    PassCodeViewControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(PassCodeViewControllerDelegate* delegate) { delegate_ = delegate; }

    // The field that takes the keyboard; its own text is not the code.
    const std::shared_ptr<platform::ui::TextField>& inputTextField() const {
        return inputTextField_;
    }
    const std::shared_ptr<platform::ui::Label>& messageLabel() const { return messageLabel_; }
    const std::shared_ptr<platform::ui::Label>& warningLabel() const { return warningLabel_; }
    // Digits typed so far.
    std::size_t enteredDigitCount() const { return passCodeString1_.size(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool textFieldShouldChangeCharactersInRangeReplacementString(
        platform::ui::TextField& field, platform::ui::TextRange range,
        const std::string& replacement) override;

  private:
    void tryAgainAfterDelay();

    int mode_ = kModeEnter;
    std::string passCodeForCompareString_;
    PassCodeViewControllerDelegate* delegate_ = nullptr;
    std::shared_ptr<platform::ui::TextField> inputTextField_;
    std::shared_ptr<platform::ui::Label> messageLabel_;
    std::shared_ptr<platform::ui::Label> warningLabel_;
    std::string passCodeString1_;
};

}  // namespace corvanella
