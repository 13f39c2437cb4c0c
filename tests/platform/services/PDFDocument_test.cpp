// PDF files as their producers write them: pages and their text, passwords of the standard
// handler as qpdf sets them, files that are no PDF, and a large file that is read only where
// the document needs it. Then the viewer's screens of text and its paging.
#include "platform/services/PDFDocument.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "tests/support/PdfFiles.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"

namespace platform::services {
namespace {

namespace fs = std::filesystem;
using corvanella::test::PdfPage;
using corvanella::test::writePdfFile;
using Lines = std::vector<std::string>;

class PDFFiles : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return (home.path() / name).string(); }
    // The plain file protected by qpdf with the user password "secret" (none: empty).
    std::string protect(const std::string& plain, const std::string& name, int keyBits,
                        const std::string& user = "secret") {
        const std::string target = path(name);
        const std::string command =
            "qpdf --allow-weak-crypto --encrypt '" + user + "' owner " + std::to_string(keyBits) +
            (keyBits == 128 ? " --use-aes=n" : "") + " -- '" + plain + "' '" + target + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return target;
    }
    // Bytes this process has read from files so far.
    static std::uint64_t bytesRead() {
        std::ifstream io("/proc/self/io");
        std::string key;
        std::uint64_t value = 0;
        while (io >> key >> value)
            if (key == "rchar:") return value;
        return 0;
    }

    corvanella::test::TempHome home;
    corvanella::test::VirtualTime time;
};

TEST_F(PDFFiles, PagesAreCountedAndTheirTextReadOneAtATime) {
    const auto file = path("book.pdf");
    writePdfFile(file, {{{"Chapter One", "It was a (dark) night."}}, {{}}, {{"The End"}}});
    ASSERT_FALSE(PDFDocument::isPasswordProtectedAtPath(file));
    EXPECT_TRUE(PDFDocument::passwordOpensDocumentAtPath(file, "anything"));
    const auto document = PDFDocument::documentWithFilePathPassword(file, std::nullopt);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->filePath(), file);
    EXPECT_EQ(document->pageCount(), 3u);
    const auto lines = [&](std::size_t page) { return wrapPageText(document->pageText(page), 80); };
    EXPECT_EQ(lines(0), (Lines{"Chapter One", "It was a (dark) night."}));
    EXPECT_EQ(lines(1), Lines{});
    EXPECT_EQ(lines(2), Lines{"The End"});
    EXPECT_EQ(document->pageText(3), "");
}

TEST_F(PDFFiles, ALockedFileOpensWithItsPasswordOnly) {
    const auto plain = path("plain.pdf");
    writePdfFile(plain, {{{"Secret plans"}}});
    const struct {
        const char* name;
        int keyBits;
        const char* user;
        bool locked;
    } cases[] = {
        {"rc4-40.pdf", 40, "secret", true},
        {"rc4-128.pdf", 128, "secret", true},
        {"aes-256.pdf", 256, "secret", true},
        {"owner-only.pdf", 256, "", false},  // no user password: it opens as it is
    };
    for (const auto& c : cases) {
        const auto file = protect(plain, c.name, c.keyBits, c.user);
        EXPECT_EQ(PDFDocument::isPasswordProtectedAtPath(file), c.locked) << c.name;
        EXPECT_EQ(PDFDocument::passwordOpensDocumentAtPath(file, "wrong"), !c.locked) << c.name;
        EXPECT_TRUE(PDFDocument::passwordOpensDocumentAtPath(file, c.user)) << c.name;
        EXPECT_EQ(PDFDocument::documentWithFilePathPassword(file, "wrong") == nullptr, c.locked)
            << c.name;
        const auto document = PDFDocument::documentWithFilePathPassword(file, c.user);
        ASSERT_NE(document, nullptr) << c.name;
        EXPECT_EQ(wrapPageText(document->pageText(0), 80), Lines{"Secret plans"}) << c.name;
    }
}

TEST_F(PDFFiles, WhatIsNoPDFOpensNothing) {
    std::ofstream(path("notes.pdf")) << "just some notes\n";
    std::ofstream(path("cut.pdf")) << "%PDF-1.4\n1 0 obj\n<< /Type /Catalog";
    ASSERT_EQ(::mkfifo(path("pipe.pdf").c_str(), 0644), 0);
    fs::create_directory(path("folder.pdf"));
    for (const char* name : {"notes.pdf", "cut.pdf", "pipe.pdf", "folder.pdf", "missing.pdf"}) {
        EXPECT_FALSE(PDFDocument::isPasswordProtectedAtPath(path(name))) << name;
        EXPECT_FALSE(PDFDocument::passwordOpensDocumentAtPath(path(name), "")) << name;
        EXPECT_EQ(PDFDocument::documentWithFilePathPassword(path(name), std::nullopt), nullptr)
            << name;
    }
}

// A file of 256 MiB whose pages lie behind a large stream: checking it, opening it and reading
// its page read a small part of it.
TEST_F(PDFFiles, ALargeFileIsReadOnlyWhereTheDocumentNeedsIt) {
    constexpr std::uint64_t kPadding = 256ull << 20;
    const auto file = path("large.pdf");
    writePdfFile(file, {{{"After the padding"}}}, kPadding);
    ASSERT_GT(fs::file_size(file), kPadding);
    const std::uint64_t before = bytesRead();
    EXPECT_FALSE(PDFDocument::isPasswordProtectedAtPath(file));
    const auto document = PDFDocument::documentWithFilePathPassword(file, std::nullopt);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(wrapPageText(document->pageText(0), 80), Lines{"After the padding"});
    EXPECT_LT(bytesRead() - before, kPadding / 16);
}

TEST(PageText, LinesAreWrappedAtBlanksAndKeepTheirCharactersWhole) {
    const struct {
        std::string text;
        std::size_t width;
        Lines lines;
    } cases[] = {
        {"one two three four", 9, {"one two", "three", "four"}},
        {"\n\nfirst\r\n\nsecond\f third\n\n", 20, {"first", "", "second", " third"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"\u00e9t\u00e9 \u00e0 la plage", 5, {"\u00e9t\u00e9 \u00e0", "la", "plage"}},
        {"", 10, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(wrapPageText(c.text, c.width), c.lines) << c.text;
}

class Viewer : public PDFFiles {
  protected:
    std::shared_ptr<PDFViewController> open(const std::vector<PdfPage>& pages) {
        writePdfFile(path("doc.pdf"), pages);
        auto viewer = std::make_shared<PDFViewController>(
            PDFDocument::documentWithFilePathPassword(path("doc.pdf"), std::nullopt));
        viewer->view();
        settle(*viewer);
        return viewer;
    }
    void settle(PDFViewController& viewer) {
        ASSERT_TRUE(time.runUntil([&] { return !viewer.isReadingPage(); }, 10));
    }
    // What the screen's labels read, top down, without the empty ones.
    static Lines screenText(PDFViewController& viewer) {
        Lines shown;
        for (const auto& view : viewer.view()->subviews())
            if (const auto label = std::dynamic_pointer_cast<ui::Label>(view);
                label && !label->text().empty())
                shown.push_back(label->text());
        return shown;
    }
    static std::shared_ptr<ui::Button> button(PDFViewController& viewer, const std::string& title) {
        for (const auto& view : viewer.view()->subviews())
            if (const auto b = std::dynamic_pointer_cast<ui::Button>(view);
                b && b->titleForState(ui::kControlStateNormal) == title)
                return b;
        return nullptr;
    }
    // A finger on the button, then the page it asked for.
    void tap(PDFViewController& viewer, const std::string& title) {
        const auto b = button(viewer, title);
        ASSERT_NE(b, nullptr) << title;
        ASSERT_TRUE(b->enabled()) << title;
        b->simulateTap();  // the buttons wait while the page is read
        settle(viewer);
    }
};

TEST_F(Viewer, APageShowsAScreenOfTextAtATimeAndPagingCrossesPages) {
    const std::size_t perScreen = PDFViewController::kLinesPerScreen;
    PdfPage first, second{{"Second page"}};
    for (std::size_t i = 1; i <= perScreen + 2; ++i)
        first.lines.push_back("Line " + std::to_string(i));
    const auto viewer = open({first, second});
    auto expected = Lines{"doc.pdf", "Page 1 of 2"};
    expected.insert(expected.end(), first.lines.begin(), first.lines.begin() + perScreen);
    EXPECT_EQ(screenText(*viewer), expected);
    EXPECT_FALSE(button(*viewer, "Previous")->enabled());

    tap(*viewer, "Next");  // the rest of the first page
    EXPECT_EQ(screenText(*viewer),
              (Lines{"doc.pdf", "Page 1 of 2", "Line " + std::to_string(perScreen + 1),
                     "Line " + std::to_string(perScreen + 2)}));
    tap(*viewer, "Next");
    EXPECT_EQ(screenText(*viewer), (Lines{"doc.pdf", "Page 2 of 2", "Second page"}));
    EXPECT_FALSE(button(*viewer, "Next")->enabled());
    EXPECT_FALSE(viewer->showNextScreen());
    // Back onto the first page's last screen.
    tap(*viewer, "Previous");
    EXPECT_EQ(viewer->pageIndex(), 0u);
    EXPECT_EQ(viewer->shownLines(), (Lines{"Line " + std::to_string(perScreen + 1),
                                           "Line " + std::to_string(perScreen + 2)}));
}

TEST_F(Viewer, APageWithoutTextSaysSo) {
    const auto viewer = open({{{}}});
    EXPECT_EQ(screenText(*viewer), (Lines{"doc.pdf", "Page 1 of 1", "This page has no text."}));
    EXPECT_FALSE(button(*viewer, "Next")->enabled());
}

}  // namespace
}  // namespace platform::services
