/*
 * Resets and copies the two history records, and compares visit counts. A folder reset to defaults
 * gets a fresh empty list, so its list is never null.
 */
#include "browser/store/HistoryItems.h"

namespace corvanella {

void HistoryItem::resetAllValuesToDefault() {
    title_.clear();
    link_.clear();
    lastVisitedDate_.reset();
    numOfTimesVisited_ = 0;
}

void HistoryItem::replaceDataByDataFromItem(const HistoryItem& other) {
    title_ = other.title_;
    link_ = other.link_;
    lastVisitedDate_ = other.lastVisitedDate_;
    numOfTimesVisited_ = other.numOfTimesVisited_;
}

// With 3 visits here and 5 in other, the result is -1; with 5 and 5 it is 0.
int HistoryItem::compareNumOfTimesVisited(const HistoryItem& other) const {
    if (numOfTimesVisited_ < other.numOfTimesVisited_) return -1;
    return numOfTimesVisited_ > other.numOfTimesVisited_ ? 1 : 0;
}

void HistoryFolderItem::resetAllValuesToDefault() {
    name_.clear();
    itemsArray_ = std::make_shared<HistoryList>();
    date_.reset();
    // -1 marks a folder with no calendar day set.
    day_ = month_ = year_ = -1;
}

void HistoryFolderItem::replaceDataByDataFromItem(const HistoryFolderItem& other) {
    name_ = other.name_;
    // The day's list is shared, not copied, so both folders then hold the same list object.
    itemsArray_ = other.itemsArray_;
    date_ = other.date_;
    day_ = other.day_;
    month_ = other.month_;
    year_ = other.year_;
}

}  // namespace corvanella
