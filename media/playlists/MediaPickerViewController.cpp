/*
 * Lists the audio or video files that FileManager returns by letter, and collects the user's picks
 * for a playlist. viewDidLoad fetches the candidate paths once and files them into buckets through
 * bucketsForPaths. Every table callback maps a row back to a path through pathAt, which accounts
 * for the optional add-all section and for the search results table. Row taps, the plus accessory
 * and add-all all feed selectedItemsArray_, which drives the grey rows and is handed over by
 * doneButtonTapped.
 */
#include "media/playlists/MediaPickerViewController.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

#include "core/filestore/FileItem.h"
#include "core/filestore/FileManager.h"
#include "core/util/UtilitiesManager.h"
#include "core/views/TableScreen.h"
#include "media/playlists/SongLists.h"
#include "media/playlists/SongsTableViewCell.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/TableView.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

constexpr std::int32_t kAudioPlaylistType = 31;
constexpr double kRowHeight = 45;
constexpr double kAddAllReloadDelay = 0.3;
constexpr const char* kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Decodes UTF-8 into code points; U8_NEXT yields a negative value for an ill-formed sequence, and
// those are skipped rather than kept.
std::vector<UChar32> codePointsOf(std::string_view text) {
    std::vector<UChar32> points;
    for (int32_t at = 0, length = int32_t(text.size()); at < length;) {
        UChar32 c;
        U8_NEXT(text.data(), at, length, c);
        if (c >= 0) points.push_back(c);
    }
    return points;
}

bool isSymbol(UChar32 c) {
    const auto type = u_charType(c);
    return type == U_MATH_SYMBOL || type == U_CURRENCY_SYMBOL || type == U_MODIFIER_SYMBOL ||
           type == U_OTHER_SYMBOL;
}

// The word trimmed of leading and trailing characters of the class it holds (punctuation
// before symbols).
std::vector<UChar32> cleanedWord(std::vector<UChar32> word) {
    // Only one class is trimmed. A word holding any punctuation loses leading and trailing
    // punctuation but keeps its symbols, e.g. "$5!" becomes "$5". A word with symbols and no
    // punctuation loses its edge symbols, and any other word comes back unchanged.
    bool (*inClass)(UChar32) = nullptr;
    if (std::any_of(word.begin(), word.end(), [](UChar32 c) { return bool(u_ispunct(c)); }))
        inClass = [](UChar32 c) { return bool(u_ispunct(c)); };
    else if (std::any_of(word.begin(), word.end(), isSymbol))
        inClass = isSymbol;
    if (!inClass) return word;
    while (!word.empty() && inClass(word.front())) word.erase(word.begin());
    while (!word.empty() && inClass(word.back())) word.pop_back();
    return word;
}

// Returns the first space-separated word that cleanedWord does not empty; only the ASCII space
// splits words. If every word empties, the whole title is returned, e.g. "(Live) Hello" gives
// "Live" and "... ---" gives the title itself.
std::vector<UChar32> keyWordOf(const std::vector<UChar32>& title) {
    std::vector<UChar32> word;
    // Running one step past the end lets the last word be flushed by the same code as a word ended
    // by a space.
    for (std::size_t at = 0; at <= title.size(); ++at) {
        if (at < title.size() && title[at] != ' ') {
            word.push_back(title[at]);
            continue;
        }
        if (!word.empty()) {
            auto cleaned = cleanedWord(word);
            if (!cleaned.empty()) return cleaned;
        }
        word.clear();
    }
    return title;
}

// The file name without its folder or extension, e.g. "Music/Rock/Song.mp3" gives "Song".
std::string titleOf(const std::string& path) {
    return fnd::stringByDeletingPathExtension(fnd::lastPathComponent(path));
}

}  // namespace

std::optional<std::size_t> MediaPickerViewController::bucketForTitle(std::string_view title) {
    const auto points = codePointsOf(title);
    if (points.empty()) return std::nullopt;
    const auto key = keyWordOf(points);
    if (key.empty()) return kOtherBucket;
    // A key word starting with a digit goes to #. Otherwise, after upper-casing, the first ASCII
    // letter anywhere in it picks the bucket, e.g. "éclair" skips É and files under C (2). A key
    // word with no A to Z letter goes to #.
    const UChar32 first = u_toupper(key.front());
    if (first >= '0' && first <= '9') return kOtherBucket;
    for (const UChar32 c : key) {
        const UChar32 upper = u_toupper(c);
        if (upper >= 'A' && upper <= 'Z') return std::size_t(upper - 'A');
    }
    return kOtherBucket;
}

MediaPickerViewController::Buckets MediaPickerViewController::bucketsForPaths(
    const std::vector<std::string>& paths) {
    Buckets buckets;
    for (const auto& path : paths)
        if (const auto bucket = bucketForTitle(titleOf(path))) buckets[*bucket].push_back(path);
    // Only # is sorted, by file name, and the sort is stable so equal names keep their input
    // order; letter buckets stay in the order the paths came in.
    std::stable_sort(buckets[kOtherBucket].begin(), buckets[kOtherBucket].end(),
                     [](const std::string& a, const std::string& b) {
                         return fnd::localizedStandardCompare(fnd::lastPathComponent(a),
                                                              fnd::lastPathComponent(b)) < 0;
                     });
    return buckets;
}

MediaPickerViewController::MediaPickerViewController() : ui::ViewController(kNibName) {}

MediaPickerViewController::~MediaPickerViewController() {
    // Cancels the delayed add-all reload, whose closure captures this, and detaches both tables so
    // they make no further calls into this object.
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
    for (const auto& table :
         {mainTableView_, search_ ? search_->searchResultsTableView() : nullptr})
        if (table) {
            table->setDataSource(nullptr);
            table->setDelegate(nullptr);
        }
}

bool MediaPickerViewController::isAudio() const {
    // 31 marks an audio playlist file; with no file set, or with any other type, the picker treats
    // the playlist as video.
    return playlistFileItem_ && playlistFileItem_->type() == kAudioPlaylistType;
}

void MediaPickerViewController::loadView() {
    mainTableView_ = loadTableScreenView(*this, this, this);
    mainTableView_->setRowHeight(kRowHeight);
    // The search bar is set as the header first so the search display controller can wrap it; this
    // object then also serves the results table as its data source and delegate.
    mainTableView_->setTableHeaderView(makeSongSearchBar());
    search_ = std::make_unique<ui::SearchDisplayController>(
        std::static_pointer_cast<ui::SearchBar>(mainTableView_->tableHeaderView()), this);
    search_->setSearchResultsDataSource(this);
    search_->setSearchResultsDelegate(this);
    // The footer holds the count label and is handed to setLabelForTotalItems in viewDidLoad along
    // with the file count.
    totalItemsTableFooterView_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {320, 44}});
    totalItemsLabel_ = std::make_shared<ui::Label>(ui::Rect{{0, 12}, {320, 20}});
    totalItemsLabel_->setTextAlignment(ui::TextAlignment::Center);
    totalItemsTableFooterView_->addSubview(totalItemsLabel_);
    noMediaFoundLabel_ = std::make_shared<ui::Label>(ui::Rect{{20, 120}, {280, 30}});
    noMediaFoundLabel_->setTextAlignment(ui::TextAlignment::Center);
    view()->addSubview(noMediaFoundLabel_);
    doneBarButton_ = ui::BarButtonItem::withSystemItem(
        ui::BarButtonSystemItem::Done, [this](ui::BarButtonItem&) { doneButtonTapped(); });
}

void MediaPickerViewController::viewDidLoad() {
    search_->setDelegate(this);
    UtilitiesManager::sharedInstance().addGreyBackgroundToTableView(*mainTableView_);
    // Each load starts with nothing chosen.
    selectedItemsArray_.clear();
    const std::string name =
        playlistFileItem_ ? fnd::stringByDeletingPathExtension(playlistFileItem_->name()) : "";
    // The candidates are fetched once per load; no other method refetches them.
    const auto candidates = isAudio() ? FileManager::getAudioItemsForPath(std::nullopt)
                                      : FileManager::getVideoItemsForPath(std::nullopt);
    setTitle(ui::localizedString(isAudio() ? "Music" : "Videos"));
    navigationItem()->setPrompt(
        ui::localizedString(isAudio() ? "Add music to " : "Add videos to ") + "\"" + name + "\"");
    candidateCount_ = candidates.size();
    // The add-all row appears only for two or more files, so a lone file gets no add-all section.
    hasAddAllMediaButton_ = candidates.size() >= 2;
    noMediaFoundLabel_->setText(
        ui::localizedString(isAudio() ? "No Music Found" : "No Videos Found"));
    // The empty-state label shows only when no file was found.
    noMediaFoundLabel_->setHidden(!candidates.empty());
    itemsArray_ = bucketsForPaths(candidates);
    setLabelForTotalItems(*mainTableView_, *totalItemsTableFooterView_, *totalItemsLabel_,
                          candidates.size());
    mainTableView_->reloadData();
}

void MediaPickerViewController::viewWillAppear(bool) {
    navigationItem()->setRightBarButtonItem(doneBarButton_);
    // Reloading on each appearance redraws grey rows for picks made since the table last drew.
    mainTableView_->reloadData();
    if (const auto selected = mainTableView_->indexPathForSelectedRow())
        mainTableView_->deselectRowAtIndexPathAnimated(*selected, true);
    UtilitiesManager::hideSearchBarForTableView2(*mainTableView_);
}

void MediaPickerViewController::viewDidAppear(bool) {
    mainTableView_->flashScrollIndicators();
}

ui::InterfaceOrientationMask MediaPickerViewController::supportedInterfaceOrientations() const {
    return ui::kInterfaceOrientationMaskAll;
}

bool MediaPickerViewController::isSearchTable(const ui::TableView& table) const {
    return search_ && search_->searchResultsTableView().get() == &table;
}

std::size_t MediaPickerViewController::numberOfSectionsInTableView(ui::TableView& table) {
    // This runs on every section-count query, before the search-table check, so the content-height
    // fix is scheduled for the main table whichever table asks.
    if (mainTableView_) fixContentHeightOnNextTurn(*mainTableView_);
    if (isSearchTable(table)) return 1;
    // With no files the main table has no sections, so neither the add-all row nor any letter
    // header appears. Otherwise all 28 buckets are sections, empty ones included, plus the add-all
    // section.
    if (candidateCount_ == 0) return 0;
    return kBucketCount + (hasAddAllMediaButton_ ? 1 : 0);
}

std::size_t MediaPickerViewController::tableViewNumberOfRowsInSection(ui::TableView& table,
                                                                      std::size_t section) {
    if (isSearchTable(table)) return searchItemsArray_.size();
    if (hasAddAllMediaButton_) {
        if (section == 0) return 1;
        // With add-all present, section 1 maps to bucket 0 (A) and section 28 maps to bucket 27
        // (#).
        --section;
    }
    return section < kBucketCount ? itemsArray_[section].size() : 0;
}

std::optional<std::string> MediaPickerViewController::pathAt(const ui::TableView& table,
                                                             const ui::IndexPath& indexPath) const {
    if (isSearchTable(table))
        return indexPath.row < searchItemsArray_.size()
                   ? std::optional<std::string>(searchItemsArray_[indexPath.row])
                   : std::nullopt;
    std::size_t section = indexPath.section;
    if (hasAddAllMediaButton_) {
        // The add-all section has no path, and neither does any row past the end of its bucket.
        if (section == 0) return std::nullopt;
        --section;
    }
    if (section >= kBucketCount || indexPath.row >= itemsArray_[section].size())
        return std::nullopt;
    return itemsArray_[section][indexPath.row];
}

std::shared_ptr<ui::TableViewCell> MediaPickerViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    const auto path = pathAt(table, indexPath);
    if (!path) {
        // Rows without a path get a plain cell labelled for adding all.
        auto cell = table.dequeueReusableCellWithIdentifier("TableViewFirstCell");
        if (!cell)
            cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default,
                                                       "TableViewFirstCell");
        cell->textLabel()->setText(
            ui::localizedString(isAudio() ? "Add All Songs" : "Add All Videos"));
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<SongsTableViewCell>(
        table.dequeueReusableCellWithIdentifier(SongsTableViewCell::kIdentifier));
    if (!cell) cell = SongsTableViewCell::make();
    // Chosen rows are greyed; the selection is searched linearly for each cell drawn.
    const bool chosen = std::find(selectedItemsArray_.begin(), selectedItemsArray_.end(), *path) !=
                        selectedItemsArray_.end();
    cell->songTitleLabel()->setText(titleOf(*path));
    cell->songTitleLabel()->setTextColor(chosen ? ui::Color::lightGrayColor()
                                                : ui::Color::blackColor());
    // The now-playing marker is always hidden in this picker.
    cell->nowPlayingImageView()->setHidden(true);
    // The plus button captures the path by value, so a reused cell's button chooses the path it
    // was last set up for.
    auto plus = UtilitiesManager::sharedInstance().createBlueAddAccessoryButtonWithTargetSelector(
        this, [this, path = *path](ui::Control&) { choose(path); });
    plus->setAccessibilityLabel(ui::localizedString("Add"));
    cell->setAccessoryView(plus);
    return cell;
}

std::optional<std::string> MediaPickerViewController::tableViewTitleForHeaderInSection(
    ui::TableView& table, std::size_t section) {
    if (isSearchTable(table)) return std::nullopt;
    if (hasAddAllMediaButton_) {
        if (section == 0) return std::nullopt;
        --section;
    }
    // Empty buckets get no header, so only letters that have files show a title.
    if (section >= kBucketCount || itemsArray_[section].empty()) return std::nullopt;
    if (section == kOtherBucket) return std::string("#");
    return std::string(1, kLetters[section]);
}

std::vector<std::string> MediaPickerViewController::sectionIndexTitlesForTableView(
    ui::TableView& table) {
    if (isSearchTable(table)) return {};
    // 28 index titles: a search entry, A to Z, and #.
    std::vector<std::string> titles{"{search}"};
    for (const char* letter = kLetters; *letter; ++letter) titles.emplace_back(1, *letter);
    titles.emplace_back("#");
    return titles;
}

void MediaPickerViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                 const ui::IndexPath& indexPath) {
    table.deselectRowAtIndexPathAnimated(indexPath, true);
    // A row with a path is chosen just as its plus button would choose it; only the add-all row
    // reaches the lines below.
    if (const auto path = pathAt(table, indexPath)) return choose(*path);
    // Add-all replaces the selection with every bucketed path in bucket order, A to Z then #, and
    // drops the earlier tap order.
    selectedItemsArray_.clear();
    for (const auto& bucket : itemsArray_)
        selectedItemsArray_.insert(selectedItemsArray_.end(), bucket.begin(), bucket.end());
    // The reload runs 0.3 seconds later and is keyed on this object, so the destructor can cancel
    // it.
    fnd::RunLoop::main().performAfterDelay(this, "reloadTable", kAddAllReloadDelay,
                                           [this] { mainTableView_->reloadData(); });
}

void MediaPickerViewController::choose(const std::string& path) {
    // A path already chosen is ignored, so each path appears once, in the order first chosen.
    if (std::find(selectedItemsArray_.begin(), selectedItemsArray_.end(), path) !=
        selectedItemsArray_.end())
        return;
    selectedItemsArray_.push_back(path);
    // Reloads whichever table is on screen, so the new grey row shows at once.
    const auto& table = search_->searchResultsTableViewVisible() ? search_->searchResultsTableView()
                                                                 : mainTableView_;
    table->reloadData();
}

bool MediaPickerViewController::searchDisplayControllerShouldReloadTableForSearchString(
    ui::SearchDisplayController&, const std::string& text) {
    // An empty string keeps the current results and asks for no reload.
    if (text.empty()) return false;
    const fnd::FoldedSearch search(text);
    searchItemsArray_.clear();
    // Matches against the file name with its extension; results keep bucket order.
    for (const auto& bucket : itemsArray_)
        for (const auto& path : bucket)
            if (search.foundIn(fnd::lastPathComponent(path))) searchItemsArray_.push_back(path);
    return true;
}

void MediaPickerViewController::searchDisplayControllerDidEndSearch(ui::SearchDisplayController&) {
    // Redraws the main table so picks made while searching show as grey.
    mainTableView_->reloadData();
}

void MediaPickerViewController::doneButtonTapped() {
    // With a delegate set, only the delegate is told and the picker does not dismiss itself;
    // without one, it dismisses through its presenter if there is one.
    if (delegate_)
        return delegate_->mediaPickerViewControllerWithSelectedItemsArray(*this,
                                                                          selectedItemsArray_);
    if (auto* presenter = presentingViewController())
        presenter->dismissViewControllerAnimatedCompletion(true);
}

}  // namespace corvanella
