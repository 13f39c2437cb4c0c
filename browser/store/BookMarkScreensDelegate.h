#pragma once
// What the bookmark and history screens report to the browser screen that opened them.
// Main thread only.

#include <memory>

namespace corvanella {

class BookMarkItem;
class BookMarksViewController;
class EditBookMarksViewController;
class HistoryItem;
class HistoryViewController;

class BookMarkScreensDelegate {
  public:
    virtual ~BookMarkScreensDelegate() = default;
    virtual void BookMarksViewControllerBookMarkSelected(
        BookMarksViewController& screen, const std::shared_ptr<BookMarkItem>& bookmark) = 0;
    virtual void HistoryViewControllerHistoryItemSelected(
        HistoryViewController& screen, const std::shared_ptr<HistoryItem>& entry) = 0;
    // The editor in add mode saved its new bookmark.
    virtual void EditBookMarksViewControllerBookMarkItemSelected(
        EditBookMarksViewController& editor, const std::shared_ptr<BookMarkItem>& bookmark) = 0;
};

}  // namespace corvanella
