/*
 * Turns PDF bytes into a plain HTML document with poppler. The bytes are loaded from memory and
 * refused when damaged or locked, then the title and each page's text are escaped into headings
 * and preformatted blocks. The quiet error handler is installed once per process, before the first
 * load.
 */
#include "platform/webkit/PDFPage.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <climits>
#include <memory>
#include <mutex>

#include "platform/foundation/Strings.h"

namespace platform::web {

namespace {

// The library's complaints about damaged files go nowhere: such bytes are no PDF here.
void quiet(const std::string&, void*) {}

std::string utf8(const poppler::ustring& text) {
    const auto bytes = text.to_utf8();
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

std::optional<std::string> htmlOfPDF(const std::vector<std::uint8_t>& bytes,
                                     const std::string& fallbackTitle) {
    // poppler takes the length as an int, so larger inputs are refused before the cast below;
    // empty input is no PDF either.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    static std::once_flag silenced;
    std::call_once(silenced, [] { poppler::set_debug_error_function(quiet, nullptr); });
    const std::unique_ptr<poppler::document> document(poppler::document::load_from_raw_data(
        reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())));
    if (!document || document->is_locked()) return std::nullopt;
    std::string title = utf8(document->info_key("Title"));
    // A title of only spaces and tabs counts as none.
    if (title.find_first_not_of(" \t") == std::string::npos) title = fallbackTitle;
    std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
                       fnd::stringByEscapingHTML(title) + "</title></head><body>";
    const int pages = document->pages();
    for (int i = 0; i < pages; ++i) {
        const std::unique_ptr<poppler::page> page(document->create_page(i));
        // A document of three pages gives "Page 1 of 3" through "Page 3 of 3"; a page poppler
        // cannot create keeps its heading but gets no text block.
        html += "<h2>Page " + std::to_string(i + 1) + " of " + std::to_string(pages) + "</h2>";
        if (page)
            html += "<pre style=\"white-space:pre-wrap\">" +
                    fnd::stringByEscapingHTML(utf8(page->text())) + "</pre>";
    }
    return html + "</body></html>";
}

}  // namespace platform::web
