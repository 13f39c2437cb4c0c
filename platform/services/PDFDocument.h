#pragma once
// Stands in for the platform's PDF viewer: a PDF file opened as a document (with its password
// when the file is locked) and a screen that shows it, page by page, as text. The file is read
// by the PDF library as it needs it (cross-reference table, then one page at a time), never
// whole, so opening a large file costs little memory; it still takes time, so callers open
// documents and read pages off the main thread. A document may be used from any thread, one
// call at a time (it serialises them itself); the screen belongs to the main thread.

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/ViewController.h"

namespace poppler {
class document;
}

namespace platform::fnd {
class Thread;
}

namespace platform::ui {
class Button;
class Label;
}  // namespace platform::ui

namespace platform::services {

class PDFDocument {
  public:
    // Whether the file is a PDF that opens only with a password.
    static bool isPasswordProtectedAtPath(const std::string& path);
    static bool passwordOpensDocumentAtPath(const std::string& path, const std::string& password);
    // Nothing when the file is no PDF, or when it is locked and the password does not open it.
    static std::shared_ptr<PDFDocument> documentWithFilePathPassword(
        const std::string& path, const std::optional<std::string>& password);

    explicit PDFDocument(std::string filePath, std::unique_ptr<poppler::document> document);
    ~PDFDocument();

    const std::string& filePath() const { return filePath_; }
    std::size_t pageCount() const { return pageCount_; }
    // The text of the page at `index` (from 0) in reading order, UTF-8; empty for a page
    // without text or outside the document.
    std::string pageText(std::size_t index) const;

  private:
    std::string filePath_;
    std::unique_ptr<poppler::document> document_;
    std::size_t pageCount_;
    mutable std::mutex mutex_;
};

class PDFViewController;

class PDFViewControllerDelegate {
  public:
    virtual ~PDFViewControllerDelegate() = default;
    // The viewer's Done button: the delegate closes it.
    virtual void dismissPDFViewController(PDFViewController&) = 0;
};

// The document's name, "Page 2 of 5", and the page's text a screen at a time; "Previous" and
// "Next" page through the screens of a page and on to the neighbouring pages. A page's text is
// read on a worker the first time it is shown.
class PDFViewController : public ui::ViewController {
  public:
    // Lines of text that one screen holds, and characters that one line holds.
    static constexpr std::size_t kLinesPerScreen = 10;
    static constexpr std::size_t kCharactersPerLine = 40;

    explicit PDFViewController(std::shared_ptr<PDFDocument> document);
    ~PDFViewController() override;

    const std::shared_ptr<PDFDocument>& document() const { return document_; }
    PDFViewControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(PDFViewControllerDelegate* delegate) { delegate_ = delegate; }
    bool simulateDoneButtonTap();

    std::size_t pageIndex() const { return pageIndex_; }
    // The lines of the page's text on screen; empty while the page is being read.
    std::vector<std::string> shownLines() const;
    bool isReadingPage() const { return reading_ != nullptr; }
    // Each answers whether it moved.
    bool showNextScreen();
    bool showPreviousScreen();

    void loadView() override;

  private:
    enum class Landing { FirstScreen, LastScreen };
    void readPage(std::size_t index, Landing landing);
    void pageRead(std::size_t index, Landing landing, std::vector<std::string> lines);
    void refresh();
    std::size_t screenCount() const;

    std::shared_ptr<PDFDocument> document_;
    PDFViewControllerDelegate* delegate_ = nullptr;
    std::size_t pageIndex_ = 0;
    std::size_t screenIndex_ = 0;
    std::vector<std::string> pageLines_;
    std::shared_ptr<fnd::Thread> reading_;
    std::vector<std::shared_ptr<ui::Label>> labels_;
    std::shared_ptr<ui::Button> previousButton_;
    std::shared_ptr<ui::Button> nextButton_;
};

// A page's text cut into lines of at most `width` characters, broken at blanks where a line
// has one; blank lines at either end are dropped.
std::vector<std::string> wrapPageText(const std::string& text, std::size_t width);

}  // namespace platform::services
