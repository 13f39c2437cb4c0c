// Find in page: the application's find script is evaluated into the page before every count (a
// new page has none), then called by name. The searched text reaches the page only as the
// content of a string literal.

#include <charconv>
#include <climits>

#include "browser/VLCRWebView.h"
#include "core/util/ScriptLiteral.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileHandle.h"

namespace corvanella {

namespace {

// The resource's name and type, as the document viewer knows them too.
constexpr const char* kFindScriptName = "toolbar";
constexpr const char* kFindScriptType = "jpg";

std::string findScript() {
    const auto path =
        platform::fnd::Bundle::mainBundle().pathForResource(kFindScriptName, kFindScriptType);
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
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return 0;
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

}  // namespace

int VLCRWebView::countAllOccurencesOfString(const std::string& text) {
    searchItemCurrentIndex_ = -1;
    stringByEvaluatingJavaScriptFromString(findScript());
    stringByEvaluatingJavaScriptFromString("Velmantic_CountAllOccurencesOfStringForElement('" +
                                           scriptStringLiteralContent(text) + "')");
    totalOccurancesOfSearchString_ =
        wholeNumber(stringByEvaluatingJavaScriptFromString("Velmantic_SearchResultCount"));
    return totalOccurancesOfSearchString_;
}

void VLCRWebView::highlightNextOccurenceOfString() {
    const int count = totalOccurancesOfSearchString_;
    searchItemCurrentIndex_ = searchItemCurrentIndex_ < count - 1 ? searchItemCurrentIndex_ + 1 : 0;
    highlightCurrentOccurence();
}

void VLCRWebView::highlightPreviousOccurenceOfString() {
    if (searchItemCurrentIndex_ < 1) searchItemCurrentIndex_ = totalOccurancesOfSearchString_;
    --searchItemCurrentIndex_;
    highlightCurrentOccurence();
}

void VLCRWebView::highlightCurrentOccurence() {
    const auto size = frame().size;
    stringByEvaluatingJavaScriptFromString(
        "Velmantic_HighlightOccurenceOfStringForElementAtIndex(" +
        std::to_string(searchItemCurrentIndex_) + "," +
        std::to_string(static_cast<long long>(size.width)) + "," +
        std::to_string(static_cast<long long>(size.height)) + ")");
}

void VLCRWebView::removeAllHighlights() {
    stringByEvaluatingJavaScriptFromString("Velmantic_RemoveAllHighlights()");
}

}  // namespace corvanella
