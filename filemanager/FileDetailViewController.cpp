/*
 * Shows one file's details as a grouped table: section 0 holds the name, section 1 the action rows
 * of the file's type group, and section 2 stays empty. reloadData fills fileDetailOptionsArray_
 * and measures the name label; row heights and cell frames read that size, and a rotation measures
 * again, after a short delay on a tablet. A tapped row is matched by its localized title and runs
 * its action: mail, playlist picker, TV-Out screen, open-in menu, photo library or cloud upload.
 * Mail and the share sheet read the file's bytes, up to kMaximumAttachmentBytes, before showing
 * anything.
 */
#include "filemanager/FileDetailViewController.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/hooks/Hook.h"
#include "core/hooks/SharingKit.h"
#include "core/settings/RemoteOptions.h"
#include "core/settings/SettingsManager.h"
#include "core/util/ControllerAdditions.h"
#include "core/util/UtilitiesManager.h"
#include "core/views/TableScreen.h"
#include "filemanager/FileAlerts.h"
#include "filemanager/FileTypeGroups.h"
#include "filemanager/FileUtilsManager.h"
#include "filemanager/viewers/TVOutViewController.h"
#include "media/audio/AudioPlayerViewController.h"
#include "media/playlists/PlayListItem.h"
#include "media/playlists/PlaylistFile.h"
#include "platform/foundation/FileHandle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/services/SharingActivityIndicator.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TextMetrics.h"
#include "platform/uikit/Window.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;
namespace services = platform::services;

namespace {

// These are row titles before localization. tableViewDidSelectRowAtIndexPath localizes the same
// keys again to tell which row was tapped, so each title must stay distinct from the others once
// localized.
constexpr const char* kEmail = "Email";
constexpr const char* kAddToPhotos = "Add to Photos";
constexpr const char* kAddVideoToPhotos = "Add Video to Photos";
constexpr const char* kAddToPlaylist = "Add to Playlist";
constexpr const char* kOpenWithTVOut = "Open with TV-Out";
constexpr const char* kUploadToCloud = "Upload to Cloud";
constexpr const char* kOpenIn = "Open with / AirDrop";
// Added to the measured name height to give the name row's height.
constexpr double kNameRowPadding = 24;
constexpr double kActionRowHeight = 44;
// The tablet's remeasure waits this long; the destructor cancels it if it is still pending.
constexpr double kTabletMeasureDelay = 0.1;
const ui::Font kNameFont = ui::Font::boldSystemFontOfSize(16);
const ui::Color kActionColor =
    ui::Color::colorWithRedGreenBlueAlpha(50 / 255.0, 79 / 255.0, 133 / 255.0, 1);

// The action rows of a file's type group, the full list or the short one.
std::vector<std::string> actionRows(std::int32_t type, bool shortList) {
    // The groups are tested as image, audio, video, then anything else. For example, a video gets
    // six rows in the full list but only Add to Playlist and Open with TV-Out in the short one.
    std::vector<std::string> rows;
    if (isImageType(type))
        rows = shortList ? std::vector<std::string>{kAddToPhotos, kOpenIn}
                         : std::vector<std::string>{kEmail, kAddToPhotos, kOpenIn, kUploadToCloud};
    else if (isAudioType(type))
        rows = shortList
                   ? std::vector<std::string>{kAddToPlaylist}
                   : std::vector<std::string>{kEmail, kAddToPlaylist, kOpenIn, kUploadToCloud};
    else if (isVideoType(type))
        rows = shortList ? std::vector<std::string>{kAddToPlaylist, kOpenWithTVOut}
                         : std::vector<std::string>{kEmail,         kAddToPlaylist,
                                                    kOpenWithTVOut, kAddVideoToPhotos,
                                                    kOpenIn,        kUploadToCloud};
    else
        rows = shortList ? std::vector<std::string>{kOpenIn}
                         : std::vector<std::string>{kEmail, kOpenIn, kUploadToCloud};
    // Localized here, so the table shows and compares the same strings.
    for (auto& row : rows) row = ui::localizedString(row);
    return rows;
}

// Used both by the Email row's listed-size check and by emailFileItem's read.
void showTooLargeToMail() {
    showFileAlert("Cannot Email File", "The maximum size of a file attachment is 15 MB.");
}

// A file's bytes to hand on, as the file is when they are read: it may have grown since the
// listing gave its size (a WebDAV upload over it).
struct Attachment {
    // Left empty whenever tooLarge is set.
    std::vector<std::uint8_t> bytes;
    bool tooLarge = false;  // it holds the limit or more: nothing read past it
};

// None, with the reason in `error`, when the file cannot be read.
std::optional<Attachment> readAttachment(const std::string& path, fnd::Error& error) {
    // A file of exactly the limit already counts as too large.
    constexpr auto kLimit =
        static_cast<std::size_t>(FileDetailViewController::kMaximumAttachmentBytes);
    const auto handle = fnd::FileHandle::fileHandleForReadingAtPath(path, &error);
    if (!handle) return std::nullopt;
    Attachment read;
    // fstat on the open handle tells the size of the file as opened, so a file at the limit is
    // refused without a read. When fstat fails, the size is found by reading.
    struct stat info {};
    if (::fstat(handle->fileDescriptor(), &info) == 0 &&
        static_cast<std::uint64_t>(info.st_size) >= kLimit) {
        read.tooLarge = true;
        return read;
    }
    // Reads pieces of at most 1 MiB, never asking past the limit; an empty piece is the end of the
    // file. With the limit less 100 bytes read, the next piece asks at most 100 bytes.
    for (;;) {
        auto piece = handle->readDataOfLength(
            std::min<std::size_t>(1 << 20, kLimit - read.bytes.size()), &error);
        // Any nonzero code after a read gives up and drops what was read.
        if (error.code != 0) return std::nullopt;
        if (piece.empty()) return read;
        read.bytes.insert(read.bytes.end(), piece.begin(), piece.end());
        // Grown while being read.
        if (read.bytes.size() >= kLimit) {
            // Dropped so that a too-large answer carries no bytes, just as in the fstat case.
            read.bytes = {};
            read.tooLarge = true;
            return read;
        }
    }
}

}  // namespace

std::shared_ptr<FileDetailsTablelViewCell> FileDetailsTablelViewCell::make() {
    // The constructor only sets the label up; make puts it into the content view once the cell
    // exists.
    auto cell = std::make_shared<FileDetailsTablelViewCell>(PrivateTag{});
    cell->contentView()->addSubview(cell->nameLabel_);
    return cell;
}

FileDetailsTablelViewCell::FileDetailsTablelViewCell(PrivateTag)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kIdentifier),
      nameLabel_(std::make_shared<ui::Label>(ui::Rect{{20, 12}, {280, 20}})) {
    // This one label serves both sections: tableViewCellForRowAtIndexPath sets its frame, colour
    // and alignment for each row.
    nameLabel_->setFont(kNameFont);
    nameLabel_->setLineBreakMode(ui::LineBreakMode::TruncateTail);
    // Zero lines lets a long name wrap over the height that calculateNewLabelSize measured.
    nameLabel_->setNumberOfLines(0);
}

FileDetailViewController::FileDetailViewController() : ui::ViewController(kNibName) {}

// Cancels the delayed tablet measure, whose block captures this. It then detaches itself from the
// table, the document controller and the picker, so none of them calls back into it.
FileDetailViewController::~FileDetailViewController() {
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
    if (mainTableView_) {
        mainTableView_->setDataSource(nullptr);
        mainTableView_->setDelegate(nullptr);
    }
    if (documentInteractionController_) documentInteractionController_->setDelegate(nullptr);
    if (playListPickerViewController_) playListPickerViewController_->setDelegate(nullptr);
}

bool FileDetailViewController::isTablet() const {
    return UtilitiesManager::sharedInstance().is_iPad();
}

void FileDetailViewController::loadView() {
    // The controller is both data source and delegate of its table.
    mainTableView_ = loadTableScreenView(*this, this, this, ui::TableViewStyle::Grouped);
}

void FileDetailViewController::viewDidLoad() {
    setHidesBottomBarWhenPushed(true);
    setTitle(
        fnd::formatString("%@ %@", {ui::localizedString("File"), ui::localizedString("Info")}));
    // Emptied so the table shows no rows until reloadData fills the sections.
    fileDetailOptionsArray_.clear();
}

void FileDetailViewController::viewDidAppear(bool) {
    // Clears any navigation delegate; openWithTVOut makes the TV-Out screen the delegate, and this
    // runs when the screen shows again.
    if (ui::NavigationController* navigation = navigationController())
        navigation->setDelegate(nullptr);
}

void FileDetailViewController::viewWillDisappear(bool) {
    // Hides the sharing indicator that the open-in callbacks may have shown.
    services::SharingActivityIndicator::hide();
}

void FileDetailViewController::willRotateToInterfaceOrientationDuration(
    ui::InterfaceOrientation orientation, double) {
    setCurrentOrientation(orientation);
}

void FileDetailViewController::setCurrentOrientation(ui::InterfaceOrientation orientation) {
    currentOrientation_ = orientation;
    // Skipped before the view loads: mainTableView_ exists only after loadView.
    const auto measure = [this] {
        if (!isViewLoaded()) return;
        calculateNewLabelSize();
        mainTableView_->reloadData();
    };
    // A tablet measures after kTabletMeasureDelay; a phone measures at once.
    if (isTablet())
        fnd::RunLoop::main().performAfterDelay(this, "calculateNewLabelSize", kTabletMeasureDelay,
                                               measure);
    else
        measure();
}

void FileDetailViewController::reloadData() {
    // Three sections: name, action rows, and an empty third. With no item, all three stay empty.
    fileDetailOptionsArray_.assign(3, {});
    if (!item_) return;
    fileDetailOptionsArray_[0].push_back(nameOf(*item_));
    const auto file = fileOf(*item_);
    // When fileOf finds no file behind the item, only the name shows and the share button is
    // removed.
    if (file)
        fileDetailOptionsArray_[1] = actionRows(
            file->type(), SettingsManager::logevent(RemoteOptions::kShortFileActionList));
    // The share button is made once and reused by later reloads.
    if (file && !shareBarButton_)
        shareBarButton_ = ui::BarButtonItem::withSystemItem(
            ui::BarButtonSystemItem::Action, [this](ui::BarButtonItem&) { shareFileItem(); });
    navigationItem()->setRightBarButtonItem(file ? shareBarButton_ : nullptr);
    // Measured before the reload, so heights and frames read the new size.
    calculateNewLabelSize();
    if (mainTableView_) mainTableView_->reloadData();
}

void FileDetailViewController::calculateNewLabelSize() {
    // There is nothing to measure before reloadData has filled the sections.
    if (fileDetailOptionsArray_.empty()) return;
    const double viewWidth = view()->frame().width();
    // A tablet measures against the view's width less 20 and lays the label out at the width less
    // 40. For example, a 768-point view measures at 748 and lays out at 728.
    if (isTablet()) {
        const std::string name = item_ ? nameOf(*item_) : std::string();
        fileNameLabelSize_ =
            ui::sizeOfTextConstrainedToSize(name, kNameFont, {viewWidth - 20, 9999});
        fileNameLabelSize_.width = viewWidth - 40;
        return;
    }
    // On a phone, landscape measures the name at 460 points and lays it out at 440; portrait uses
    // 280 for both.
    const bool landscape = ui::isLandscape(currentOrientation_);
    const std::string& text =
        fileDetailOptionsArray_[0].empty() ? std::string() : fileDetailOptionsArray_[0].front();
    fileNameLabelSize_ =
        ui::sizeOfTextConstrainedToSize(text, kNameFont, {landscape ? 460.0 : 280.0, 9999});
    fileNameLabelSize_.width = landscape ? 440 : 280;
}

// ---- Table -----------------------------------------------------------------------------------

std::size_t FileDetailViewController::tableViewNumberOfRowsInSection(ui::TableView&,
                                                                     std::size_t section) {
    // Sections past the array, which is all of them before reloadData, have no rows.
    return section < fileDetailOptionsArray_.size() ? fileDetailOptionsArray_[section].size() : 0;
}

std::optional<double> FileDetailViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    // The name row is its measured height plus 24 points, which puts 12 above and 12 below a label
    // at y 12. For example, a name 40 high makes a 64-point row.
    return indexPath.section == 0 ? fileNameLabelSize_.height + kNameRowPadding : kActionRowHeight;
}

std::shared_ptr<ui::TableViewCell> FileDetailViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    // Cells are reused by identifier, so every property that differs between sections is set again
    // below.
    auto cell = std::dynamic_pointer_cast<FileDetailsTablelViewCell>(
        table.dequeueReusableCellWithIdentifier(FileDetailsTablelViewCell::kIdentifier));
    if (!cell) cell = FileDetailsTablelViewCell::make();
    const auto& label = cell->nameLabel();
    const std::size_t rows = tableViewNumberOfRowsInSection(table, indexPath.section);
    label->setText(indexPath.row < rows ? fileDetailOptionsArray_[indexPath.section][indexPath.row]
                                        : std::string());
    ui::Rect frame = label->frame();
    // Every row takes the measured width, so action titles centre across the same width as the
    // name.
    frame.size.width = fileNameLabelSize_.width;
    if (indexPath.section == 0) {
        frame.size.height = fileNameLabelSize_.height;
        label->setTextColor(ui::Color::blackColor());
        label->setTextAlignment(ui::TextAlignment::Left);
        // The name row takes no touches, and tableViewWillSelectRowAtIndexPath refuses section 0
        // as well.
        cell->setUserInteractionEnabled(false);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    } else {
        frame.size.height = 20;
        label->setTextColor(kActionColor);
        label->setTextAlignment(ui::TextAlignment::Center);
        cell->setUserInteractionEnabled(true);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
    }
    label->setFrame(frame);
    return cell;
}

std::optional<ui::IndexPath> FileDetailViewController::tableViewWillSelectRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.section == 0) return std::nullopt;
    return indexPath;
}

void FileDetailViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                const ui::IndexPath& indexPath) {
    // A tap acts only with a file and a row in range; the row is deselected either way.
    const auto file = item_ ? fileOf(*item_) : nullptr;
    const std::size_t rows = tableViewNumberOfRowsInSection(table, indexPath.section);
    if (file && indexPath.row < rows) {
        const std::string& title = fileDetailOptionsArray_[indexPath.section][indexPath.row];
        // Matched by localized title, so the order of the rows in actionRows does not matter.
        if (title == ui::localizedString(kEmail)) {
            // The listed size is checked first; emailFileItem checks again while reading, since
            // the file may have grown.
            if (file->size() >= kMaximumAttachmentBytes)
                showTooLargeToMail();
            else
                emailFileItem();
        } else if (title == ui::localizedString(kAddToPlaylist)) {
            showPlaylistPicker(file->type());
        } else if (title == ui::localizedString(kOpenWithTVOut)) {
            openWithTVOut(file);
        } else if (title == ui::localizedString(kOpenIn)) {
            openIn(*file);
        } else if (title == ui::localizedString(kAddToPhotos)) {
            addToPhotos(*file);
        } else if (title == ui::localizedString(kAddVideoToPhotos)) {
            addVideoToPhotos(*file);
        } else if (title == ui::localizedString(kUploadToCloud)) {
            // Stays selected: the upload takes the selected records of its listing.
            file->setIsCellSelectedFlag(true);
            auto& jobs = FileUtilsManager::sharedInstance();
            // The upload works from the manager's items array, which here holds only this file.
            jobs.setItemsArray({FileRecord(file)});
            jobs.uploadToCloud();
        }
    }
    table.deselectRowAtIndexPathAnimated(indexPath, true);
}

// ---- Actions ---------------------------------------------------------------------------------

void FileDetailViewController::showPlaylistPicker(std::int32_t type) {
    auto picker = std::make_shared<PlayListPickerViewController>();
    auto navigation = std::make_shared<ui::NavigationController>(picker);
    // The picker's view is asked for first, so it exists before the mode and tab-bar flag are set.
    picker->view();
    picker->setDelegate(this);
    // Audio opens the picker on audio playlists, video on video playlists, and anything else on
    // both.
    picker->setMode(isAudioType(type)   ? PlayListPickerViewController::kAudioMode
                    : isVideoType(type) ? PlayListPickerViewController::kVideoMode
                                        : PlayListPickerViewController::kBothMode);
    picker->setIsTabBarVisible(false);
    if (isTablet()) navigation->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
    // Kept so the destructor can detach the picker's delegate.
    playListPickerViewController_ = picker;
    presentViewControllerAnimatedCompletion(navigation, true);
}

void FileDetailViewController::playListPickerViewControllerPlaylistSelected(
    PlayListPickerViewController& picker, const std::shared_ptr<PlayListItem>& playlist) {
    // Detached at once, so the picker sends nothing more to this screen.
    picker.setDelegate(nullptr);
    const auto file = item_ ? fileOf(*item_) : nullptr;
    if (file && playlist) {
        // The file is appended to the playlist's own file. For an audio playlist, the running
        // audio player, if any, is also given the new song.
        const auto playlistFile = PlaylistFile::fileItemForPlaylist(*playlist);
        PlaylistFile::appendEntries(*playlistFile, {file});
        if (playlist->type() == PlayListItem::kAudio)
            if (const auto& player = FileUtilsManager::sharedInstance().audioPlayerViewController())
                player->reloadPlayListWithNewSongs(playlist->getFilePath(), {file});
    }
    dismissViewControllerAnimatedCompletion(true);
    playListPickerViewController_.reset();
}

void FileDetailViewController::emailFileItem() {
    // The composer is set up before the file is read. A failed or too-large read returns before
    // presenting it, so the composer is dropped unshown.
    auto composer = std::make_shared<services::MailComposeViewController>();
    composer->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
    composer->setMailComposeDelegate(this);
    composer->setSubject({});
    composer->setMessageBodyIsHTML({}, false);
    // Without a file, the composer is presented with no attachment.
    if (const auto file = item_ ? fileOf(*item_) : nullptr) {
        fnd::Error error;
        auto read = readAttachment(file->getRealFilePath(), error);
        // A mail without the file it was meant to carry is no mail to send.
        if (!read) return showFileErrorAlert(error.localizedDescription);
        // Both the listed size and the read may refuse the file; the read also catches growth.
        if (read->tooLarge) return showTooLargeToMail();
        composer->addAttachmentDataMimeTypeFileName(
            std::move(read->bytes), FileManager::getMIMETypeForFileItem(*file), file->name());
    }
    presentViewControllerAnimatedCompletion(composer, true);
}

void FileDetailViewController::shareFileItem() {
    const auto file = item_ ? fileOf(*item_) : nullptr;
    // Nothing happens without a file or without an installed SharingKit hook.
    auto* sharing = Hook<SharingKit>::installed();
    if (!file || !sharing) return;
    // The sheet carries the file's bytes; a sender takes no more than a mail attachment.
    const auto tooLarge = [] {
        showFileAlert("Cannot Share File", "The maximum size of a file to share is 15 MB.");
    };
    // The listed size is checked before any read, so a file already too large is refused without
    // touching the disk.
    if (file->size() >= kMaximumAttachmentBytes) return tooLarge();
    fnd::Error error;
    auto read = readAttachment(file->getRealFilePath(), error);
    if (!read) return showFileErrorAlert(error.localizedDescription);
    if (read->tooLarge) return tooLarge();
    sharing->showFileShareSheet({std::move(read->bytes), file->name(),
                                 FileManager::getMIMETypeForFileItem(*file), file->name()},
                                *this);
}

void FileDetailViewController::mailComposeControllerDidFinishWithResultError(
    services::MailComposeViewController&, services::MailComposeResult,
    const std::optional<fnd::Error>&) {
    // Every result, whether sent, saved, cancelled or failed, just dismisses the composer.
    becomeFirstResponder();
    dismissViewControllerAnimatedCompletion(true);
}

void FileDetailViewController::openWithTVOut(const std::shared_ptr<FileItem>& file) {
    // TV-Out needs a second screen; with only the device's own screen, an alert says so.
    if (ui::Screen::screens().size() < 2)
        return showFileAlert("Error", "No output TV device detected");
    ui::NavigationController* navigation = navigationController();
    if (!navigation) return;
    auto screen = std::make_shared<TVOutViewController>();
    screen->setFileItem(file);
    // Only on a tablet is reload called before the push.
    if (isTablet()) screen->reload();
    // viewDidAppear clears this delegate when the details screen shows again.
    navigation->setDelegate(screen.get());
    _pushViewControllerAnimated(*navigation, screen, true);
}

void FileDetailViewController::openIn(const FileItem& file) {
    // Kept in a member so it lives while the menu shows; the delegate callbacks or a failed
    // presentation release it.
    documentInteractionController_ =
        services::DocumentInteractionController::interactionControllerWithURL(
            file.getRealFilePath());
    documentInteractionController_->setDelegate(this);
    std::shared_ptr<ui::View> host;
    // The menu's host is the root navigation controller's view, else the key window, else the tab
    // bar controller's view.
    if (const auto root = rootNavigationController())
        host = root->view();
    else if (const auto window = ui::Application::sharedApplication().keyWindow())
        host = window;
    else if (const auto tabs = tabBarController())
        host = tabs->view();
    // On a tablet, the anchor is a zero-height strip 50 points below this view's bottom, spanning
    // its width; a view 1024 high anchors at y 1074. A phone uses an empty rect.
    const ui::Rect anchor =
        isTablet() ? ui::Rect{{0, view()->frame().height() + 50}, {view()->frame().width(), 0}}
                   : ui::Rect{};
    // With no host, or a menu that reports no application, the controller is undone and the user
    // is told.
    if (!host || !documentInteractionController_->presentOpenInMenuFromRectInViewAnimated(
                     anchor, host, true)) {
        documentInteractionController_->setDelegate(nullptr);
        documentInteractionController_.reset();
        showFileAlert("Info",
                      "No applications were found on your device which could open this file.");
    }
}

void FileDetailViewController::documentInteractionControllerWillBeginSendingToApplication(
    services::DocumentInteractionController&, const std::string&) {
    // Shown when another app starts taking the file.
    services::SharingActivityIndicator::showText("Sending file...");
}

void FileDetailViewController::documentInteractionControllerDidEndSendingToApplication(
    services::DocumentInteractionController&, const std::string&) {
    services::SharingActivityIndicator::showText("Sending Complete");
    documentInteractionController_.reset();
    // Once the file is sent, any running audio player is paused and the indicator hidden.
    if (const auto player = FileUtilsManager::sharedInstance().audioPlayerViewController())
        player->pauseAudio();
    services::SharingActivityIndicator::hide();
}

void FileDetailViewController::documentInteractionControllerDidDismissOptionsMenu(
    services::DocumentInteractionController&) {
    // Dismissing the menu without sending releases the controller.
    documentInteractionController_.reset();
}

void FileDetailViewController::addToPhotos(const FileItem& file) {
    // The image is decoded from the file on disk; a failed save is only logged.
    services::PhotoLibrary::saveImage(ui::Image::imageWithContentsOfFile(file.getRealFilePath()),
                                      [](const std::optional<fnd::Error>& error) {
                                          if (error) fnd::logLine("Photo Adding Failed");
                                      });
}

void FileDetailViewController::addVideoToPhotos(const FileItem& file) {
    services::PhotoLibrary::saveVideoAtPath(
        file.getRealFilePath(), [](const std::optional<fnd::Error>& error) {
            // Both outcomes of the video save are only logged.
            if (error)
                fnd::logLine(fnd::formatString("Video Adding Failed with error: %@",
                                               {error->localizedDescription}));
            else
                fnd::logLine("Video Added Successsfully");
        });
}

}  // namespace corvanella
