/*
 * Builds and fills the two rows the header declares: the Files listing row and the search-result
 * row. make() creates a cell through the private-tag constructor, which sizes every subview for a
 * 320-point-wide row, and then adds the subviews to the view tree. setItemWithArrangeFilesByIndex
 * writes the labels for a record and a sort order, and setEditModeCellWidthAnimated then places
 * the labels, the selection mark and the now-playing mark. The highlight steps run as a chain of
 * animations. Each step's completion starts the next, and each closure holds a shared pointer to
 * the cell. The search row holds its record only weakly and writes all its labels in setItem.
 */
#include "filemanager/FilesTableViewCell.h"

#include "core/util/UtilitiesManager.h"
#include "filemanager/FileTypeGroups.h"
#include "filemanager/FileUtilsManager.h"
#include "media/audio/AudioPlayerViewController.h"
#include "media/audio/GlobalMusicPlayer.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// Height of the listing row; the constructor's frames are laid out for it.
constexpr double kRowHeight = 60;
// Height of the search row. Its path label at y 54, 18 high, ends at 72 and fits inside it.
constexpr double kDatedRowHeight = 80;
// The two sort orders that show a date line. Any other index hides the date label and clears it.
constexpr std::int32_t kSortByModification = 1;
constexpr std::int32_t kSortByCreation = 2;
// The curve of the first rise in the highlight chain.
constexpr ui::AnimationOptions kCurveEaseIn = 1u << 16;

// A count below 2 takes the singular: 0 gives "0 item", 1 gives "1 item" and 2 gives "2 items".
std::string itemCountText(std::int32_t count) {
    return fnd::formatString(count < 2 ? "%ld item" : "%ld items", {count});
}

// For playlists size() is read as a number of entries, such as "12 songs". For other files it is a
// byte count that convertBytesToString formats.
std::string fileSizeText(const FileItem& file) {
    if (file.type() == kAudioPlaylistType) return fnd::formatString("%lld songs", {file.size()});
    if (file.type() == kVideoPlaylistType) return fnd::formatString("%lld videos", {file.size()});
    return FileManager::convertBytesToString(file.size());
}

// A missing date still gives the localized word, with an empty value after "Created: " or
// "Modified: ".
std::string datedText(const char* word, const std::optional<fnd::Date>& date) {
    return fnd::formatString(
        "%@: %@", {ui::localizedString(word), date ? fnd::httpDateString(*date) : std::string()});
}

// A file that a download is still writing shows a grey name.
ui::Color nameColor(const FileItem& file) {
    return file.isBeingDownloadedFlag() ? ui::Color::grayColor() : ui::Color::blackColor();
}

}  // namespace

// ---- Listing row -----------------------------------------------------------------------------

std::shared_ptr<FilesTableViewCell> FilesTableViewCell::make() {
    // The icon and the three labels sit in a container, so edit mode moves them together by moving
    // only the container's frame. The highlight view is added last and so lies above the other
    // subviews.
    auto cell = std::make_shared<FilesTableViewCell>(PrivateTag{});
    const auto& content = cell->contentView();
    cell->labelsContainerView_->addSubview(cell->iconImageView_);
    cell->labelsContainerView_->addSubview(cell->fileNameLabel_);
    cell->labelsContainerView_->addSubview(cell->fileSizeLabel_);
    cell->labelsContainerView_->addSubview(cell->dateLabel_);
    content->addSubview(cell->selectionImageView_);
    content->addSubview(cell->labelsContainerView_);
    content->addSubview(cell->nowPlayingImageView_);
    content->addSubview(cell->editAccessoryButton_);
    content->addSubview(cell->highLightView_);
    return cell;
}

// Every frame assumes a 320-point row that is kRowHeight tall. The highlight, selection and
// now-playing views start hidden, and the edit button starts fully transparent.
FilesTableViewCell::FilesTableViewCell(PrivateTag)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kIdentifier),
      labelsContainerView_(std::make_shared<ui::View>(ui::Rect{{0, 0}, {320, kRowHeight}})),
      highLightView_(std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {320, kRowHeight}})),
      editAccessoryButton_(
          std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{{0, 0}, {29, 29}})),
      iconImageView_(std::make_shared<ui::ImageView>(ui::Rect{{10, 10}, {40, 40}})),
      selectionImageView_(std::make_shared<ui::ImageView>(ui::Rect{{10, 20}, {20, 20}})),
      nowPlayingImageView_(std::make_shared<ui::ImageView>(ui::Rect{{285, 22}, {16, 16}})),
      fileNameLabel_(std::make_shared<ui::Label>(ui::Rect{{58, 8}, {230, 22}})),
      fileSizeLabel_(std::make_shared<ui::Label>(ui::Rect{{58, 32}, {230, 18}})),
      dateLabel_(std::make_shared<ui::Label>(ui::Rect{{58, 54}, {230, 18}})) {
    highLightView_->setHidden(true);
    selectionImageView_->setHidden(true);
    nowPlayingImageView_->setHidden(true);
    // The image is set once here; the layout code only shows or hides this view.
    nowPlayingImageView_->setImage(ui::Image::imageNamed("nowPlaying.png"));
    editAccessoryButton_->setImageForState(ui::Image::imageNamed("edit_button.png"),
                                           ui::kControlStateNormal);
    // While editing it opens the row's name for editing.
    editAccessoryButton_->setAccessibilityLabel(ui::localizedString("Rename"));
    editAccessoryButton_->setAlpha(0);
    fileNameLabel_->setFont(ui::Font::boldSystemFontOfSize(16));
    fileSizeLabel_->setFont(ui::Font::systemFontOfSize(13));
    dateLabel_->setFont(ui::Font::systemFontOfSize(12));
    setFrame({{0, 0}, {320, kRowHeight}});
}

FilesTableViewCell::~FilesTableViewCell() {
    delegate_ = nullptr;
    item_.reset();
}

// The ".." item that FilesViewController::viewDidLoad makes is such a record: a folder with the
// dummy flag.
bool FilesTableViewCell::isParentFolderRow() const {
    const auto folder = item_ ? folderOf(*item_) : nullptr;
    return folder && folder->isDummyFlag();
}

// Leaves the icon and every hidden state as they were.
void FilesTableViewCell::clearLabels() {
    fileNameLabel_->setText({});
    fileSizeLabel_->setText({});
    dateLabel_->setText({});
    setAccessoryType(ui::TableViewCellAccessoryType::None);
}

// Requires item_ to be set. The container spans the full width given, so this row is never
// indented, even in edit mode.
void FilesTableViewCell::showParentFolderRow(double width) {
    iconImageView_->setImage(FileManager::sharedInstance().folderUpOneLevelImage());
    fileNameLabel_->setText(nameOf(*item_));
    fileNameLabel_->setTextColor(ui::Color::blackColor());
    fileSizeLabel_->setText("Back to parent folder");
    dateLabel_->setHidden(true);
    setAccessoryType(ui::TableViewCellAccessoryType::None);
    setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
    labelsContainerView_->setFrame({{0, 0}, {width, frame().height()}});
}

// No record only clears the labels. For the parent row the content view's width is used, and the
// cell's own width when the content view has not been laid out yet (width 0). A record that is not
// a file is read as a folder.
void FilesTableViewCell::setItemWithArrangeFilesByIndex(const std::optional<FileRecord>& item,
                                                        std::int32_t arrangeFilesByIndex) {
    item_ = item;
    if (!item_) return clearLabels();
    nowPlayingImageView_->setHidden(true);
    if (isParentFolderRow()) {
        const double width = contentView()->frame().width();
        showParentFolderRow(width > 0 ? width : frame().width());
        editAccessoryButton_->setAlpha(0);
        return;
    }
    setAccessoryType(ui::TableViewCellAccessoryType::DetailDisclosureButton);

    const auto file = fileOf(*item_);
    const auto folder = folderOf(*item_);
    const auto& created = file ? file->dateCreated() : folder->dateCreated();
    const auto& modified = file ? file->dateModified() : folder->dateModified();
    // With index 2 the line reads "Created: " and a date, and with index 1 "Modified: " and a
    // date.
    if (arrangeFilesByIndex == kSortByCreation || arrangeFilesByIndex == kSortByModification) {
        dateLabel_->setText(arrangeFilesByIndex == kSortByCreation
                                ? datedText("Created", created)
                                : datedText("Modified", modified));
        dateLabel_->setHidden(false);
    } else {
        dateLabel_->setHidden(true);
        dateLabel_->setText({});
    }

    // Folders return here, before the blue selection style that file rows set below.
    if (folder) {
        fileNameLabel_->setText(folder->name().value_or(""));
        fileNameLabel_->setTextColor(ui::Color::blackColor());
        iconImageView_->setImage(FileManager::sharedInstance().folderImage());
        fileSizeLabel_->setText(itemCountText(folder->subItemsCount()));
        return;
    }
    fileNameLabel_->setText(file->name());
    fileNameLabel_->setTextColor(nameColor(*file));
    setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
    fileSizeLabel_->setText(fileSizeText(*file));
    iconImageView_->setImage(FileManager::sharedInstance().getIconImageForFileType(file->type()));
}

// The song the audio player holds, while the mini player bar plays or pauses it.
bool FilesTableViewCell::isNowPlaying() const {
    const auto file = item_ ? fileOf(*item_) : nullptr;
    const auto player = FileUtilsManager::sharedInstance().audioPlayerViewController();
    if (!file || !player) return false;
    const auto& bar = player->globalMusicPlayer();
    if (!bar || (bar->playState() != GlobalMusicPlayer::kPlaying &&
                 bar->playState() != GlobalMusicPlayer::kPaused))
        return false;
    const auto current = player->getCurPlayingFileItem();
    return current && current->name() == file->name() &&
           current->folderPath().value_or("") == file->folderPath().value_or("");
}

// No record clears the labels and hides the selection mark. The parent row is laid out as in the
// listing and leaves editFlag_ unchanged. Otherwise the edit button's alpha is set before the
// layout closure, so an animated layout fades it from that value: in on entering edit mode, out on
// leaving it.
void FilesTableViewCell::setEditModeCellWidthAnimated(bool on, double cellWidth, bool animated) {
    if (!item_) {
        clearLabels();
        selectionImageView_->setHidden(true);
        return;
    }
    nowPlayingImageView_->setHidden(true);
    const double contentWidth = contentView()->frame().width();
    const double width = contentWidth > 0 ? contentWidth : cellWidth;
    if (isParentFolderRow()) {
        showParentFolderRow(width);
        setAccessoryView(nullptr);
        return;
    }
    editFlag_ = on;
    if (on) {
        setAccessoryView(editAccessoryButton_);
        editAccessoryButton_->setAlpha(0);
    } else {
        setAccessoryView(nullptr);
        editAccessoryButton_->setAlpha(1);
    }
    // With a width of 320, edit mode puts the container at x 40 with width 280. Outside edit mode
    // a playing row gets width 280, which leaves room for the mark at x 285; any other row gets
    // the full 320.
    const auto layout = [this, on, width] {
        const auto& images = UtilitiesManager::sharedInstance();
        selectionImageView_->setImage(isSelected(*item_) ? images.cellSelectedImage()
                                                         : images.cellUnSelectedImage());
        selectionImageView_->setAccessibilityLabel(
            ui::localizedString(isSelected(*item_) ? "Selected" : "Not Selected"));
        const double height = frame().height();
        if (on) {
            labelsContainerView_->setFrame({{kEditIndent, 0}, {width - kEditIndent, height}});
            editAccessoryButton_->setAlpha(1);
        } else {
            const bool playing = isNowPlaying();
            nowPlayingImageView_->setHidden(!playing);
            labelsContainerView_->setFrame(
                {{0, 0}, {playing ? width - kEditIndent : width, height}});
            editAccessoryButton_->setAlpha(0);
        }
        fileNameLabel_->setOpaque(false);
        selectionImageView_->setHidden(!on);
    };
    if (animated)
        ui::View::animateWithDuration(0.2, layout);
    else
        layout();
    // Style None shows no gray or blue selection highlight on a tap while editing.
    setSelectionStyle(on ? ui::TableViewCellSelectionStyle::None
                         : ui::TableViewCellSelectionStyle::Blue);
}

// ---- Highlight -------------------------------------------------------------------------------

void FilesTableViewCell::highLightCell() {
    // The whole chain lasts 1.0 s. The alpha rises 0.3→0.9 in 0.2 s, falls to 0 in 0.25 s, rises
    // to 0.9 in 0.3 s and falls to 0 in 0.25 s, and then the view is hidden. shared_from_this
    // requires that a shared pointer owns the cell, as make() ensures. Completions ignore the
    // finished flag, so the chain goes on even when an animation is interrupted.
    highLightView_->setFrame({{0, 0}, frame().size});
    contentView()->bringSubviewToFront(highLightView_.get());
    highLightView_->setAlpha(0.3);
    highLightView_->setHidden(false);
    const auto self = std::static_pointer_cast<FilesTableViewCell>(shared_from_this());
    ui::View::animateWithDuration(
        0.2, 0, kCurveEaseIn, [self] { self->highLightView_->setAlpha(0.9); },
        [self](bool) { self->deHighLightCell(); });
}

void FilesTableViewCell::deHighLightCell() {
    const auto self = std::static_pointer_cast<FilesTableViewCell>(shared_from_this());
    ui::View::animateWithDuration(
        0.25, 0, ui::kViewAnimationOptionCurveEaseInOut,
        [self] { self->highLightView_->setAlpha(0); }, [self](bool) { self->highLightCell2(); });
}

void FilesTableViewCell::highLightCell2() {
    const auto self = std::static_pointer_cast<FilesTableViewCell>(shared_from_this());
    ui::View::animateWithDuration(
        0.3, 0, ui::kViewAnimationOptionCurveEaseInOut,
        [self] { self->highLightView_->setAlpha(0.9); },
        [self](bool) { self->deHighLightCell2(); });
}

void FilesTableViewCell::deHighLightCell2() {
    const auto self = std::static_pointer_cast<FilesTableViewCell>(shared_from_this());
    ui::View::animateWithDuration(
        0.25, 0, ui::kViewAnimationOptionCurveEaseInOut,
        [self] { self->highLightView_->setAlpha(0); },
        [self](bool) { self->highLightCellComplete(); });
}

void FilesTableViewCell::highLightCellComplete() {
    highLightView_->setHidden(true);
}

// ---- Search result row -----------------------------------------------------------------------

std::shared_ptr<FilesSearchTableViewCell> FilesSearchTableViewCell::make() {
    // The search row has no container; its views sit directly in the content view.
    auto cell = std::make_shared<FilesSearchTableViewCell>(PrivateTag{});
    const auto& content = cell->contentView();
    content->addSubview(cell->iconImageView_);
    content->addSubview(cell->fileNameLabel_);
    content->addSubview(cell->pathLabel_);
    content->addSubview(cell->sizeLabel_);
    return cell;
}

// Labels are 250 wide, and the row is kDatedRowHeight tall so that the path fits as a third line.
FilesSearchTableViewCell::FilesSearchTableViewCell(PrivateTag)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kIdentifier),
      iconImageView_(std::make_shared<ui::ImageView>(ui::Rect{{10, 20}, {40, 40}})),
      fileNameLabel_(std::make_shared<ui::Label>(ui::Rect{{58, 8}, {250, 22}})),
      sizeLabel_(std::make_shared<ui::Label>(ui::Rect{{58, 32}, {250, 18}})),
      pathLabel_(std::make_shared<ui::Label>(ui::Rect{{58, 54}, {250, 18}})) {
    fileNameLabel_->setFont(ui::Font::boldSystemFontOfSize(16));
    sizeLabel_->setFont(ui::Font::systemFontOfSize(13));
    pathLabel_->setFont(ui::Font::systemFontOfSize(12));
    setFrame({{0, 0}, {320, kDatedRowHeight}});
}

// Reports the file while the results list still holds it, otherwise the folder, and nullopt once
// the list has let go of both.
std::optional<FileRecord> FilesSearchTableViewCell::item() const {
    if (auto file = file_.lock()) return FileRecord(std::move(file));
    if (auto folder = folder_.lock()) return FileRecord(std::move(folder));
    return std::nullopt;
}

// Both weak references are cleared first, so the previous record never outlives a new set. A
// missing record returns with the old label text still shown. The placeholder row blanks every
// label and removes the icon.
void FilesSearchTableViewCell::setItem(const std::optional<FileRecord>& item) {
    file_.reset();
    folder_.reset();
    if (!item) return;
    const auto folder = folderOf(*item);
    const auto file = fileOf(*item);
    folder_ = folder;
    file_ = file;
    // A folder path "Music/Live" gives "Files/Music/Live"; an empty or missing path gives "Files".
    const auto pathText = [](const std::optional<std::string>& folderPath) {
        const std::string path = folderPath.value_or("");
        return path.empty() ? std::string("Files") : fnd::formatString("Files/%@", {path});
    };
    if (folder && folder->isDummyFlag()) {
        fileNameLabel_->setText({});
        pathLabel_->setText({});
        sizeLabel_->setText({});
        iconImageView_->setImage(nullptr);
        return;
    }
    if (folder) {
        fileNameLabel_->setText(folder->name().value_or(""));
        fileNameLabel_->setTextColor(ui::Color::blackColor());
        iconImageView_->setImage(FileManager::sharedInstance().folderImage());
        pathLabel_->setText(pathText(folder->folderPath()));
        sizeLabel_->setText(itemCountText(folder->subItemsCount()));
        return;
    }
    fileNameLabel_->setText(file->name());
    fileNameLabel_->setTextColor(nameColor(*file));
    pathLabel_->setText(pathText(file->folderPath()));
    // Byte count for every file, playlists included, unlike the listing row's fileSizeText.
    sizeLabel_->setText(FileManager::convertBytesToString(file->size()));
    iconImageView_->setImage(FileManager::sharedInstance().getIconImageForFileType(file->type()));
}

}  // namespace corvanella
