#pragma once
// The browser history: every page finished loading (unless private browsing is on), kept in
// "history.plist" in the settings folder, most recently added first, at most 100 entries in
// the file. The store shows it arranged by day: today's entries, then one folder per earlier
// day, newest first; the grouping is made at load, so entries added while the program runs
// stay at the top until the next start.
//
// A change (a visit, a deletion) is written kSaveDelay later, so that a crash or a kill loses at
// most that much. A file that cannot be read gives an empty history and is kept aside under
// another name (said in the log, StoreFile.h); a failed write says so on the screen and keeps the
// changed mark, so the next save tries again.
// A page's title is recorded with what XML cannot hold (control characters) as spaces. The address
// bar's search runs on a worker over a snapshot of the entries taken on the main thread. Main
// thread only, but for the snapshot search.

#include <memory>
#include <string>
#include <vector>

#include "browser/store/HistoryItems.h"
#include "core/util/SaveFailureNotice.h"
#include "platform/foundation/Value.h"

namespace platform::ui {
class Image;
}

namespace corvanella {

class HistoryManager {
  public:
    static constexpr const char* kFileName = "history.plist";
    static constexpr std::size_t kMaximumSavedEntries = 100;
    static constexpr double kSaveDelay = 2.0;
    // What the store holds, as the user knows it.
    static constexpr const char* kStoreName = "Your history";

    static HistoryManager& sharedManager();

    // Records a visit, written kSaveDelay later.
    void addLinkToHistoryLinkTitle(const std::string& link, const std::string& title);
    // Writes the entries when they changed since the last write (or a write of them failed).
    void savePlistsToDisk();
    // Reads the file and arranges it for the day `today` falls on.
    void loadPlistsFromDisk(platform::fnd::Date today);
    void loadPlistsFromDisk() { loadPlistsFromDisk(platform::fnd::Date::now()); }
    // Empties the history and writes the empty file at once.
    void deleteHistory();
    // An entry or a day of the shown list's top level: it leaves the shown list and the full
    // list (a day with all its entries); written kSaveDelay later.
    void deleteHistoryItem(std::shared_ptr<HistoryNode> item);
    // Tests: as made in the home and on the device then in place (the lists handed out stay
    // the same objects); nothing waits to be written.
    void resetForTesting();

    // Copies of the entries, most recently added first, for a search on another thread.
    std::vector<HistoryItem> snapshot() const;
    // The entries whose title or address holds `text` (without regard to case), one per
    // address, in the snapshot's order; stops early when the calling thread is cancelled. Any
    // thread.
    static std::vector<HistoryItem> getHistoryItemsForSearchString(
        const std::vector<HistoryItem>& entries, const std::string& text);

    // Never null: the shown list, handed out for in-place use by the screens.
    const std::shared_ptr<HistoryList>& historyItemsArray() const { return historyItemsArray_; }
    const std::vector<std::shared_ptr<HistoryItem>>& historyItemsInternalArray() const {
        return historyItemsInternalArray_;
    }
    const std::shared_ptr<platform::ui::Image>& historyFolderImage() const {
        return historyFolderImage_;
    }
    const std::shared_ptr<platform::ui::Image>& historyFileImage() const {
        return historyFileImage_;
    }
    bool canSavePlistFlag() const { return canSavePlistFlag_; }

    static platform::fnd::Value::Array arrayFromItems(
        const std::vector<std::shared_ptr<HistoryItem>>& items);

  private:
    HistoryManager();
    void setup();
    void saveSoon();

    std::vector<std::shared_ptr<HistoryItem>> historyItemsInternalArray_;
    std::shared_ptr<HistoryList> historyItemsArray_;
    std::shared_ptr<platform::ui::Image> historyFolderImage_;
    std::shared_ptr<platform::ui::Image> historyFileImage_;
    bool canSavePlistFlag_ = false;
    SaveFailureNotice saveFailureNotice_{kStoreName};
};

}  // namespace corvanella
