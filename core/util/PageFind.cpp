/*
 * Finds text in a web view's page by running a script from the application's resources in that
 * page. Counting loads the script, asks it to mark every occurrence and reads back the total. The
 * next and previous steps move a current index around that total and ask the page to highlight the
 * occurrence at that index. The count must come first, because it resets the index and sets the
 * total that the steps wrap around.
 */
#include "core/util/PageFind.h"

#include <charconv>
#include <climits>

#include "core/util/ScriptLiteral.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileHandle.h"
#include "platform/webkit/WebView.h"

namespace corvanella {

namespace {

// The application resource that holds the script.
constexpr const char* kFindScriptName = "toolbar";
constexpr const char* kFindScriptType = "jpg";

std::string findScript() {
    const auto path =
        platform::fnd::Bundle::mainBundle().pathForResource(kFindScriptName, kFindScriptType);
    // A missing resource or an unreadable file gives an empty script to evaluate.
    if (!path) return {};
    const auto file = platform::fnd::FileHandle::fileHandleForReadingAtPath(*path);
    if (!file) return {};
    // The script is small; a longer file is no script of ours.
    constexpr std::size_t kLimit = 1 << 20;
    const auto contents = file->readDataOfLength(kLimit);
    return std::string(contents.begin(), contents.end());
}

// The page's answer as a whole number; 0 when it is not one.
int wholeNumber(const std::string& text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12" gives 12. "3.5", "-2", "" and any value past long long's range give 0. A value above
    // INT_MAX is capped at INT_MAX.
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return 0;
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

}  // namespace

int PageFind::countAllOccurencesOfString(const std::string& text) {
    // The index is set to -1 so that the first next step lands on occurrence 0.
    searchItemCurrentIndex_ = -1;
    // The script is evaluated before every count, so its functions are defined in whatever page is
    // loaded now.
    page_.stringByEvaluatingJavaScriptFromString(findScript());
    // The search text is escaped by scriptStringLiteralContent before it is placed between the
    // single quotes.
    page_.stringByEvaluatingJavaScriptFromString(
        "Velmantic_CountAllOccurencesOfStringForElement('" + scriptStringLiteralContent(text) +
        "')");
    totalOccurancesOfSearchString_ =
        wholeNumber(page_.stringByEvaluatingJavaScriptFromString("Velmantic_SearchResultCount"));
    return totalOccurancesOfSearchString_;
}

void PageFind::highlightNextOccurenceOfString() {
    const int count = totalOccurancesOfSearchString_;
    // With 3 occurrences, repeated steps give -1, 0, 1, 2 and then 0 again.
    searchItemCurrentIndex_ = searchItemCurrentIndex_ < count - 1 ? searchItemCurrentIndex_ + 1 : 0;
    highlightCurrentOccurence();
}

void PageFind::highlightPreviousOccurenceOfString() {
    // An index below 1 wraps to the last occurrence: with 3 occurrences, an index of 0 or -1
    // becomes 3 and then 2.
    if (searchItemCurrentIndex_ < 1) searchItemCurrentIndex_ = totalOccurancesOfSearchString_;
    --searchItemCurrentIndex_;
    highlightCurrentOccurence();
}

void PageFind::highlightCurrentOccurence() {
    const auto size = page_.frame().size;
    // The frame size is passed truncated to whole numbers. For example, index 2 in a 320.5 by 480
    // view sends (2,320,480).
    page_.stringByEvaluatingJavaScriptFromString(
        "Velmantic_HighlightOccurenceOfStringForElementAtIndex(" +
        std::to_string(searchItemCurrentIndex_) + "," +
        std::to_string(static_cast<long long>(size.width)) + "," +
        std::to_string(static_cast<long long>(size.height)) + ")");
}

void PageFind::removeAllHighlights() {
    page_.stringByEvaluatingJavaScriptFromString("Velmantic_RemoveAllHighlights()");
}

}  // namespace corvanella
