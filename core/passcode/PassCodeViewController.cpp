/*
 * Implements the passcode screen. viewDidLoad builds every view in code and wires the screen as
 * delegate of the input field and the recovery table; viewWillAppear shapes the screen for the
 * current mode and resets all entry state each time it shows. Each typed character goes through
 * the text-field delegate into the entry selected by currentState_, and the fourth digit decides
 * the outcome, either at once or through a delayed follow-up on the main run loop. The recovery
 * request is built on the main thread, sent from a detached worker, and reports back to the main
 * thread.
 */
#include "core/passcode/PassCodeViewController.h"

#include "core/names/SettingsKeys.h"
#include "core/settings/OPTNSettingsStore.h"
#include "core/settings/SettingsManager.h"
#include "core/updates/MakerSite.h"
#include "core/updates/MakerWebService.h"
#include "core/util/UtilitiesManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Thread.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;
using ui::localizedString;

// Reuse identifier of the single row in the recovery address table.
constexpr const char* kRecoveryCellIdentifier = "PassCodeViewControllerCell";
constexpr const char* kRecoverButtonTitle = "Recover";
constexpr double kCellSide = 61;
constexpr double kCellGap = 10;

// Only one ASCII digit passes: a pasted "12" has size 2 and is refused, and so is any letter or
// sign.
bool isSingleDigit(const std::string& text) {
    return text.size() == 1 && text[0] >= '0' && text[0] <= '9';
}

// Read from the settings store on every call, so an address saved from the recovery screen shows
// up the next time it is asked for.
std::string recoveryAddress() {
    return OPTNSettingsStore().stringForKey(kPassRecoverKey);
}

// An alert with no delegate and only an Ok button, used for the recovery request's outcome.
void showAlert(const std::string& title, const std::string& message) {
    std::make_shared<ui::AlertView>(title, message, nullptr, localizedString("Ok"))->show();
}

}  // namespace

PassCodeViewController::PassCodeViewController() : ViewController("PassCodeViewController") {}

// Cancels the delayed follow-ups that afterDelay registered with this screen as target, so none of
// them runs on a screen that is going. It also detaches the table, which was given this screen as
// data source and delegate in viewDidLoad.
PassCodeViewController::~PassCodeViewController() {
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
    if (recoveryEmailTableView_) {
        recoveryEmailTableView_->setDataSource(nullptr);
        recoveryEmailTableView_->setDelegate(nullptr);
    }
}

// State 0 counts the first entry; any other state counts the re-entry, the same choice
// currentEntry makes.
std::size_t PassCodeViewController::enteredDigitCount() const {
    return (currentState_ == 0 ? passCodeString1_ : passCodeString2_).size();
}

// --- Screen life ---

void PassCodeViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // showFilledCells swaps these two images on the cells.
    cellHasTextImage_ = ui::Image::imageNamed("pin_cell_full.png");
    cellHasNoTextImage_ = ui::Image::imageNamed("pin_cell_empty.png");
    // Every frame below is laid out from the view's width at load time.
    const double width = view()->bounds().width();

    messageLabel_ = std::make_shared<ui::Label>(ui::Rect{{0, 40}, {width, 30}});
    messageLabel_->setTextAlignment(ui::TextAlignment::Center);
    // The four cells are centred. With a width of 320: (320 - 244 - 30) / 2 = 23, so the cells
    // start at 23, 94, 165 and 236, and the last one ends at 297, leaving 23 on the right.
    const double cellsLeft = (width - 4 * kCellSide - 3 * kCellGap) / 2;
    for (std::size_t i = 0; i < kPasscodeLength; ++i) {
        passCodeCellImageViews_.push_back(std::make_shared<ui::ImageView>(
            ui::Rect{{cellsLeft + double(i) * (kCellSide + kCellGap), 80}, {kCellSide, 53}}));
    }
    warningLabel_ = std::make_shared<ui::Label>(ui::Rect{{0, 145}, {width, 30}});
    warningLabel_->setTextAlignment(ui::TextAlignment::Center);
    // Off screen: it only takes the keyboard.
    inputTextField_ = std::make_shared<ui::TextField>(ui::Rect{{-100, -100}, {10, 10}});
    inputTextField_->setKeyboardType(ui::KeyboardType::NumberPad);
    inputTextField_->setSecureTextEntry(true);
    inputTextField_->setDelegate(this);

    forgotPasswordButton_ = ui::Button::buttonWithType(ui::ButtonType::System);
    forgotPasswordButton_->setFrame({{0, 185}, {width, 30}});
    forgotPasswordButton_->setTitleForState(localizedString("Forgot Passcode?"),
                                            ui::kControlStateNormal);
    // The button's action holds only a weak pointer, so it does not keep the screen alive.
    std::weak_ptr<PassCodeViewController> weak =
        std::static_pointer_cast<PassCodeViewController>(shared_from_this());
    forgotPasswordButton_->addTargetActionForControlEvents(
        this,
        [weak](ui::Control&) {
            if (auto screen = weak.lock()) screen->forgotPasswordButtonTapped();
        },
        ui::kControlEventTouchUpInside);
    // Same frame as the forgot button: setSendingEmail shows either this label or the button,
    // never both.
    sendingEmailLabel_ = std::make_shared<ui::Label>(ui::Rect{{0, 185}, {width, 30}});
    sendingEmailLabel_->setTextAlignment(ui::TextAlignment::Center);
    sendingEmailLabel_->setText(localizedString("Sending Email..."));
    sendingEmailLabel_->setHidden(true);
    sendingEmailActivityIndicatorView_ =
        std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);

    recoveryEmailTableView_ = std::make_shared<ui::TableView>(
        ui::Rect{{0, 185}, {width, view()->bounds().height() - 185}}, ui::TableViewStyle::Grouped);
    // The view is later placed between the bars and turned with the device: the table follows
    // its width and bottom, so that its row can be reached.
    recoveryEmailTableView_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth |
                                                 ui::kViewAutoresizingFlexibleHeight);
    recoveryEmailTableView_->setDataSource(this);
    recoveryEmailTableView_->setDelegate(this);

    for (const auto& subview : std::initializer_list<std::shared_ptr<ui::View>>{
             messageLabel_, warningLabel_, inputTextField_, forgotPasswordButton_,
             sendingEmailLabel_, sendingEmailActivityIndicatorView_, recoveryEmailTableView_})
        view()->addSubview(subview);
    for (const auto& cell : passCodeCellImageViews_) view()->addSubview(cell);
}

void PassCodeViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    struct Appearance {
        const char* title;
        const char* message;
    };
    // Indexed by mode: set, enter, turn off.
    static constexpr Appearance kAppearances[] = {
        {"Set passcode", "Enter a passcode"},
        {"Enter passcode", "Enter your passcode"},
        {"Turn Off passcode", "Enter your passcode"},
    };
    // An out-of-range mode, such as 5, falls back to the enter appearance.
    const Appearance& appearance = kAppearances[mode_ >= 0 && mode_ <= 2 ? mode_ : kModeEnter];
    setTitle(localizedString(appearance.title));
    messageLabel_->setText(localizedString(appearance.message));

    // The lock offers no Cancel. In the other modes Cancel only tells the delegate, which must
    // remove the screen itself.
    if (mode_ == kModeEnter) {
        navigationItem()->setRightBarButtonItem(nullptr);
    } else {
        std::weak_ptr<PassCodeViewController> weak =
            std::static_pointer_cast<PassCodeViewController>(shared_from_this());
        navigationItem()->setRightBarButtonItem(
            ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Cancel, [weak](auto&) {
                auto screen = weak.lock();
                if (screen && screen->delegate_)
                    screen->delegate_->passCodeViewControllerCancelled(*screen);
            }));
    }
    // The recovery table is shown only while setting a passcode, and it is reloaded so its row
    // shows the stored address.
    recoveryEmailTableView_->setHidden(mode_ != kModeSet);
    recoveryEmailTableView_->setBackgroundColor(view()->backgroundColor());
    if (mode_ == kModeSet) recoveryEmailTableView_->reloadData();
    // The forgot button appears only on the lock, and only when a recovery address is stored.
    forgotPasswordButton_->setHidden(mode_ != kModeEnter || recoveryAddress().empty());
    if (auto* navigation = navigationController()) navigation->navigationBar()->setOpaque(true);

    isShowing_ = true;
    // Outside the lock the flag starts true, so keyboardMayGo lets the keyboard go freely. On the
    // lock it stays false until the correct code is typed.
    passWordWasCorrectFlag_ = mode_ != kModeEnter;
    inputTextField_->setText("");
    clearEntries();
    warningLabel_->setHidden(true);
    inputTextField_->becomeFirstResponder();
}

void PassCodeViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (UtilitiesManager::sharedInstance().is_iPad()) inputTextField_->becomeFirstResponder();
}

void PassCodeViewController::viewWillDisappear(bool animated) {
    isShowing_ = false;
    ViewController::viewWillDisappear(animated);
}

// iPad allows every orientation; other devices allow only the two portrait ones.
ui::InterfaceOrientationMask PassCodeViewController::supportedInterfaceOrientations() const {
    return UtilitiesManager::sharedInstance().is_iPad()
               ? ui::kInterfaceOrientationMaskAll
               : ui::kInterfaceOrientationMaskPortrait |
                     ui::kInterfaceOrientationMaskPortraitUpsideDown;
}

// --- Typing ---

void PassCodeViewController::showFilledCells(std::size_t count) {
    // With count 2, cells 0 and 1 show the full image and cells 2 and 3 the empty one.
    for (std::size_t i = 0; i < passCodeCellImageViews_.size(); ++i)
        passCodeCellImageViews_[i]->setImage(i < count ? cellHasTextImage_ : cellHasNoTextImage_);
}

// Returns to the first entry with nothing typed.
void PassCodeViewController::clearEntries() {
    passCodeString1_.clear();
    passCodeString2_.clear();
    currentState_ = 0;
    showFilledCells(0);
}

bool PassCodeViewController::textFieldShouldChangeCharactersInRangeReplacementString(
    ui::TextField&, ui::TextRange, const std::string& replacement) {
    // The entry being typed: the first one, or the re-entry once reEnterAfterDelay has set
    // currentState_ to 1.
    std::string& entry = currentEntry();
    // An empty replacement is a deletion: it drops the last digit of the current entry, if there
    // is one, and lets the field change.
    if (replacement.empty()) {
        if (!entry.empty()) entry.pop_back();
        showFilledCells(entry.size());
        return true;
    }
    // Single digits only, and no fifth one while a complete entry waits for its follow-up.
    if (!isSingleDigit(replacement) || entry.size() >= kPasscodeLength) return false;
    entry += replacement;
    showFilledCells(entry.size());
    // Digits one to three are only shown; the fourth one decides below.
    if (entry.size() < kPasscodeLength) return true;

    switch (mode_) {
        case kModeEnter:
            // A correct code sets the flag that lets the keyboard go, then hands the code to the
            // delegate. A wrong one is cleared after the delay; on the lock that clearing shows
            // the "did not match" text.
            if (entry == passCodeForCompareString_) {
                passWordWasCorrectFlag_ = true;
                finish(entry);
            } else {
                afterDelay("tryAgainAfterDelay", &PassCodeViewController::tryAgainAfterDelay);
            }
            break;
        case kModeTurnOff:
            if (entry == passCodeForCompareString_)
                finish(entry);
            else
                afterDelay("wrongPasscodeAfterDelay",
                           &PassCodeViewController::wrongPasscodeAfterDelay);
            break;
        case kModeSet:
            // The first entry is complete. It stays at four digits during the 0.25 s delay, so
            // digits typed meanwhile are refused, and then the re-entry begins.
            if (currentState_ == 0) {
                afterDelay("reEnterAfterDelay", &PassCodeViewController::reEnterAfterDelay);
            } else if (passCodeString1_ == passCodeString2_) {
                finish(entry);
            } else {
                warningLabel_->setText(localizedString("Passcodes did not match. Try again"));
                warningLabel_->setHidden(false);
                clearEntries();
                inputTextField_->setText("");
                messageLabel_->setText(localizedString("Enter a passcode"));
                // Refusing the change keeps the fourth digit out of the field that was just
                // emptied.
                return false;  // the field stays empty
            }
            break;
        default:
            break;
    }
    return true;
}

void PassCodeViewController::finish(const std::string& code) {
    // The copy is what the delegate receives, so if the delegate's work clears the entries, the
    // string it was handed does not change.
    const std::string copy = code;
    if (delegate_) delegate_->passCodeViewControllerDissmissedWithPasscode(*this, copy);
}

// Runs `step` on the main run loop after kFollowUpDelay. The request is registered under `name`
// with this screen as target, which lets the destructor cancel it.
void PassCodeViewController::afterDelay(const char* name, void (PassCodeViewController::*step)()) {
    auto self = std::static_pointer_cast<PassCodeViewController>(shared_from_this());
    fnd::RunLoop::main().performAfterDelay(
        this, name, kFollowUpDelay, [this, step] { (this->*step)(); }, {}, self);
}

// Clears both entries, so the lock starts a fresh four-digit entry.
void PassCodeViewController::tryAgainAfterDelay() {
    warningLabel_->setText(localizedString("Passcodes did not match. Try again"));
    warningLabel_->setHidden(false);
    clearEntries();
    inputTextField_->setText("");
}

void PassCodeViewController::wrongPasscodeAfterDelay() {
    warningLabel_->setText(localizedString("Wrong Passcode. Try again"));
    warningLabel_->setHidden(false);
    clearEntries();
    inputTextField_->setText("");
}

void PassCodeViewController::reEnterAfterDelay() {
    // From now on currentEntry returns the second string; the first one is kept for the
    // comparison.
    currentState_ = 1;
    showFilledCells(0);
    messageLabel_->setText(localizedString("Re-enter your passcode"));
}

// --- The recovery address (mode 0) ---

std::optional<std::string> PassCodeViewController::tableViewTitleForHeaderInSection(ui::TableView&,
                                                                                    std::size_t) {
    return localizedString("Recovery Email Address:");
}

std::shared_ptr<ui::TableViewCell> PassCodeViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath&) {
    // Reuses a queued cell, or makes one when none is available.
    auto cell = table.dequeueReusableCellWithIdentifier(kRecoveryCellIdentifier);
    if (!cell)
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default,
                                                   kRecoveryCellIdentifier);
    const std::string address = recoveryAddress();
    // "Disabled" stands in when no address is stored.
    cell->textLabel()->setText(address.empty() ? localizedString("Disabled") : address);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

// Lowers the keyboard and pushes the recovery screen, filled in with the stored address. That
// screen reports back through the two delegate calls below.
void PassCodeViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                              const ui::IndexPath& indexPath) {
    table.deselectRowAtIndexPathAnimated(indexPath, true);
    inputTextField_->resignFirstResponder();
    auto recovery = std::make_shared<PasswordRecoveryViewController>();
    recovery->setDelegate(this);
    recovery->setEmail(recoveryAddress());
    recovery->view()->setBackgroundColor(view()->backgroundColor());
    if (auto* navigation = navigationController())
        navigation->pushViewControllerAnimated(recovery, true);
}

// Pops back to this screen and reloads the table, so the row shows the address just saved or
// cleared.
void PassCodeViewController::popToThisScreen() {
    if (auto* navigation = navigationController())
        navigation->popToViewControllerAnimated(this, true);
    recoveryEmailTableView_->reloadData();
}

void PassCodeViewController::passwordRecoveryViewControllerEmailInserted(
    PasswordRecoveryViewController&, const std::string& email) {
    // Goes through the settings store, which keeps this key in the credential store rather than in
    // the defaults.
    OPTNSettingsStore().setObjectForKey(email, kPassRecoverKey);
    popToThisScreen();
}

void PassCodeViewController::disableButtonTappedForPasswordRecoveryViewController(
    PasswordRecoveryViewController&) {
    // Replaces the stored address with an empty value.
    OPTNSettingsStore().setObjectForKey({}, kPassRecoverKey);
    popToThisScreen();
}

// --- The recovery request (mode 1) ---

void PassCodeViewController::forgotPasswordButtonTapped() {
    // The alert has this screen as delegate, a Cancel button and one Recover button, and names the
    // stored address in its message.
    auto alert = std::make_shared<ui::AlertView>(
        localizedString("Recover Password"),
        fnd::formatString(localizedString("This will send you current password to the following "
                                          "email address\n\"%@\""),
                          {recoveryAddress()}),
        this, localizedString("Cancel"),
        std::vector<std::string>{localizedString(kRecoverButtonTitle)});
    alert->show();
}

void PassCodeViewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, long index) {
    // Matching by title means this check and the alert's button must use the same localized
    // string. Cancel, or a negative index, does nothing.
    if (index < 0 || alert.buttonTitleAtIndex(index) != localizedString(kRecoverButtonTitle))
        return;
    // The button stays hidden and the spinner keeps running until the worker posts back.
    setSendingEmail(true);
    std::weak_ptr<PassCodeViewController> weak =
        std::static_pointer_cast<PassCodeViewController>(shared_from_this());
    // Built on the main thread. It carries the stored passcode and the recovery address, and it
    // may come back empty, a case recoverPassword handles.
    auto request = MakerWebService::request(
        MakerWebService::kRecoverPath,
        {{"action", "RecoverPassword"},
         {"app_name", kProductName},
         {"app_ver", UtilitiesManager::currentAppVersionString()},
         {"email", recoveryAddress()},
         {"password", SettingsManager::sharedManager().getPasscodeString()}});
    // The worker holds only a weak pointer, so the screen can go while the request is still
    // running.
    fnd::Thread::detach([weak, request] { recoverPassword(weak, request); }, "recoverPassword");
}

void PassCodeViewController::setSendingEmail(bool sending) {
    forgotPasswordButton_->setHidden(sending);
    sendingEmailLabel_->setHidden(!sending);
    if (sending)
        sendingEmailActivityIndicatorView_->startAnimating();
    else
        sendingEmailActivityIndicatorView_->stopAnimating();
}

// Sends the request synchronously on the worker, then runs two steps on the main thread. Capturing
// by reference works because postAndWait returns only after each step has run. The outcome alert
// shows even if the screen has gone; the button comes back only if the screen is still alive.
void PassCodeViewController::recoverPassword(std::weak_ptr<PassCodeViewController> screen,
                                             std::optional<fnd::URLRequest> request) {
    // Without a configured service there is no reply, as when the service does not answer.
    const auto reply = request ? MakerWebService::send(*request) : std::nullopt;
    auto& loop = fnd::RunLoop::main();
    loop.postAndWait([&reply] {
        if (reply)
            showAlert(localizedString("Info"),
                      MakerWebService::responseField(MakerWebService::response(*reply), "reason"));
        else
            showAlert(localizedString("Error"),
                      localizedString("An error occured while sending password recovery email."));
    });
    loop.postAndWait([&screen] {
        if (auto alive = screen.lock()) alive->setSendingEmail(false);
    });
}

}  // namespace corvanella
