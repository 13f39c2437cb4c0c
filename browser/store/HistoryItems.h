#pragma once
// The records of the browser history: one visited address, and one earlier day's entries as
// the history screen shows them. An entry is shared by the store's full list and the shown
// list (or a day), so a change to it shows in both. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"

namespace corvanella {

// What the shown list holds: entries of today, then day folders.
class HistoryNode {
  public:
    virtual ~HistoryNode() = default;
    virtual bool isFolder() const = 0;
};

using HistoryList = std::vector<std::shared_ptr<HistoryNode>>;

class HistoryItem : public HistoryNode {
  public:
    HistoryItem() { resetAllValuesToDefault(); }
    bool isFolder() const override { return false; }

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& link() const { return link_; }
    void setLink(std::string link) { link_ = std::move(link); }
    const std::optional<platform::fnd::Date>& lastVisitedDate() const { return lastVisitedDate_; }
    void setLastVisitedDate(std::optional<platform::fnd::Date> date) { lastVisitedDate_ = date; }
    int numOfTimesVisited() const { return numOfTimesVisited_; }
    void setNumOfTimesVisited(int visits) { numOfTimesVisited_ = visits; }

    void resetAllValuesToDefault();
    void replaceDataByDataFromItem(const HistoryItem& other);
    // -1, 0 or 1 as this entry has fewer, as many or more visits.
    int compareNumOfTimesVisited(const HistoryItem& other) const;

  private:
    std::string title_;
    std::string link_;
    std::optional<platform::fnd::Date> lastVisitedDate_;
    int numOfTimesVisited_ = 0;
};

class HistoryFolderItem : public HistoryNode {
  public:
    HistoryFolderItem() { resetAllValuesToDefault(); }
    bool isFolder() const override { return true; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // Never null; shared with the screen that shows the day.
    const std::shared_ptr<HistoryList>& itemsArray() const { return itemsArray_; }
    const std::optional<platform::fnd::Date>& date() const { return date_; }
    int day() const { return day_; }
    int month() const { return month_; }
    int year() const { return year_; }
    void setDay(int day, int month, int year) {
        day_ = day;
        month_ = month;
        year_ = year;
    }

    void resetAllValuesToDefault();
    void replaceDataByDataFromItem(const HistoryFolderItem& other);

  private:
    std::string name_;
    std::shared_ptr<HistoryList> itemsArray_;
    std::optional<platform::fnd::Date> date_;
    int day_ = -1;
    int month_ = -1;
    int year_ = -1;
};

}  // namespace corvanella
