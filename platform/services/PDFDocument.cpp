/*
 * Opens PDF files through poppler and shows their text a screen at a time. Every way in goes
 * through load, which accepts only regular files, silences poppler's error output once and tries a
 * password as both owner and user password; the static queries differ only in how they read the
 * lock afterwards. PDFViewController reads one page on a detached worker, wraps it into lines,
 * posts them back to the main run loop, and refresh redraws labels and buttons from the page,
 * screen and reading state.
 */
#include "platform/services/PDFDocument.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "platform/foundation/Path.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Thread.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/StandInScreen.h"

namespace platform::services {

namespace {

// The library's complaints about damaged files go nowhere: a file that does not open is
// answered as such.
void quiet(const std::string&, void*) {}

// Only regular files: a FIFO or a device would block the reader or never end.
std::unique_ptr<poppler::document> load(const std::string& path, const std::string& password) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return nullptr;
    static std::once_flag silenced;
    // call_once installs the handler exactly once, even when documents are opened on several
    // threads at the same time.
    std::call_once(silenced, [] { poppler::set_debug_error_function(quiet, nullptr); });
    // A file without a user password opens whatever is typed.
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path));
    // The password goes in as both owner and user password; an empty one leaves a locked document
    // locked.
    if (document && document->is_locked() && !password.empty())
        document->unlock(password, password);
    return document;
}

// Where a line of at most `width` code points ends, at a blank when it has one.
std::size_t lineEnd(const std::string& text, std::size_t from, std::size_t width) {
    // Each turn takes one code point; for width 5, "ab cdefg" stops at 'f' and breaks at the blank
    // at 2, "hello world" stops on the blank at 5 and ends there, and "helloworld" with no blank
    // is cut after 5 points.
    std::size_t at = from, points = 0, lastBlank = std::string::npos;
    while (at < text.size() && points < width) {
        if (text[at] == ' ') lastBlank = at;
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
        ++points;
    }
    if (at >= text.size() || text[at] == ' ' || lastBlank == std::string::npos) return at;
    return lastBlank;
}

}  // namespace

std::vector<std::string> wrapPageText(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // <= lets a text ending in a break, or an empty text, still yield its last, empty paragraph,
    // which the trimming below then drops.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n\f", start);
        if (end == std::string::npos) end = text.size();
        const std::string paragraph = text.substr(start, end - start);
        std::size_t from = 0;
        // do-while: an empty paragraph still yields one empty line, keeping blank lines between
        // paragraphs.
        do {
            // The floor of 1 keeps width 0 from returning `from` unchanged and looping forever.
            const std::size_t stop = lineEnd(paragraph, from, std::max<std::size_t>(width, 1));
            lines.push_back(paragraph.substr(from, stop - from));
            from = stop;
            while (from < paragraph.size() && paragraph[from] == ' ') ++from;
        } while (from < paragraph.size());
        // "\r\n" is one break.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    // Blank lines at the end, then at the start, are removed; a line of only spaces and tabs
    // counts as blank.
    const auto blank = [](const std::string& line) {
        return line.find_first_not_of(" \t") == std::string::npos;
    };
    while (!lines.empty() && blank(lines.back())) lines.pop_back();
    const auto first = std::find_if_not(lines.begin(), lines.end(), blank);
    lines.erase(lines.begin(), first);
    return lines;
}

bool PDFDocument::isPasswordProtectedAtPath(const std::string& path) {
    const auto document = load(path, {});
    return document && document->is_locked();
}

bool PDFDocument::passwordOpensDocumentAtPath(const std::string& path,
                                              const std::string& password) {
    const auto document = load(path, password);
    return document && !document->is_locked();
}

std::shared_ptr<PDFDocument> PDFDocument::documentWithFilePathPassword(
    const std::string& path, const std::optional<std::string>& password) {
    auto document = load(path, password.value_or(""));
    if (!document || document->is_locked()) return nullptr;
    return std::make_shared<PDFDocument>(path, std::move(document));
}

// The document must not be null: its page count is read here once, with a negative count taken as
// 0.
PDFDocument::PDFDocument(std::string filePath, std::unique_ptr<poppler::document> document)
    : filePath_(std::move(filePath)),
      document_(std::move(document)),
      pageCount_(static_cast<std::size_t>(std::max(document_->pages(), 0))) {}

PDFDocument::~PDFDocument() = default;

std::string PDFDocument::pageText(std::size_t index) const {
    if (index >= pageCount_) return {};
    const std::lock_guard lock(mutex_);
    const std::unique_ptr<poppler::page> page(document_->create_page(static_cast<int>(index)));
    if (!page) return {};
    const poppler::byte_array utf8 =
        page->text(poppler::rectf(), poppler::page::physical_layout).to_utf8();
    return std::string(utf8.begin(), utf8.end());
}

PDFViewController::PDFViewController(std::shared_ptr<PDFDocument> document)
    : ui::ViewController("PDFViewController"), document_(std::move(document)) {
    setTitle(document_ ? fnd::lastPathComponent(document_->filePath()) : std::string());
    setHidesBottomBarWhenPushed(true);
}

// A page still being read finishes on its worker; its result then finds no screen.
PDFViewController::~PDFViewController() = default;

void PDFViewController::loadView() {
    // The name, the page line, then the lines of text.
    std::vector<std::string> lines{title(), std::string()};
    // Row 0 is the title, row 1 the page line, rows 2 to 11 the text.
    lines.resize(2 + kLinesPerScreen);
    // Wraps a member function in a button action that holds only a weak pointer, so a tap after
    // the controller is gone does nothing.
    const auto action = [weak = weak_from_this()](bool (PDFViewController::*step)()) {
        return [weak, step] {
            if (const auto self = weak.lock()) (static_cast<PDFViewController&>(*self).*step)();
        };
    };
    auto screen =
        ui::makeStandInScreen(lines, {{"Previous", action(&PDFViewController::showPreviousScreen)},
                                      {"Next", action(&PDFViewController::showNextScreen)},
                                      {"Done", action(&PDFViewController::simulateDoneButtonTap)}});
    labels_ = std::move(screen.lines);
    // The Previous and Next buttons are found by their titles, so refresh can enable and disable
    // them.
    for (const auto& subview : screen.view->subviews())
        if (const auto button = std::dynamic_pointer_cast<ui::Button>(subview)) {
            const auto name = button->titleForState(ui::kControlStateNormal);
            if (name == "Previous") previousButton_ = button;
            if (name == "Next") nextButton_ = button;
        }
    setView(screen.view);
    // A document without pages reads nothing; refresh then shows "No pages".
    if (document_ && document_->pageCount() > 0) readPage(0, Landing::FirstScreen);
    refresh();
}

std::vector<std::string> PDFViewController::shownLines() const {
    if (reading_) return {};
    const std::size_t first = std::min(screenIndex_ * kLinesPerScreen, pageLines_.size());
    const std::size_t last = std::min(first + kLinesPerScreen, pageLines_.size());
    return {pageLines_.begin() + static_cast<std::ptrdiff_t>(first),
            pageLines_.begin() + static_cast<std::ptrdiff_t>(last)};
}

std::size_t PDFViewController::screenCount() const {
    // At least one screen, so an empty page has screen 0 to land on; 23 lines give (23 + 9) / 10 =
    // 3.
    return std::max<std::size_t>(1, (pageLines_.size() + kLinesPerScreen - 1) / kLinesPerScreen);
}

bool PDFViewController::showNextScreen() {
    if (reading_ || !document_) return false;
    if (screenIndex_ + 1 < screenCount()) {
        ++screenIndex_;
        refresh();
        return true;
    }
    if (pageIndex_ + 1 >= document_->pageCount()) return false;
    readPage(pageIndex_ + 1, Landing::FirstScreen);
    return true;
}

bool PDFViewController::showPreviousScreen() {
    if (reading_ || !document_) return false;
    if (screenIndex_ > 0) {
        --screenIndex_;
        refresh();
        return true;
    }
    if (pageIndex_ == 0) return false;
    readPage(pageIndex_ - 1, Landing::LastScreen);
    return true;
}

void PDFViewController::readPage(std::size_t index, Landing landing) {
    // pageIndex_ is set before the read starts, so pageRead can drop a result for any other page.
    pageIndex_ = index;
    const auto weak = weak_from_this();
    reading_ = fnd::Thread::detach(
        [weak, document = document_, index, landing] {
            auto lines = wrapPageText(document->pageText(index), kCharactersPerLine);
            // The lines are handed to the main run loop, since the controller's state belongs to
            // the main thread.
            fnd::RunLoop::main().post([weak, index, landing, lines = std::move(lines)]() mutable {
                if (const auto self = weak.lock())
                    static_cast<PDFViewController&>(*self).pageRead(index, landing,
                                                                    std::move(lines));
            });
        },
        "PDF page");
    refresh();
}

void PDFViewController::pageRead(std::size_t index, Landing landing,
                                 std::vector<std::string> lines) {
    if (index != pageIndex_) return;
    reading_ = nullptr;
    pageLines_ = std::move(lines);
    // screenCount() is at least 1, so LastScreen never goes below 0.
    screenIndex_ = landing == Landing::LastScreen ? screenCount() - 1 : 0;
    refresh();
}

void PDFViewController::refresh() {
    if (labels_.size() < 2) return;
    const std::size_t pages = document_ ? document_->pageCount() : 0;
    labels_[1]->setText(pages == 0 ? "No pages"
                                   : fnd::formatString("Page %lu of %lu", {pageIndex_ + 1, pages}));
    const auto shown = shownLines();
    for (std::size_t i = 0; i + 2 < labels_.size(); ++i)
        labels_[i + 2]->setText(i < shown.size() ? shown[i] : std::string());
    // A status message overrides the first text row, which shownLines leaves empty while reading.
    if (reading_)
        labels_[2]->setText("Reading page...");
    else if (pages > 0 && pageLines_.empty())
        labels_[2]->setText("This page has no text.");
    const bool morePages = pageIndex_ + 1 < pages;
    if (previousButton_)
        previousButton_->setEnabled(!reading_ && (screenIndex_ > 0 || pageIndex_ > 0));
    if (nextButton_)
        nextButton_->setEnabled(!reading_ && (screenIndex_ + 1 < screenCount() || morePages));
}

bool PDFViewController::simulateDoneButtonTap() {
    // Without a delegate nothing closes the viewer, and the tap reports false.
    if (!delegate_) return false;
    delegate_->dismissPDFViewController(*this);
    return true;
}

}  // namespace platform::services
