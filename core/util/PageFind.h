#pragma once
// Find in a page through the application's find script: the script is evaluated into the page
// before every count (a new page has none), then called by name. The searched text reaches the
// page only as the content of a string literal. Keeps which match of how many is highlighted.
// Main thread only; the page must outlive it.

#include <string>

namespace platform::web {
class WebView;
}

namespace corvanella {

class PageFind {
  public:
    explicit PageFind(platform::web::WebView& page) : page_(page) {}

    // Counts and marks `text`; nothing is highlighted yet.
    int countAllOccurencesOfString(const std::string& text);
    // One match on (wrapping around at either end), highlighted and scrolled into view.
    void highlightNextOccurenceOfString();
    void highlightPreviousOccurenceOfString();
    void removeAllHighlights();
    // The index is left where it was.
    void resetSearchOccurencesCount() { totalOccurancesOfSearchString_ = 0; }
    int totalOccurancesOfSearchString() const { return totalOccurancesOfSearchString_; }
    // From 0; -1 right after a count.
    int searchItemCurrentIndex() const { return searchItemCurrentIndex_; }

  private:
    void highlightCurrentOccurence();

    platform::web::WebView& page_;
    int totalOccurancesOfSearchString_ = 0;
    int searchItemCurrentIndex_ = -1;
};

}  // namespace corvanella
