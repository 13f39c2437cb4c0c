#pragma once
// The one screen for all passcode work (interface file "PassCodeViewController"): setting a
// passcode (typed twice), entering it to unlock (the lock), and entering it to turn the lock
// off. Four digit cells fill as digits are typed into an input field that takes the keyboard
// (its own text is not the code). A complete, accepted code goes to the delegate, which removes
// the screen; a wrong one is cleared 0.25 s later with a warning.
//
//   set (0):      first entry → 0.25 s → re-entry → equal: the code to the delegate;
//                 different: back to the first entry at once, with a warning
//   enter (1):    four digits equal to the stored code → the delegate; else try again
//   turn off (2): the same, with "Wrong Passcode"
//
// While setting a passcode the screen also keeps the recovery address; on the lock a
// forgot-passcode button asks the maker's service to mail the passcode there. Only single
// digits are taken, at most four per entry. Main thread only, except the recovery request,
// which runs on a worker of its own.

#include <memory>
#include <string>

#include "core/passcode/PasswordRecoveryViewController.h"
#include "platform/foundation/URLRequest.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/ViewController.h"

namespace corvanella {

class PassCodeViewController;

// Both calls are optional.
class PassCodeViewControllerDelegate {
  public:
    virtual ~PassCodeViewControllerDelegate() = default;
    virtual void passCodeViewControllerDissmissedWithPasscode(PassCodeViewController&,
                                                              const std::string&) {}
    virtual void passCodeViewControllerCancelled(PassCodeViewController&) {}
};

class PassCodeViewController : public platform::ui::ViewController,
                               public platform::ui::TextFieldDelegate,
                               public platform::ui::TableViewDataSource,
                               public platform::ui::TableViewDelegate,
                               public platform::ui::AlertViewDelegate,
                               public PasswordRecoveryViewControllerDelegate {
  public:
    static constexpr int kModeSet = 0;
    static constexpr int kModeEnter = 1;
    static constexpr int kModeTurnOff = 2;
    static constexpr std::size_t kPasscodeLength = 4;
    // Seconds a complete wrong entry stays on view before it is cleared.
    static constexpr double kFollowUpDelay = 0.25;

    PassCodeViewController();
    ~PassCodeViewController() override;

    int mode() const { return mode_; }
    void setMode(int mode) { mode_ = mode; }
    const std::string& passCodeForCompareString() const { return passCodeForCompareString_; }
    void setPassCodeForCompareString(std::string code) {
        passCodeForCompareString_ = std::move(code);
    }
    PassCodeViewControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(PassCodeViewControllerDelegate* delegate) { delegate_ = delegate; }
    bool isShowing() const { return isShowing_; }
    int currentState() const { return currentState_; }

    // Outlets.
    const std::shared_ptr<platform::ui::TextField>& inputTextField() const {
        return inputTextField_;
    }
    const std::shared_ptr<platform::ui::Label>& messageLabel() const { return messageLabel_; }
    const std::shared_ptr<platform::ui::Label>& warningLabel() const { return warningLabel_; }
    // Cells 0 to 3.
    const std::shared_ptr<platform::ui::ImageView>& passCodeCellImageView(std::size_t i) const {
        return passCodeCellImageViews_.at(i);
    }
    const std::shared_ptr<platform::ui::Button>& forgotPasswordButton() const {
        return forgotPasswordButton_;
    }
    const std::shared_ptr<platform::ui::Label>& sendingEmailLabel() const {
        return sendingEmailLabel_;
    }
    const std::shared_ptr<platform::ui::ActivityIndicatorView>& sendingEmailActivityIndicatorView()
        const {
        return sendingEmailActivityIndicatorView_;
    }
    const std::shared_ptr<platform::ui::TableView>& recoveryEmailTableView() const {
        return recoveryEmailTableView_;
    }
    // Digits typed into the entry now being made.
    std::size_t enteredDigitCount() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    platform::ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;

    // Keyboard.
    bool textFieldShouldChangeCharactersInRangeReplacementString(
        platform::ui::TextField& field, platform::ui::TextRange range,
        const std::string& replacement) override;
    bool textFieldShouldReturn(platform::ui::TextField&) override { return keyboardMayGo(); }
    bool textFieldShouldEndEditing(platform::ui::TextField&) override { return keyboardMayGo(); }

    // The recovery address row (mode 0).
    std::size_t tableViewNumberOfRowsInSection(platform::ui::TableView&, std::size_t) override {
        return 1;
    }
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(platform::ui::TableView&,
                                                                std::size_t) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                          const platform::ui::IndexPath& indexPath) override;
    void passwordRecoveryViewControllerEmailInserted(PasswordRecoveryViewController&,
                                                     const std::string& email) override;
    void disableButtonTappedForPasswordRecoveryViewController(
        PasswordRecoveryViewController&) override;

    // The forgot-passcode button (mode 1), its alert and the request.
    void forgotPasswordButtonTapped();
    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert, long index) override;
    // Worker: asks the service to mail the passcode, then shows its answer.
    static void recoverPassword(std::weak_ptr<PassCodeViewController> screen,
                                std::optional<platform::fnd::URLRequest> request);

  private:
    std::string& currentEntry() { return currentState_ == 0 ? passCodeString1_ : passCodeString2_; }
    void showFilledCells(std::size_t count);
    void clearEntries();
    void afterDelay(const char* name, void (PassCodeViewController::*step)());
    void tryAgainAfterDelay();
    void wrongPasscodeAfterDelay();
    void reEnterAfterDelay();
    void finish(const std::string& code);
    bool keyboardMayGo() const { return mode_ != kModeEnter || passWordWasCorrectFlag_; }
    void setSendingEmail(bool sending);
    void popToThisScreen();

    int mode_ = kModeEnter;
    std::string passCodeForCompareString_;
    PassCodeViewControllerDelegate* delegate_ = nullptr;
    int currentState_ = 0;
    std::string passCodeString1_;
    std::string passCodeString2_;
    bool passWordWasCorrectFlag_ = false;
    bool isShowing_ = false;

    std::shared_ptr<platform::ui::TextField> inputTextField_;
    std::shared_ptr<platform::ui::Label> messageLabel_;
    std::shared_ptr<platform::ui::Label> warningLabel_;
    std::vector<std::shared_ptr<platform::ui::ImageView>> passCodeCellImageViews_;
    std::shared_ptr<platform::ui::Button> forgotPasswordButton_;
    std::shared_ptr<platform::ui::Label> sendingEmailLabel_;
    std::shared_ptr<platform::ui::ActivityIndicatorView> sendingEmailActivityIndicatorView_;
    std::shared_ptr<platform::ui::TableView> recoveryEmailTableView_;
    std::shared_ptr<platform::ui::Image> cellHasTextImage_;
    std::shared_ptr<platform::ui::Image> cellHasNoTextImage_;
};

}  // namespace corvanella
