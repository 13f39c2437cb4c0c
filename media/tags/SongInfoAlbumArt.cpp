// The song info screen's album art: the art button's menu, the photo-library picker and the
// photo browser over the Documents folder's images, and how a new picture becomes square art.

#include <algorithm>

#include "core/filestore/FileManager.h"
#include "core/settings/SettingsManager.h"
#include "core/util/ControllerAdditions.h"
#include "core/util/UtilitiesManager.h"
#include "media/tags/SongInfoViewController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Strings.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageContext.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/PictureFile.h"
#include "platform/uikit/PopoverController.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/Window.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;
namespace services = platform::services;

namespace {

// Side of the square every new picture is fitted into, so all art comes out this size.
constexpr double kArtSide = 600;
// On a tablet the menu is anchored to the art button's frame moved down by this many points.
constexpr double kTabletMenuDrop = 30;

// A one-button alert titled "Error" with no delegate, so dismissing it has no further effect.
void showErrorAlert(const std::string& message) {
    std::make_shared<ui::AlertView>(ui::localizedString("Error"), message, nullptr,
                                    ui::localizedString("Ok"))
        ->show();
}

// The picture as album art: scaled to fit inside the art's square (up as well as down, so that
// all art comes out the same size) and centred on it in black. None when it cannot be decoded.
std::shared_ptr<ui::Image> squareArt(const ui::Image& image) {
    const auto size = image.size();
    // A zero or negative size means the picture was not decoded, and it also avoids dividing by
    // zero. Example: 1200×800 gives scale min(0.5, 0.75) = 0.5, so 600×400 centred on black;
    // 300×300 gives scale 2, so 600×600.
    if (size.width <= 0 || size.height <= 0) return nullptr;
    const double scale = std::min(kArtSide / size.width, kArtSide / size.height);
    // A picture already exactly the art's size is copied instead of redrawn.
    const auto fitted = scale != 1 ? ui::imageByDrawingImageInContextOfSize(
                                         image, {size.width * scale, size.height * scale})
                                   : std::make_shared<ui::Image>(image);
    return fitted ? ui::imageByCenteringImageOnBlackSquare(*fitted) : nullptr;
}

// Runs a menu step; a failure leaves the screen as it was and says so.
template <typename Step>
void guarded(Step step) {
    // Only exceptions derived from std::exception are caught; the message goes to the log and into
    // the alert after the localized heading.
    try {
        step();
    } catch (const std::exception& failure) {
        SettingsManager::logErrorMessageException("", "", failure.what());
        showErrorAlert(fnd::formatString(
            "%@\n%@", {ui::localizedString("An error occurred"), failure.what()}));
    }
}

}  // namespace

// Ends any field being typed in first, then replaces an open menu with a fresh one.
void SongInfoViewController::albumArtEditButtonTapped() {
    endEditingOfEditedView();
    if (actionSheet_) {
        // Index -1 marks a dismissal without a button; actionSheetDidDismissWithButtonIndex
        // ignores it.
        actionSheet_->dismissWithClickedButtonIndexAnimated(-1, false);
        actionSheet_.reset();
    }
    // Buttons in order: Camera Roll, Files, then Copy when real art is shown, Paste when the
    // pasteboard holds an image, Save to Camera Roll when there is art; Delete is the destructive
    // button only when there is art.
    const bool art = !showsDefaultArt();
    std::vector<std::string> others{ui::localizedString("Change from Camera Roll"),
                                    ui::localizedString("Change from Files")};
    if (art) others.push_back(ui::localizedString("Copy"));
    if (ui::Pasteboard::generalPasteboard().image()) others.push_back(ui::localizedString("Paste"));
    if (art) others.push_back(ui::localizedString("Save to Camera Roll"));
    actionSheet_ = std::make_shared<ui::ActionSheet>(
        ui::localizedString("Album Art"), this, ui::localizedString("Cancel"),
        art ? std::optional(ui::localizedString("Delete")) : std::nullopt, std::move(others));
    // A tablet shows the menu from a rect in this view; elsewhere showActionSheet picks a host,
    // guarded so a failure becomes an alert.
    if (UtilitiesManager::sharedInstance().is_iPad()) {
        auto from = editAlbumArtButton_->frame();
        from.origin.y += kTabletMenuDrop;
        actionSheet_->showFromRectInViewAnimated(from, view(), true);
    } else {
        guarded([&] { showActionSheet(actionSheet_); });
    }
}

void SongInfoViewController::showActionSheet(const std::shared_ptr<ui::ActionSheet>& sheet) {
    sheet->setActionSheetStyle(ui::ActionSheetStyle::BlackTranslucent);
    // Hosts are tried in order: the tab bar, then the key window, then the root navigation
    // controller's view; with none, the alert stands in for the menu.
    if (const auto tabs = tabBarController_.lock(); tabs && tabs->tabBar())
        sheet->showFromTabBar(tabs->tabBar());
    else if (const auto window = ui::Application::sharedApplication().keyWindow())
        sheet->showInView(window);
    else if (const auto root = rootNavigationController_.lock())
        sheet->showInView(root->view());
    else
        showErrorAlert(ui::localizedString("An error occurred"));
}

void SongInfoViewController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet,
                                                                  long buttonIndex) {
    // Negative indices come from dismissals such as the one in albumArtEditButtonTapped.
    if (buttonIndex < 0) return;
    const std::string title = sheet.buttonTitleAtIndex(buttonIndex);
    // Buttons are matched by localized title rather than by index because the list changes with
    // the art and the pasteboard; Cancel matches no branch, so it does nothing.
    const auto is = [&](const char* english) { return title == ui::localizedString(english); };
    guarded([&] {
        if (is("Save to Camera Roll")) {
            services::PhotoLibrary::saveImage(
                albumArtImageView_->image(), [](const std::optional<fnd::Error>& error) {
                    // The save's outcome is only logged, never shown.
                    fnd::logLine(error ? "Photo Adding Failed" : "Photo Added Successsfully");
                });
        } else if (is("Change from Camera Roll")) {
            showCameraRollPhotosViewController();
        } else if (is("Change from Files")) {
            showFilesPhotosViewController();
        } else if (is("Copy")) {
            ui::Pasteboard::generalPasteboard().setImage(albumArtImageView_->image());
        } else if (is("Paste")) {
            // The pasteboard is read again, because it may have changed while the menu was open.
            if (const auto image = ui::Pasteboard::generalPasteboard().image())
                setNewAlbumArtWork(image);
        } else if (is("Delete")) {
            // The shown image is kept as the temporary art so Done or leaving the screen can
            // restore it; showing the default art makes the save pass no art.
            albumArtWasChanged_ = true;
            setTempArtworkImage(albumArtImageView_->image());
            albumArtImageView_->setImage(defualtAlbumArtImage_);
        }
    });
}

void SongInfoViewController::setNewAlbumArtWork(const std::shared_ptr<ui::Image>& image) {
    // A null image is ignored; otherwise the picture still goes through the worker to be made
    // square.
    if (image) takeNewArt([image]() -> ui::PictureRead { return image; });
}

// The picture is read and made square on a worker, a large one taking its time; the art changes
// when it comes, unless the edit ended meanwhile, and until then the edit cannot be saved without
// it. A file too large to be a picture is refused with the message why.
void SongInfoViewController::takeNewArt(std::function<ui::PictureRead()> read) {
    // On the worker, a refusal passes through unchanged, and an image that squareArt cannot fit
    // becomes Unreadable.
    artLoad_.start(
        [read = std::move(read)]() -> ui::PictureRead {
            const auto picture = read();
            const auto* image = std::get_if<std::shared_ptr<ui::Image>>(&picture);
            if (!image) return picture;
            auto square = squareArt(**image);
            if (!square) return ui::PictureRefusal::Unreadable;
            return square;
        },
        [this, edit = artEdits_](const ui::PictureRead& art) {
            showModeOfBarButtons();
            if (edit != artEdits_) return;
            if (const auto* square = std::get_if<std::shared_ptr<ui::Image>>(&art)) {
                albumArtWasChanged_ = true;
                setTempArtworkImage(albumArtImageView_->image());
                albumArtImageView_->setImage(*square);
            } else if (std::get<ui::PictureRefusal>(art) == ui::PictureRefusal::TooLarge) {
                showErrorAlert(ui::pictureRefusalMessage(ui::PictureRefusal::TooLarge));
            }
        },
        "SongInfoArt");
    // Refreshes the buttons right after the start, so Save is disabled while takingNewArt() holds.
    showModeOfBarButtons();
}

ui::ViewController& SongInfoViewController::modalPresenter() {
    // Falls back to this screen when the weakly held presenter is gone.
    if (const auto presenter = modalPresenter_.lock()) return *presenter;
    return *this;
}

void SongInfoViewController::presentPicker(std::shared_ptr<ui::ViewController> picker) {
    // An earlier popover is closed at once, so only one picker shows at a time.
    if (imagePickerPopoverController_) {
        imagePickerPopoverController_->dismissPopoverAnimated(false);
        imagePickerPopoverController_.reset();
    }
    // presentedPicker_ keeps a shared reference to the picker while it is up.
    presentedPicker_ = picker;
    if (UtilitiesManager::sharedInstance().is_iPad()) {
        imagePickerPopoverController_ = std::make_shared<ui::PopoverController>(std::move(picker));
        imagePickerPopoverController_->presentPopoverFromRectInViewPermittedArrowDirectionsAnimated(
            editAlbumArtButton_->frame(), view(), ui::kPopoverArrowDirectionUp, true);
    } else {
        _presentModalViewControllerAnimated(modalPresenter(), std::move(picker), true);
    }
    // Set so the disappearance caused by the picker does not run applicationWillEnterBackground,
    // which would end the edit and save it.
    skipViewDidDissappear_ = true;
}

void SongInfoViewController::closePicker() {
    if (UtilitiesManager::sharedInstance().is_iPad()) {
        // The popover is dismissed but kept until the next presentPicker resets it.
        if (imagePickerPopoverController_)
            imagePickerPopoverController_->dismissPopoverAnimated(true);
    } else {
        _dismissModalViewControllerAnimated(modalPresenter(), true);
    }
}

void SongInfoViewController::showCameraRollPhotosViewController() {
    presentPicker(std::make_shared<services::ImagePickerController>(this));
}

void SongInfoViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    services::ImagePickerController&, const services::PickedMedia& media) {
    // The cropped image is preferred; with neither image, setNewAlbumArtWork ignores the null.
    setNewAlbumArtWork(media.editedImage ? media.editedImage : media.originalImage);
    // Cleared before closing, so a later real disappearance runs the usual cleanup.
    skipViewDidDissappear_ = false;
    closePicker();
}

void SongInfoViewController::imagePickerControllerDidCancel(services::ImagePickerController&) {
    skipViewDidDissappear_ = false;
    closePicker();
}

void SongInfoViewController::showFilesPhotosViewController() {
    // Rebuilt on each opening: every photo item of the Documents folder, as its full path plus the
    // relative path.
    photosArray_.clear();
    const std::string documents = FileManager::getDocumentsFolderPath();
    for (const auto& relative : FileManager::getPhotoItemsForPath(std::string()))
        photosArray_.push_back({fnd::formatString("%@/%@", {documents, relative}), relative});
    const auto browser = std::make_shared<ui::PhotoBrowser>(this);
    browser->settings() = {.displayActionButton = true,
                           .displayNavArrows = true,
                           .displaySelectionButtons = false,
                           .zoomPhotosToFill = true,
                           .alwaysShowControls = false,
                           .enableGrid = true,
                           .startOnGrid = true,
                           .wantsFullScreenLayout = true};
    const auto navigation = std::make_shared<ui::NavigationController>(browser);
    // On a tablet the browser's right bar button is removed.
    if (UtilitiesManager::sharedInstance().is_iPad())
        browser->navigationItem()->setRightBarButtonItem(nullptr);
    presentPicker(navigation);
}

std::size_t SongInfoViewController::numberOfPhotosInPhotoBrowser(ui::PhotoBrowser&) {
    return photosArray_.size();
}

std::optional<ui::BrowserPhoto> SongInfoViewController::photoBrowserPhotoAtIndex(
    ui::PhotoBrowser&, std::size_t index) {
    // An index past the list gives no photo rather than failing.
    if (index >= photosArray_.size()) return std::nullopt;
    return photosArray_[index];
}

bool SongInfoViewController::photoBrowserShouldSelectThumbAtIndex(ui::PhotoBrowser&,
                                                                  std::size_t index) {
    if (index < photosArray_.size())
        takeNewArt([path = photosArray_[index].filePath] { return ui::readPictureFile(path); });
    skipViewDidDissappear_ = false;
    closePicker();
    // False, so the browser never marks the thumbnail as selected; picking only takes the art and
    // closes.
    return false;
}

}  // namespace corvanella
