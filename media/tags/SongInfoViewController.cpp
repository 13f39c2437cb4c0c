/*
 * Runs the song info screen. parseID3Tags reads the file item's tags on a detached thread and
 * posts them to the main run loop, where showReadTags fills id3Dictionary_ and its key list; these
 * drive a one-section read-only table whose row sizes setUpCellWidths measures for each
 * orientation. Edit copies the dictionary into id3EditTagsDictionary_ and shows two sections,
 * seven tag fields and then lyrics; fields commit into that copy as they lose focus, and Save
 * writes it with the art through MP3UtilsManager. Done, and leaving the screen while not editing,
 * restore changed art; leaving while editing saves first.
 */
#include "media/tags/SongInfoViewController.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "core/filestore/FileItem.h"
#include "core/names/NotificationNames.h"
#include "core/settings/SettingsManager.h"
#include "core/util/UtilitiesManager.h"
#include "media/tags/MP3UtilsManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Thread.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageContext.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/PopoverController.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TextMetrics.h"
#include "platform/uikit/Toolbar.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// Footer height outside editing.
constexpr double kFooterHeight = 1;
// Footer height while a field is edited, leaving room beneath the last rows to scroll them up.
constexpr double kEditingFooterHeight = 170;
constexpr double kEditRowHeight = 44;
constexpr double kLyricsRowHeight = 150;
// Seconds before a tapped search runs.
constexpr double kSearchDelay = 0.25;
// A year is accepted only as exactly this many digits.
constexpr std::size_t kYearLength = 4;

struct EditRow {
    const char* label;
    const char* key;
};
// Rows of the edit section, in order; their keys are editedKeys() apart from "lyrics", which has
// its own section.
constexpr EditRow kEditRows[] = {
    {"Title", "title"},       {"Artist", "artist"},      {"Album", "album"}, {"Genre", "genre"},
    {"Composer", "composer"}, {"Track", "track number"}, {"Year", "year"}};

// "track number" reads "Track Number".
std::string capitalizedWords(const std::string& key) {
    // The first letter and each letter after whitespace become upper case, all others lower:
    // "ALBUM artist" reads "Album Artist".
    std::string out = key;
    bool wordStart = true;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        c = char(wordStart ? std::toupper(u) : std::tolower(u));
        wordStart = std::isspace(u) != 0;
    }
    return out;
}

// The tag service gives the length in seconds; a person reads it as 3:05 or 1:02:09.
std::string readableDuration(const std::string& seconds) {
    char* end = nullptr;
    const double value = std::strtod(seconds.c_str(), &end);
    // Text that does not start with a number, or is infinite, negative or above 1e9, is shown as
    // it came; strtod reads only the leading number, so "12abc" counts as 12.
    if (end == seconds.c_str() || !std::isfinite(value) || value < 0 || value > 1e9) return seconds;
    const auto whole = std::int64_t(std::llround(value));
    // Rounds to whole seconds: 185.4 gives 185, so 0 h, 3 m, 5 s, shown as "3:05"; 3729 gives
    // "1:02:09".
    const auto h = whole / 3600, m = whole / 60 % 60, s = whole % 60;
    return h > 0 ? fnd::formatString("%lld:%02lld:%02lld", {h, m, s})
                 : fnd::formatString("%lld:%02lld", {m, s});
}

bool isYear(const std::string& text) {
    // Exactly four ASCII digits; "99", "198x" and "" all fail.
    return text.size() == kYearLength && std::all_of(text.begin(), text.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c)) != 0;
           });
}

std::optional<std::string> stringIn(const fnd::Value::Dictionary& dictionary,
                                    const std::string& key) {
    const auto found = dictionary.find(key);
    // A missing key and a value that is not a string both count as absent.
    if (found == dictionary.end() || !found->second.isString()) return std::nullopt;
    return *found->second.string();
}

}  // namespace

const std::vector<std::string>& SongInfoViewController::editedKeys() {
    // The keys a save compares to decide whether anything changed.
    static const std::vector<std::string> keys{"title",    "artist",       "album", "genre",
                                               "composer", "track number", "year",  "lyrics"};
    return keys;
}

// Frames are fixed for a 320-point width; the art button lies exactly over the art view and stays
// hidden until edit mode.
SongInfoViewController::SongInfoViewController()
    : ViewController("SongInfoViewController"),
      lyricsTableViewCell_(
          std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "LyricsCell")),
      lyricsTextView_(std::make_shared<ui::TextView>(ui::Rect{{10, 5}, {300, 140}})),
      tableFooterView_(std::make_shared<ui::View>(ui::Rect{{0, 0}, {320, kFooterHeight}})),
      albumArtImageView_(std::make_shared<ui::ImageView>(ui::Rect{{10, 54}, {100, 100}})),
      songTitleLabel_(std::make_shared<ui::Label>(ui::Rect{{120, 54}, {190, 44}})),
      editAlbumArtButton_(
          std::make_shared<ui::Button>(ui::ButtonType::System, ui::Rect{{10, 54}, {100, 100}})),
      toolbar_(std::make_shared<ui::Toolbar>(ui::Rect{{0, 0}, {320, 44}})),
      doneBarButton_(ui::BarButtonItem::withTitle(ui::localizedString("Done"),
                                                  ui::BarButtonItemStyle::Bordered, nullptr)),
      editBarButton_(ui::BarButtonItem::withTitle(ui::localizedString("Edit"),
                                                  ui::BarButtonItemStyle::Bordered, nullptr)),
      defualtAlbumArtImage_(ui::Image::imageNamed("AudioBackgroundPortrait.png")) {
    albumArtImageView_->setAccessibilityLabel("Album Art");
    lyricsTextView_->setAccessibilityLabel("Lyrics");
    lyricsTextView_->setDelegate(this);
    lyricsTableViewCell_->contentView()->addSubview(lyricsTextView_);
    editAlbumArtButton_->setTitleForState(ui::localizedString("Edit Art"), ui::kControlStateNormal);
    editAlbumArtButton_->setHidden(true);
    editAlbumArtButton_->addTargetActionForControlEvents(
        this, [this](ui::Control&) { albumArtEditButtonTapped(); }, ui::kControlEventTouchUpInside);
    doneBarButton_->setAction([this](ui::BarButtonItem&) {
        // Done does nothing unless the host set doneAction_.
        if (doneAction_) doneAction_();
    });
    editBarButton_->setAction([this](ui::BarButtonItem&) { editBarButtonTapped(); });
    toolbar_->setItems(
        {doneBarButton_,
         ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::FlexibleSpace, nullptr),
         editBarButton_});
}

SongInfoViewController::~SongInfoViewController() {
    // Removes the notification observer and any delayed search or rotation call, all of which
    // capture this screen.
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
}

void SongInfoViewController::loadView() {
    const auto bounds = ui::Screen::mainScreen().bounds();
    const auto root = std::make_shared<ui::View>(bounds);
    setView(root);
    parentView_ = root;
    // The table starts at y 164, below the toolbar and the 100-point art that ends at y 154.
    mainTableView_ = std::make_shared<ui::TableView>(
        ui::Rect{{0, 164}, {bounds.width(), bounds.height() - 164}}, ui::TableViewStyle::Grouped);
    mainTableView_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth |
                                        ui::kViewAutoresizingFlexibleHeight);
    mainTableView_->setDataSource(this);
    mainTableView_->setDelegate(this);
    mainTableView_->setAllowsSelection(false);
    toolbar_->setFrame({{0, 0}, {bounds.width(), 44}});
    for (const auto& subview : std::initializer_list<std::shared_ptr<ui::View>>{
             toolbar_, albumArtImageView_, editAlbumArtButton_, songTitleLabel_, mainTableView_})
        root->addSubview(subview);
}

void SongInfoViewController::viewDidLoad() {
    if (!albumArtImageView_->image()) albumArtImageView_->setImage(defualtAlbumArtImage_);
    editMode_ = skipViewDidDissappear_ = albumArtWasChanged_ = false;
    mainTableView_->setTableFooterView(tableFooterView_);
    auto& center = fnd::NotificationCenter::defaultCenter();
    // Removing before adding keeps a repeated viewDidLoad from registering twice.
    center.removeObserver(this, ui::kApplicationDidEnterBackgroundNotification);
    center.addObserver(this, ui::kApplicationDidEnterBackgroundNotification,
                       [this](const fnd::Notification&) { applicationWillEnterBackground(); });
}

void SongInfoViewController::setFileItem(std::shared_ptr<FileItem> item) {
    fileItem_ = std::move(item);
    // A new item keeps the old tags until parseID3Tags runs; only a null item clears them here.
    if (fileItem_) return;
    readingTags_ = false;
    id3Dictionary_.clear();
    id3DictionaryKeys_.clear();
}

std::optional<std::string> SongInfoViewController::valueOf(const std::string& key) const {
    return stringIn(id3Dictionary_, key);
}

std::string SongInfoViewController::shownValueOf(const std::string& key) const {
    const std::string value = valueOf(key).value_or("");
    // Only "duration" is reformatted; every other value is shown as stored.
    return key == "duration" ? readableDuration(value) : value;
}

bool SongInfoViewController::showsDefaultArt() const {
    // Compared by pointer, so only the default image object itself counts as no art.
    return albumArtImageView_->image() == defualtAlbumArtImage_;
}

void SongInfoViewController::parseID3Tags() {
    // Loads the view so the table and the labels exist before they are reset.
    view();
    dropNewArtUnderWay();
    readingTags_ = false;
    if (!fileItem_) return;
    readingTags_ = true;
    // Each read is numbered, and a result is shown only if the screen is still alive, still
    // reading and started no newer read; the weak pointer keeps the thread from holding the
    // screen.
    const std::uint64_t number = ++tagReads_;
    const std::weak_ptr<SongInfoViewController> screen =
        std::static_pointer_cast<SongInfoViewController>(shared_from_this());
    fnd::Thread::detach(
        [screen, number, path = fileItem_->getRealFilePath()] {
            auto read = MP3UtilsManager::sharedInstance().getId3TagDataForPath(path, true);
            fnd::RunLoop::main().post([screen, number, read = std::move(read)]() mutable {
                const auto alive = screen.lock();
                if (alive && alive->readingTags_ && alive->tagReads_ == number)
                    alive->showReadTags(std::move(read));
            });
        },
        "SongInfoTags");
    // The screen is reset to the default art and empty tags while the read runs; the result
    // arrives later through the main run loop.
    songTitleLabel_->setText(fileItem_->name());
    albumArtImageView_->setImage(defualtAlbumArtImage_);
    id3Dictionary_.clear();
    id3DictionaryKeys_.clear();
    editMode_ = albumArtWasChanged_ = false;
    setTempArtworkImage(nullptr);
    forgetEditedView();
    showModeOfBarButtons();
    reload();
}

void SongInfoViewController::showReadTags(ID3TagData read) {
    readingTags_ = false;
    // With no cover the default art is shown; with no dictionary the table is empty.
    albumArtImageView_->setImage(read.artwork ? read.artwork : defualtAlbumArtImage_);
    id3Dictionary_ = read.dictionary.value_or(fnd::Value::Dictionary{});
    // Keys are appended in the dictionary's iteration order, the row order of the read-only table;
    // parseID3Tags cleared the list beforehand.
    for (const auto& [key, value] : id3Dictionary_) id3DictionaryKeys_.push_back(key);
    showModeOfBarButtons();
    reload();
    // The host is told only after the table shows the new tags.
    if (tagsReadAction_) tagsReadAction_();
}

void SongInfoViewController::reload() {
    setUpCellWidths();
    if (mainTableView_) mainTableView_->reloadData();
}

void SongInfoViewController::setUpCellWidths() {
    // Both tables are rebuilt from id3DictionaryKeys_, one entry per row, in row order.
    portraitSizeDictionary_ = {};
    landscapeSizeDictionary_ = {};
    const bool tablet = UtilitiesManager::sharedInstance().is_iPad();
    const auto parent = parentView_ ? parentView_->bounds() : ui::Screen::mainScreen().bounds();
    // Phone widths are fixed at 140 and 280; a tablet uses the parent's width minus 220 and its
    // height minus 160, so 768×1024 gives 548 and 864.
    const double portraitWidth = tablet ? parent.width() - 220 : 140;
    const double landscapeWidth = tablet ? parent.height() - 160 : 280;
    for (const auto& key : id3DictionaryKeys_) {
        const std::string value = shownValueOf(key);
        for (auto [sizes, width] : {std::pair{&portraitSizeDictionary_, portraitWidth},
                                    std::pair{&landscapeSizeDictionary_, landscapeWidth}}) {
            // Heights are capped at kLargestValueHeight, then 10 is added for padding.
            const double height = std::min(
                ui::sizeOfTextConstrainedToSize(value, valueTextAreaFont_, {width, 0}).height,
                kLargestValueHeight);
            sizes->height.push_back(height + 10);
            sizes->width.push_back(width);
        }
    }
}

void SongInfoViewController::showModeOfBarButtons() {
    doneBarButton_->setTitle(ui::localizedString(editMode_ ? "Cancel" : "Done"));
    editBarButton_->setTitle(ui::localizedString(editMode_ ? "Save" : "Edit"));
    // An edit would start from tags not read yet and write them over the file's own; a save
    // would go without the art still being made.
    editBarButton_->setEnabled(editMode_ ? !takingNewArt() : !readingTags_);
    editAlbumArtButton_->setHidden(!editMode_);
}

void SongInfoViewController::setFooterHeight(double height) {
    // Setting the footer view again makes the table take the new height.
    auto frame = tableFooterView_->frame();
    frame.size.height = height;
    tableFooterView_->setFrame(frame);
    if (mainTableView_) mainTableView_->setTableFooterView(tableFooterView_);
}

void SongInfoViewController::viewWillAppear(bool) {
    view();  // the host may tell it before it shows the view
    showModeOfBarButtons();
    forgetEditedView();
    // Each appearance starts scrolled to the top with the small footer.
    setFooterHeight(kFooterHeight);
    mainTableView_->setContentOffset({0, 0});
    mainTableView_->reloadData();
}

void SongInfoViewController::viewDidAppear(bool) {
    // A tablet reloads once more after appearing.
    if (UtilitiesManager::sharedInstance().is_iPad()) mainTableView_->reloadData();
}

void SongInfoViewController::viewDidDisappear(bool) {
    // Set by presentPicker; it skips the cleanup only once.
    if (skipViewDidDissappear_) {
        skipViewDidDissappear_ = false;
        return;
    }
    applicationWillEnterBackground();
}

void SongInfoViewController::applicationWillEnterBackground() {
    // Runs only while the view is loaded and in a hierarchy, so a screen not on show is left
    // untouched.
    if (!isViewLoaded() || !view()->superview()) return;
    dropNewArtUnderWay();
    // An open edit is saved, not thrown away.
    if (editMode_) {
        editMode_ = false;
        endEditingOfEditedView();
        saveCurrentSongsID3Tags();
    }
    // Art changed but not saved goes back to the image it replaced.
    if (albumArtWasChanged_) albumArtImageView_->setImage(tempArtworkImage_);
    albumArtWasChanged_ = false;
    setTempArtworkImage(nullptr);
    forgetEditedView();
    showModeOfBarButtons();
    mainTableView_->reloadData();
}

bool SongInfoViewController::shouldAutorotateToInterfaceOrientation(
    ui::InterfaceOrientation orientation) const {
    // Records the orientation and points currentSizeDictionary_ at the matching size table.
    currentOrientation_ = orientation;
    auto& self = const_cast<SongInfoViewController&>(*this);
    self.currentSizeDictionary_ = ui::isLandscape(orientation) ? &self.landscapeSizeDictionary_
                                                               : &self.portraitSizeDictionary_;
    // On a phone the frame is fixed 0.1 s later; any earlier scheduled request is kept.
    if (!UtilitiesManager::sharedInstance().is_iPad())
        fnd::RunLoop::main().performAfterDelay(
            this, "shouldAutorotateToInterfaceOrientationAfterDelay", 0.1,
            [&self] { self.shouldAutorotateToInterfaceOrientationAfterDelay(); });
    return true;
}

void SongInfoViewController::shouldAutorotateToInterfaceOrientationAfterDelay() {
    if (!isViewLoaded()) return;
    const auto screen = ui::Screen::mainScreen().bounds();
    const bool landscape = ui::isLandscape(currentOrientation_);
    const double width = landscape ? screen.height() : screen.width();
    const double height = landscape ? screen.width() : screen.height();
    // Below the 20-point status bar, with width and height swapped in landscape: a 320×480 screen
    // gives 480×300.
    view()->setFrame({{0, 20}, {width, height - 20}});
}

// --- Table ---

std::size_t SongInfoViewController::numberOfSectionsInTableView(ui::TableView&) {
    // Edit mode has the tag fields and the lyrics; read mode only the tag rows.
    return editMode_ ? 2 : 1;
}

std::size_t SongInfoViewController::tableViewNumberOfRowsInSection(ui::TableView&,
                                                                   std::size_t section) {
    // Read mode has one row per key; edit mode has the seven fields and one lyrics row.
    if (!editMode_) return id3DictionaryKeys_.size();
    return section == 0 ? std::size(kEditRows) : 1;
}

std::shared_ptr<ui::TableViewCell> SongInfoViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    if (!editMode_) {
        auto cell = std::dynamic_pointer_cast<SongInfoTablelViewCell>(
            table.dequeueReusableCellWithIdentifier(SongInfoTablelViewCell::kReuseIdentifier));
        if (!cell) {
            cell = SongInfoTablelViewCell::make();
            // New rows show the value in the label's font and report searches to this screen.
            cell->valueTextView()->setFont(cell->leftLabel()->font());
            cell->setDelegate(this);
        }
        // at() throws for a row past the key list.
        const std::string& key = id3DictionaryKeys_.at(indexPath.row);
        cell->leftLabel()->setText(fnd::formatString("%@: ", {capitalizedWords(key)}));
        cell->valueTextView()->setText(shownValueOf(key));
        cell->setCellIndex(std::int32_t(indexPath.row));
        return cell;
    }
    if (indexPath.section == 1) {
        // Section 1 always uses the one lyrics cell and its text view, filled from the edit copy.
        lyricsTextView_->setText(stringIn(id3EditTagsDictionary_, "lyrics").value_or(""));
        return lyricsTableViewCell_;
    }
    auto cell = std::dynamic_pointer_cast<EditID3TagTableViewCell>(
        table.dequeueReusableCellWithIdentifier(EditID3TagTableViewCell::kReuseIdentifier));
    if (!cell) cell = EditID3TagTableViewCell::make();
    const auto& row = kEditRows[indexPath.row];
    cell->label()->setText(ui::localizedString(row.label));
    cell->valueTextField()->setAccessibilityLabel(ui::localizedString(row.label));
    cell->valueTextField()->setEnabled(true);
    cell->valueTextField()->setTextColor(ui::Color::blackColor());
    // Fields show the edit copy, so values typed and committed survive scrolling.
    cell->valueTextField()->setText(stringIn(id3EditTagsDictionary_, row.key).value_or(""));
    cell->setId3TagKey(row.key);
    cell->setDelegate(this);
    return cell;
}

std::optional<std::string> SongInfoViewController::tableViewTitleForHeaderInSection(
    ui::TableView&, std::size_t section) {
    if (editMode_ && section == 1) return ui::localizedString("Lyrics");
    return std::nullopt;
}

std::optional<double> SongInfoViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    // Edit rows have fixed heights; read rows use the measured table.
    if (editMode_) return indexPath.section == 1 ? kLyricsRowHeight : kEditRowHeight;
    // A tablet measures again at row 0, since its bounds may have changed.
    if (indexPath.row == 0 && UtilitiesManager::sharedInstance().is_iPad()) setUpCellWidths();
    const auto& heights = currentSizeDictionary_->height;
    // The stored height already includes 10; 10 more is added here, so text 40 high gives a
    // 60-point row; a row with no entry gets 44.
    return indexPath.row < heights.size() ? heights[indexPath.row] + 10 : kEditRowHeight;
}

void SongInfoViewController::tableViewWillDisplayCellForRowAtIndexPath(
    ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath& indexPath) {
    auto* row = dynamic_cast<SongInfoTablelViewCell*>(&cell);
    const auto& sizes = *currentSizeDictionary_;
    // Read rows only: the value view takes the measured width and height of the current
    // orientation.
    if (editMode_ || !row || indexPath.row >= sizes.height.size()) return;
    auto frame = row->valueTextView()->frame();
    frame.size = {sizes.width[indexPath.row], sizes.height[indexPath.row]};
    row->valueTextView()->setFrame(frame);
}

std::optional<ui::IndexPath> SongInfoViewController::tableViewWillSelectRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    // Rows can be selected only in edit mode, and are deselected at once.
    if (!editMode_) return std::nullopt;
    return indexPath;
}

void SongInfoViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                              const ui::IndexPath& indexPath) {
    table.deselectRowAtIndexPathAnimated(indexPath, true);
}

// --- Edit mode ---

void SongInfoViewController::editBarButtonTapped() {
    if (!editMode_) {
        // Editing works on a copy; section 0 is swapped for the two edit sections in one animated
        // update.
        editMode_ = true;
        id3EditTagsDictionary_ = id3Dictionary_;
        mainTableView_->setAllowsSelection(true);
        mainTableView_->beginUpdates();
        mainTableView_->deleteSectionsWithRowAnimation({0}, ui::TableViewRowAnimation::Fade);
        mainTableView_->insertSectionsWithRowAnimation({0, 1}, ui::TableViewRowAnimation::Bottom);
        mainTableView_->endUpdates();
    } else {
        editMode_ = false;
        // The focused field gives up focus first, so its text reaches the copy before the save.
        endEditingOfEditedView();
        saveCurrentSongsID3Tags();
        setFooterHeight(kFooterHeight);
        forgetEditedView();
        mainTableView_->setAllowsSelection(false);
        mainTableView_->beginUpdates();
        mainTableView_->deleteSectionsWithRowAnimation({0, 1}, ui::TableViewRowAnimation::Fade);
        mainTableView_->insertSectionsWithRowAnimation({0}, ui::TableViewRowAnimation::Bottom);
        mainTableView_->endUpdates();
    }
    showModeOfBarButtons();
}

void SongInfoViewController::doneButtonTapped() {
    // Drops the edit copy without writing anything and restores changed art.
    endEditingOfEditedView();
    dropNewArtUnderWay();
    if (albumArtWasChanged_) albumArtImageView_->setImage(tempArtworkImage_);
    setTempArtworkImage(nullptr);
    editMode_ = albumArtWasChanged_ = false;
    id3EditTagsDictionary_.clear();
    forgetEditedView();
    showModeOfBarButtons();
    if (mainTableView_) {
        mainTableView_->setAllowsSelection(false);
        mainTableView_->reloadData();
    }
}

void SongInfoViewController::endEditingOfEditedView() {
    if (const auto input = selectedTextInputView_.lock()) input->resignFirstResponder();
}

void SongInfoViewController::saveCurrentSongsID3Tags() {
    dropNewArtUnderWay();
    const bool changed =
        std::any_of(editedKeys().begin(), editedKeys().end(), [&](const auto& key) {
            return stringIn(id3EditTagsDictionary_, key) != stringIn(id3Dictionary_, key);
        });
    if ((changed || albumArtWasChanged_) && fileItem_) {
        std::optional<std::vector<std::uint8_t>> art;
        // Art is written as JPEG at quality 0.8; showing the default art sends none.
        if (!showsDefaultArt() && albumArtImageView_->image())
            art = ui::jpegRepresentation(*albumArtImageView_->image(), 0.8);
        // Only a rewrite that returned true posts the notification, with the folder and the name
        // given twice.
        if (MP3UtilsManager::sharedInstance().changeAndSaveID3TagAlbumArtId3DictionaryFilePath(
                art, id3EditTagsDictionary_, fileItem_->getRealFilePath()))
            // The song has a new size and date: its row in the Files list shows them.
            fnd::NotificationCenter::defaultCenter().postNotificationName(
                kFileModifiedNotification, fnd::Value::Array{fileItem_->folderPath().value_or(""),
                                                             fileItem_->name(), fileItem_->name()});
        // The screen takes the edited values whether or not the rewrite returned true.
        id3Dictionary_ = id3EditTagsDictionary_;
        id3DictionaryKeys_.clear();
        for (const auto& [key, value] : id3Dictionary_) id3DictionaryKeys_.push_back(key);
        setUpCellWidths();
        albumArtWasChanged_ = false;
        setTempArtworkImage(nullptr);
    }
    forgetEditedView();
}

void SongInfoViewController::beginEditingInput(ui::View& input, ui::TableViewCell* cell) {
    // Held weakly so endEditingOfEditedView can end the edit later.
    selectedTextInputView_ = input.weak_from_this();
    setFooterHeight(kEditingFooterHeight);
    if (!cell) return;
    const auto indexPath = mainTableView_->indexPathForCell(*cell);
    const auto visible = mainTableView_->indexPathsForVisibleRows();
    // Only a row already visible is scrolled to the middle.
    if (indexPath && std::find(visible.begin(), visible.end(), *indexPath) != visible.end())
        mainTableView_->scrollToRowAtIndexPathAtScrollPositionAnimated(
            *indexPath, ui::TableViewScrollPosition::Middle, true);
}

void SongInfoViewController::commitField(EditID3TagTableViewCell& cell) {
    // Clears the row's accessory mark, then commits the typed text into the edit copy.
    cell.setAccessoryType(ui::TableViewCellAccessoryType::None);
    const std::string text(cell.valueTextField()->text());
    // A year that is not four digits, "" included, is replaced by the copy's year, so a year
    // cannot be cleared.
    if (cell.id3TagKey() == "year" && !isYear(text)) {
        cell.valueTextField()->setText(stringIn(id3EditTagsDictionary_, "year").value_or(""));
        return;
    }
    id3EditTagsDictionary_[cell.id3TagKey()] = fnd::Value(text);
}

std::optional<bool> SongInfoViewController::editID3TagTableViewCellTextFieldShouldBeginEditing(
    EditID3TagTableViewCell& cell, ui::TextField& field) {
    // Year and track number get the number pad.
    const bool number = cell.id3TagKey() == "year" || cell.id3TagKey() == "track number";
    field.setKeyboardType(number ? ui::KeyboardType::NumberPad : ui::KeyboardType::Default);
    beginEditingInput(field, &cell);
    return true;
}

std::optional<bool> SongInfoViewController::editID3TagTableViewCellTextFieldShouldEndEditing(
    EditID3TagTableViewCell& cell, ui::TextField&) {
    commitField(cell);
    return true;
}

std::optional<bool> SongInfoViewController::editID3TagTableViewCellTextFieldShouldReturn(
    EditID3TagTableViewCell& cell, ui::TextField& field) {
    commitField(cell);
    // Return commits, closes the keyboard and shrinks the footer again.
    field.resignFirstResponder();
    setFooterHeight(kFooterHeight);
    forgetEditedView();
    return true;
}

std::optional<bool> SongInfoViewController::
    editID3TagTableViewCellTextFieldShouldChangeCharactersInRangeReplacementString(
        EditID3TagTableViewCell& cell, ui::TextField& field, ui::TextRange,
        const std::string& text) {
    // Only the year is limited.
    if (cell.id3TagKey() != "year") return true;
    // Deleting is always allowed, but typing only while the field has fewer than four characters;
    // a longer paste into a shorter field passes, and commitField then rejects it.
    return text.empty() || field.text().size() < kYearLength;
}

bool SongInfoViewController::textViewShouldBeginEditing(ui::TextView& textView) {
    // The lyrics view takes part in the same footer and scroll handling as the fields.
    beginEditingInput(textView, lyricsTableViewCell_.get());
    return true;
}

void SongInfoViewController::textViewDidEndEditing(ui::TextView& textView) {
    // Lyrics are committed only when editing ends.
    id3EditTagsDictionary_["lyrics"] = fnd::Value(std::string(textView.text()));
}

// --- Web search ---

void SongInfoViewController::searchButtonTappedForSongInfoTablelViewCell(
    SongInfoTablelViewCell& cell) {
    // The cell index maps to the key list; a stale index does nothing.
    const auto index = std::size_t(cell.cellIndex());
    if (index >= id3DictionaryKeys_.size()) return;
    // Searches the stored value, not the shown one, so a duration goes out in seconds.
    const std::string text = valueOf(id3DictionaryKeys_[index]).value_or("");
    fnd::RunLoop::main().performAfterDelay(this, "searchSongInfo", kSearchDelay,
                                           [this, text] { searchSongInfo(text); });
}

void SongInfoViewController::searchSongInfo(const std::string& text) {
    // Switches to the first tab when there is a tab bar, then posts the search text.
    if (const auto tabs = tabBarController_.lock())
        SettingsManager::sharedManager().gotoTabBarItemWithTabBarController(0, *tabs);
    fnd::NotificationCenter::defaultCenter().postNotificationName(kSearchSongInfoNotification,
                                                                  fnd::Value(text));
}

}  // namespace corvanella
