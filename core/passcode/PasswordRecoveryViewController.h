#pragma once
// The recovery address editor that the passcode screen pushes while a passcode is being set
// (interface file "PasswordRecoveryViewController"): one e-mail field, "Disable" on the left and
// Done on the right. Done (or the return key) hands an address of the form
// name@domain.tld (tld of two to four letters) to the delegate; anything else is refused with an
// alert. Main thread only.

#include <memory>
#include <string>

#include "platform/uikit/TextField.h"
#include "platform/uikit/View.h"
#include "platform/uikit/ViewController.h"

namespace corvanella {

class PasswordRecoveryViewController;

// Both calls are optional.
class PasswordRecoveryViewControllerDelegate {
  public:
    virtual ~PasswordRecoveryViewControllerDelegate() = default;
    virtual void passwordRecoveryViewControllerEmailInserted(PasswordRecoveryViewController&,
                                                             const std::string&) {}
    virtual void disableButtonTappedForPasswordRecoveryViewController(
        PasswordRecoveryViewController&) {}
};

class PasswordRecoveryViewController : public platform::ui::ViewController,
                                       public platform::ui::TextFieldDelegate {
  public:
    PasswordRecoveryViewController();

    const std::string& email() const { return email_; }
    void setEmail(std::string email) { email_ = std::move(email); }
    PasswordRecoveryViewControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(PasswordRecoveryViewControllerDelegate* delegate) { delegate_ = delegate; }

    const std::shared_ptr<platform::ui::View>& textFieldContainerView() const {
        return textFieldContainerView_;
    }
    const std::shared_ptr<platform::ui::TextField>& emailTextFied() const { return emailTextFied_; }

    // Whether the whole text is an address of the accepted form.
    static bool isValidEmailAddress(const std::string& text);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;

  private:
    // Answers whether the address was taken.
    bool done();

    std::string email_;
    PasswordRecoveryViewControllerDelegate* delegate_ = nullptr;
    std::shared_ptr<platform::ui::View> textFieldContainerView_;
    std::shared_ptr<platform::ui::TextField> emailTextFied_;
    bool focusedOnce_ = false;
};

}  // namespace corvanella
