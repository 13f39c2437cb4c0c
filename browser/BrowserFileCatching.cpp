// The browser screen's side of a file a page offers: the prompt for a caught file, the choices of
// the browser's sheets, the add-download dialog and its hand-off to the download engine, and
// saving the page shown.

#include "browser/BrowserViewController.h"
#include "browser/ShortenedText.h"
#include "core/filestore/FileItem.h"
#include "core/filestore/FileManager.h"
#include "core/util/UtilitiesManager.h"
#include "downloads/DownloadItem.h"
#include "downloads/DownloadsManager.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/TabBarController.h"
#include "platform/webkit/Base64.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// The limit and keep counts handed to shortenedText for a sheet's title.
constexpr std::size_t kSheetTitleLimit = 43;
constexpr std::size_t kSheetTitleKeep = 20;

// The image an address "data:image/...,<bytes>" carries; none for any other address.
std::shared_ptr<ui::Image> imageOfDataAddress(const std::string& address) {
    // The prefix check ignores case, so "DATA:IMAGE/png,..." also counts; everything after the
    // first comma is the payload.
    if (!fnd::lowercaseString(address).starts_with("data:image/")) return nullptr;
    const auto comma = address.find(',');
    if (comma == std::string::npos) return nullptr;
    const std::string header = fnd::lowercaseString(address.substr(0, comma));
    // Escapes are replaced before the base64 step; a payload whose escapes do not decode gives no
    // image.
    const auto payload = fnd::stringByReplacingPercentEscapes(address.substr(comma + 1));
    if (!payload) return nullptr;
    std::vector<std::uint8_t> bytes;
    // The ";base64" marker is looked for at the end of the lowercased header, as in
    // "data:image/png;base64"; without it the payload's own bytes are the image bytes.
    if (header.ends_with(";base64")) {
        auto decoded = platform::web::base64Decode(*payload);
        if (!decoded) return nullptr;
        bytes = std::move(*decoded);
    } else {
        bytes.assign(payload->begin(), payload->end());
    }
    return ui::Image::imageWithData(std::move(bytes));
}

// A file name handed to the download engine is one component that stays inside its folder, as
// the engine's own rule has it; a name taken from an address counts as the engine reads it,
// with its escapes replaced.
std::string downloadComponent(const std::string& name, bool fromAddress) {
    // A name from an address such as "my%20song.mp3" becomes "my song.mp3" before the check. If
    // unescaping fails, the raw name is checked. A name that safeFileName rejects becomes empty.
    const std::string plain =
        fromAddress ? fnd::stringByReplacingPercentEscapes(name).value_or(name) : name;
    return FileManager::safeFileName(plain).value_or("");
}

}  // namespace

// --- The prompt for a caught file ---

void BrowserViewController::dismissCurrentSheet() {
    if (!actionSheet_) return;
    // The member is cleared before the dismissal. Index -1 is what
    // actionSheetDidDismissWithButtonIndex reads as no choice. The delegate is cut afterwards so
    // later callbacks from the sheet never reach this screen.
    const auto sheet = std::move(actionSheet_);
    sheet->dismissWithClickedButtonIndexAnimated(-1, false);
    sheet->setDelegate(nullptr);
}

void BrowserViewController::browserWebViewNeedsActionWithMIMEType(
    BrowserWebView& page, const std::optional<std::string>&) {
    // A background page asks again when its tab comes to the front.
    if (&page != frontWebView_) return;
    dismissCurrentSheet();
    // Any sheet already up is replaced first. The title is the caught address, shortened, and the
    // choice is later found by the button's title, not its position.
    actionSheet_ = std::make_shared<ui::ActionSheet>(
        shortenedText(page.tempURLString(), kSheetTitleLimit, kSheetTitleKeep), this,
        ui::localizedString("Cancel"), std::nullopt,
        std::vector<std::string>{ui::localizedString("Open"), ui::localizedString("Copy"),
                                 ui::localizedString(kDownloadEntry),
                                 ui::localizedString(kDownloadAsEntry)});
    showActionSheet(actionSheet_);
}

void BrowserViewController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet,
                                                                 long buttonIndex) {
    // A sheet the program took away chose nothing.
    if (buttonIndex < 0) return;
    if (frontWebView_) frontWebView_->setCheckForDict(true);
    actionSheetActionForButtonTitleHtmlElementDict(sheet.buttonTitleAtIndex(buttonIndex),
                                                   fnd::Value());
}

void BrowserViewController::saveCurrentPage() {
    const std::string address = navigationBarItem_ ? navigationBarItem_->fullUrlString() : "";
    if (address.empty() || !frontWebView_) return;
    // A page that yields an archive is saved under the bar's address; without one, any download
    // under that address is stopped.
    const auto archive = frontWebView_->getWebArchiveData();
    if (archive && !archive->empty()) {
        DownloadsManager::sharedManager().saveWebPageWithData(address, *archive);
    } else {
        DownloadsManager::sharedManager().stopDownloading(address);
    }
}

// --- The add-download dialog ---

void BrowserViewController::presentAddDownloadDialog(BrowserWebView& page, bool withName) {
    std::string address = page.tempURLString();
    // A data image is never downloaded by address. Its image goes to the general pasteboard, and
    // the dialog gets the kDataEncodedImage marker, which addDViewControllerWithDownloadItem
    // recognizes in order to save the pasteboard image.
    if (address.find("data:image/") != std::string::npos) {
        if (const auto image = imageOfDataAddress(address))
            ui::Pasteboard::generalPasteboard().setImage(image);
        address = AddDViewController::kDataEncodedImage;
    }
    auto dialog = std::make_shared<AddDViewController>();
    dialog->setDelegate(std::static_pointer_cast<BrowserViewController>(shared_from_this()));
    dialog->setTempNameString(address);
    // With naming on, the name field starts empty.
    if (withName) dialog->setNameString("");
    dialog->setNamingEnabledFlag(withName);
    auto navigation = std::make_shared<ui::NavigationController>(dialog);
    navigation->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
    presentModally(navigation);
}

void BrowserViewController::presentModally(const std::shared_ptr<ui::ViewController>& controller) {
    // The presenter is the first of the root navigation controller, the tab bar controller and
    // this screen that exists. Anything it already presents is dismissed without animation, so the
    // new dialog can be shown.
    ui::ViewController* presenter = rootNavigationController().get();
    if (!presenter) presenter = tabBarController();
    if (!presenter) presenter = this;
    if (presenter->presentedViewController())
        presenter->dismissViewControllerAnimatedCompletion(false);
    presenter->presentViewControllerAnimatedCompletion(controller, true);
}

// Picks the same presenter as presentModally; on the phone nothing is dismissed here.
void BrowserViewController::dismissDialogOnTablet() {
    if (!isTablet()) return;
    ui::ViewController* presenter = rootNavigationController().get();
    if (!presenter) presenter = tabBarController();
    if (!presenter) presenter = this;
    presenter->dismissViewControllerAnimatedCompletion(true);
}

// A file caught while the dialog was open is let go: its load stops.
void BrowserViewController::forgetPendingFile(bool stopWithBar) {
    // Does nothing when no file address is pending; otherwise it clears the pending image and file
    // addresses before stopping the load.
    if (!frontWebView_ || frontWebView_->tempURLString().empty()) return;
    frontWebView_->setImageUrlString(std::nullopt);
    frontWebView_->setTempURLString(std::nullopt);
    frontWebView_->setCheckForDict(true);
    if (isTablet()) {
        frontWebView_->stopLoading();
    } else {
        frontWebView_->stopLoadingFromBrowser(stopWithBar);
    }
}

void BrowserViewController::addDViewControllerWithDownloadItem(
    AddDViewController& dialog, const std::shared_ptr<DownloadItem>& item) {
    // The name counts as typed only when naming was on and the field is not empty, and then the
    // engine may not replace it.
    const bool typedName = dialog.namingEnabledFlag() && !dialog.nameString().empty();
    item->setCanNotOverRideFileNameFlag(typedName);
    FileItem& file = *item->fileItem();
    // A typed name is taken as given, while the file item's own name came from an address and is
    // unescaped first; both pass through downloadComponent.
    file.setName(typedName ? downloadComponent(dialog.nameString(), false)
                           : downloadComponent(file.name(), true));
    if (item->urlString() == AddDViewController::kDataEncodedImage) {
        DownloadsManager::sharedManager().saveImageWithDownloadItem(
            ui::Pasteboard::generalPasteboard().image(), item);
    } else {
        // Any other address is fixed and re-escaped before the download starts; one that cannot be
        // fixed becomes empty.
        item->setUrlString(
            UtilitiesManager::fixAndEscapeURLByReplacingRFC3875PercentEscapes(item->urlString())
                .value_or(""));
        startDownloadUnlessMovieRuns(item);
    }
    // false here, against true on the cancel path, is what reaches stopLoadingFromBrowser on the
    // phone.
    forgetPendingFile(false);
    dismissDialogOnTablet();
}

void BrowserViewController::addDViewControllerCancelled(AddDViewController&) {
    forgetPendingFile(true);
    dismissDialogOnTablet();
}

}  // namespace corvanella
