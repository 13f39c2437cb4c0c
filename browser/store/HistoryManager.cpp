/*
 * Keeps the history in two lists that share their entries. The flat list is in file order, most
 * recently added first, and is what gets written. The shown list is rebuilt by each load into
 * today's entries followed by one folder per earlier day. A visit updates or adds an entry and
 * asks saveSoon for one write after kSaveDelay; deleteHistory writes at once; savePlistsToDisk
 * writes only while canSavePlistFlag_ is set. Searches copy the flat list with snapshot on the
 * main thread and filter the copies elsewhere.
 */
#include "browser/store/HistoryManager.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "browser/store/StoreFile.h"
#include "core/names/SettingsKeys.h"
#include "core/util/UtilitiesManager.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// Recorded as the title of a page that gives none.
constexpr const char* kUntitled = "Untitled";
constexpr const char* kDayFolderPattern = "EEEE, MMM d";
// The name the delayed write is registered under on the main run loop, so saveSoon,
// savePlistsToDisk and resetForTesting all find the same pending request.
constexpr const char* kSaveSoon = "savePlistsToDiskSoon";

using CalendarDay = fnd::LocalDateFormatter::CalendarDay;

// An entry without a date falls on day 0 of month 0 of year 0.
CalendarDay calendarDayOf(const fnd::LocalDateFormatter& formatter,
                          const std::optional<fnd::Date>& date) {
    // Undated entries therefore never count as today, and their folder sorts after every real day.
    return date ? formatter.calendarDay(*date) : CalendarDay{};
}

// A page's title goes into the file: what XML cannot hold reads as a space.
std::string recordedTitle(const std::string& title) {
    return title.empty() ? kUntitled : fnd::replacingCharactersXmlCannotHold(title, " ");
}

std::shared_ptr<HistoryItem> entryFrom(const fnd::Value& element) {
    auto entry = std::make_shared<HistoryItem>();
    entry->setTitle(element["title"].stringValue());
    entry->setLink(element["link"].stringValue());
    // The date is set only when the element holds one; otherwise the entry stays undated.
    if (const auto* date = element["lastVisitedDate"].date()) entry->setLastVisitedDate(*date);
    entry->setNumOfTimesVisited(static_cast<int>(element["numOfTimesVisited"].integerValue()));
    return entry;
}

}  // namespace

HistoryManager& HistoryManager::sharedManager() {
    // Made on first use and never destroyed, so no destructor runs for it at exit.
    static HistoryManager* const instance = new HistoryManager();
    return *instance;
}

HistoryManager::HistoryManager() : historyItemsArray_(std::make_shared<HistoryList>()) {
    setup();
}

void HistoryManager::resetForTesting() {
    // Cancels a pending delayed write first, so it cannot write the emptied lists. Clearing in
    // place keeps the list object that screens already hold.
    fnd::RunLoop::main().cancelPreviousPerformRequests(this, kSaveSoon);
    historyItemsArray_->clear();
    historyItemsInternalArray_.clear();
    canSavePlistFlag_ = false;
    saveFailureNotice_ = SaveFailureNotice(kStoreName);
    setup();
}

void HistoryManager::setup() {
    historyFolderImage_ = ui::Image::imageNamed("HistoryFolder.png");
    historyFileImage_ = ui::Image::imageNamed(
        UtilitiesManager::sharedInstance().is_iPad() ? "Bookmark_file.png" : "Bookmark.png");
    // What a row with the image is, to a person who cannot see it.
    if (historyFolderImage_)
        historyFolderImage_->setAccessibilityLabel(ui::localizedString("History"));
    if (historyFileImage_) historyFileImage_->setAccessibilityLabel(ui::localizedString("Page"));
    loadPlistsFromDisk();
}

// --- Visits ---

void HistoryManager::addLinkToHistoryLinkTitle(const std::string& link, const std::string& title) {
    // Nothing is recorded while the privacy setting is on, and an empty address is ignored.
    if (fnd::UserDefaults::standardUserDefaults().boolForKey(kPrivacyKey)) return;
    if (link.empty()) return;
    // Asks for the write before the lookup, so a repeat visit and a new one are both saved.
    saveSoon();
    const std::string shownTitle = recordedTitle(title);
    const auto now = fnd::Date::now();
    // Only the top level of the shown list is searched, so an address whose entry sits only inside
    // a day folder gets a new entry at the front. The entry is shared with the flat list, so
    // updating it here updates both.
    for (const auto& node : *historyItemsArray_) {
        if (node->isFolder()) continue;
        auto& entry = static_cast<HistoryItem&>(*node);
        if (entry.link() != link) continue;
        entry.setTitle(shownTitle);
        entry.setLastVisitedDate(now);
        entry.setNumOfTimesVisited(entry.numOfTimesVisited() + 1);
        return;
    }
    auto entry = std::make_shared<HistoryItem>();
    entry->setTitle(shownTitle);
    entry->setLink(link);
    entry->setLastVisitedDate(now);
    entry->setNumOfTimesVisited(1);
    // New entries go to the front of both lists, so the flat list stays most recently added first.
    historyItemsArray_->insert(historyItemsArray_->begin(), entry);
    historyItemsInternalArray_.insert(historyItemsInternalArray_.begin(), entry);
}

// --- The file ---

void HistoryManager::loadPlistsFromDisk(fnd::Date today) {
    const auto elements = readStoreFile(kFileName);
    // When nothing could be read, the lists stay as they were. Elements that are not dictionaries
    // are skipped.
    if (!elements) return;
    historyItemsInternalArray_.clear();
    for (const auto& element : *elements)
        if (element.isDictionary()) historyItemsInternalArray_.push_back(entryFrom(element));

    // One formatter for the whole load: making one is most of the cost of a date's text.
    const fnd::LocalDateFormatter formatter(kDayFolderPattern);
    const CalendarDay now = formatter.calendarDay(today);
    historyItemsArray_->clear();
    std::vector<std::shared_ptr<HistoryFolderItem>> days;
    std::map<std::tuple<int, int, int>, HistoryFolderItem*> dayOf;
    // Entries are taken in the flat list's order, so the entries inside each folder keep that
    // order, and folders are made in the order their first entry appears.
    for (const auto& entry : historyItemsInternalArray_) {
        const CalendarDay on = calendarDayOf(formatter, entry->lastVisitedDate());
        if (on.day >= now.day && on.month >= now.month && on.year >= now.year) {
            historyItemsArray_->push_back(entry);
            continue;
        }
        // operator[] inserts a null pointer for a day not seen yet, and the code below fills it
        // in. The map only finds folders; the days vector owns them.
        auto& folder = dayOf[{on.year, on.month, on.day}];
        if (folder) {
            folder->itemsArray()->push_back(entry);
            continue;
        }
        auto made = std::make_shared<HistoryFolderItem>();
        // A dated folder is named by kDayFolderPattern (weekday, month and day); an undated one
        // gets the localized "Undated".
        made->setName(entry->lastVisitedDate() ? formatter.string(*entry->lastVisitedDate())
                                               : ui::localizedString("Undated"));
        made->setDay(on.day, on.month, on.year);
        made->itemsArray()->push_back(entry);
        folder = made.get();
        days.push_back(std::move(made));
    }
    // Newest day first by (year, month, day). The sort is stable, so days that compare equal keep
    // the order they were made in.
    std::stable_sort(days.begin(), days.end(), [](const auto& a, const auto& b) {
        return std::tuple(a->year(), a->month(), a->day()) >
               std::tuple(b->year(), b->month(), b->day());
    });
    // Folders go after today's entries.
    historyItemsArray_->insert(historyItemsArray_->end(), days.begin(), days.end());
}

fnd::Value::Array HistoryManager::arrayFromItems(
    const std::vector<std::shared_ptr<HistoryItem>>& items) {
    fnd::Value::Array array;
    array.reserve(items.size());
    for (const auto& entry : items) {
        // The visit count is always written; an empty title, an empty address and a missing date
        // are left out of the element.
        fnd::Value::Dictionary element{{"numOfTimesVisited", entry->numOfTimesVisited()}};
        if (!entry->title().empty()) element["title"] = entry->title();
        if (!entry->link().empty()) element["link"] = entry->link();
        if (entry->lastVisitedDate()) element["lastVisitedDate"] = *entry->lastVisitedDate();
        array.emplace_back(std::move(element));
    }
    return array;
}

void HistoryManager::savePlistsToDisk() {
    // This write takes what a pending one would.
    fnd::RunLoop::main().cancelPreviousPerformRequests(this, kSaveSoon);
    // Nothing has changed since the last successful write, so no file is written.
    if (!canSavePlistFlag_) return;
    canSavePlistFlag_ = false;
    // Cuts the flat list itself to the newest 100, not only what is written; the shown list keeps
    // its own references.
    if (historyItemsInternalArray_.size() > kMaximumSavedEntries)
        historyItemsInternalArray_.resize(kMaximumSavedEntries);
    const auto failure = writeStoreFile(kFileName, arrayFromItems(historyItemsInternalArray_));
    // A failed write is tried again at the next save, the old file kept meanwhile.
    if (failure) canSavePlistFlag_ = true;
    // The notice is told the outcome of every write, whether it succeeded or failed.
    saveFailureNotice_.written(failure);
}

// Visits come in bursts (redirects, frames, a reload): one write, kSaveDelay after the first,
// takes them all, so a crash loses at most that much and a busy page costs one write a while.
void HistoryManager::saveSoon() {
    canSavePlistFlag_ = true;
    auto& loop = fnd::RunLoop::main();
    // A write is already pending and will take this change too, so its time stays that of the
    // first change in the burst.
    if (loop.hasPendingPerformRequest(this, kSaveSoon)) return;
    loop.performAfterDelay(this, kSaveSoon, kSaveDelay, [this] { savePlistsToDisk(); });
}

// --- Deletions ---

void HistoryManager::deleteHistory() {
    // Set first, so the write below is not skipped even when nothing else changed.
    canSavePlistFlag_ = true;
    historyItemsArray_->clear();
    historyItemsInternalArray_.clear();
    savePlistsToDisk();
}

// By value: the caller may pass an element of the list it changes.
void HistoryManager::deleteHistoryItem(std::shared_ptr<HistoryNode> item) {
    if (!item) return;
    saveSoon();
    // Removes the node from the shown list's top level by pointer; the lists inside day folders
    // are not searched here.
    std::erase(*historyItemsArray_, item);
    const auto gone = [&](const std::shared_ptr<HistoryItem>& entry) {
        // For a folder, every entry of its day leaves the flat list: a folder of 3 entries drops
        // those 3 pointers.
        if (!item->isFolder()) return entry == item;
        const auto& day = *static_cast<const HistoryFolderItem&>(*item).itemsArray();
        return std::find(day.begin(), day.end(), entry) != day.end();
    };
    std::erase_if(historyItemsInternalArray_, gone);
}

// --- Search ---

std::vector<HistoryItem> HistoryManager::snapshot() const {
    std::vector<HistoryItem> copies;
    copies.reserve(historyItemsInternalArray_.size());
    // Copies the entries, so the worker never touches objects the main thread changes.
    for (const auto& entry : historyItemsInternalArray_) copies.push_back(*entry);
    return copies;
}

std::vector<HistoryItem> HistoryManager::getHistoryItemsForSearchString(
    const std::vector<HistoryItem>& entries, const std::string& text) {
    std::vector<HistoryItem> found;
    const auto& thread = fnd::Thread::current();
    const std::string needle = fnd::lowercaseString(text);
    const auto holds = [&](const std::string& haystack) {
        // An empty search text matches nothing. Both sides are lowercased, so "NeWs" finds a title
        // holding "news".
        return !needle.empty() && fnd::lowercaseString(haystack).find(needle) != std::string::npos;
    };
    for (const auto& entry : entries) {
        // Checked before each entry: a cancelled search returns what it has found so far.
        if (thread.isCancelled()) break;
        if (!holds(entry.title()) && !holds(entry.link())) continue;
        // One result per address: the first match, which is the most recently added, wins, and
        // later matches with the same address are dropped. The check scans the results found so
        // far.
        const bool known = std::any_of(found.begin(), found.end(),
                                       [&](const auto& f) { return f.link() == entry.link(); });
        if (!known) found.push_back(entry);
    }
    return found;
}

}  // namespace corvanella
