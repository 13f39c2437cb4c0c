#pragma once
// Stands in for the platform's PDF viewer: a PDF file opened as a document (with its password
// when the file is protected by the standard security handler) and a screen that shows it.
// The document knows whether a file is protected and whether a password opens it; the screen
// keeps the document and its page count, and draws nothing. Any thread for the document; the
// screen belongs to the main thread.
//
// Passwords: the user password of the standard handler, revisions 2 to 4 (RC4) and 6 (AES-256).
// Revision 5 and other handlers do not open.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/ViewController.h"

namespace platform::services {

class PDFDocument {
  public:
    // Whether the file names an encryption dictionary in its trailer.
    static bool isPasswordProtectedAtPath(const std::string& path);
    static bool passwordOpensDocumentAtPath(const std::string& path, const std::string& password);
    // Nothing when the file is no PDF, or when it is protected and the password does not open it.
    static std::shared_ptr<PDFDocument> documentWithFilePathPassword(
        const std::string& path, const std::optional<std::string>& password);

    const std::string& filePath() const { return filePath_; }
    std::size_t pageCount() const { return pageCount_; }

    PDFDocument(std::string filePath, std::size_t pageCount)
        : filePath_(std::move(filePath)), pageCount_(pageCount) {}

  private:
    std::string filePath_;
    std::size_t pageCount_;
};

class PDFViewController;

class PDFViewControllerDelegate {
  public:
    virtual ~PDFViewControllerDelegate() = default;
    // The viewer's Done button: the delegate closes it.
    virtual void dismissPDFViewController(PDFViewController&) = 0;
};

class PDFViewController : public ui::ViewController {
  public:
    explicit PDFViewController(std::shared_ptr<PDFDocument> document);

    const std::shared_ptr<PDFDocument>& document() const { return document_; }
    PDFViewControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(PDFViewControllerDelegate* delegate) { delegate_ = delegate; }
    bool simulateDoneButtonTap();

    // The document's name and the Done button; it draws no pages.
    void loadView() override;

  private:
    std::shared_ptr<PDFDocument> document_;
    PDFViewControllerDelegate* delegate_ = nullptr;
};

}  // namespace platform::services
