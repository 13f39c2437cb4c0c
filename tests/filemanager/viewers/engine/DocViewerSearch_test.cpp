// The document viewer's text search on the real engine, against documents in a temporary
// Documents folder: the action sheet's "Search In Document" brings the search text bar, Search
// counts and highlights the first match, the controls step with wrap-around, a missing text
// disables them, any text is only matched and never run, and a PDF offers no search.
#include <gtest/gtest.h>

#include <chrono>

#include "core/filestore/FileItem.h"
#include "core/filestore/FileManager.h"
#include "filemanager/viewers/DocViewerViewController.h"
#include "platform/foundation/Path.h"
#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/SegmentedControl.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/Toolbar.h"
#include "platform/uikit/TouchSimulation.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/WebEngine.h"
#include "tests/support/FindHighlights.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"

namespace corvanella {
namespace {

namespace ui = platform::ui;

constexpr const char* kTitle = "Minutes";

class DocViewerSearchOnTheEngine : public ::testing::Test {
  protected:
    ~DocViewerSearchOnTheEngine() override {
        for (const auto& sheet : ui::ActionSheet::shownSheets())
            sheet->dismissWithClickedButtonIndexAnimated(-1, false);
        window->setRootViewController(nullptr);
        viewer.reset();
        platform::web::WebEngine::shutdownShared();
    }

    // Opens the file in the viewer on screen and waits for the engine to show it.
    bool open(const std::string& name, const std::string& contents) {
        home.writeFile("Documents/" + name, contents);
        auto item = std::make_shared<FileItem>();
        item->setName(name);
        item->setFolderPath("");
        item->setType(FileManager::getFileTypeForExtension(platform::fnd::pathExtension(name)));
        viewer = std::make_shared<DocViewerViewController>();
        window->setRootViewController(viewer);
        window->makeKeyAndVisible();
        viewer->setFileItem(item);
        viewer->reload();
        return waitFor([this] {
            return !viewer->docViewerWebView()->isLoading() && evaluate("document.title") == kTitle;
        });
    }
    std::string evaluate(const std::string& script) {
        return viewer->docViewerWebView()->stringByEvaluatingJavaScriptFromString(script);
    }
    // Virtual time moves on only while the engine has nothing to say; the bound only stops a
    // hang.
    bool waitFor(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            time.runUntil(done, 0.05);
        }
        return true;
    }
    std::shared_ptr<ui::ActionSheet> actionSheet() {
        if (!viewer->actionBarButton()->simulateTap()) return nullptr;
        return viewer->commonActionSheet();
    }
    // The action sheet's entry, then the text typed and searched with the return key or the
    // bar's Search button.
    void search(const std::string& text, bool withTheButton = false) {
        const auto sheet = actionSheet();
        ASSERT_NE(sheet, nullptr);
        const long entry = sheet->indexOfButtonWithTitle("Search In Document");
        ASSERT_GE(entry, 0);
        ASSERT_TRUE(sheet->simulateButtonTap(entry));
        const auto& field = viewer->searchTextField();
        ASSERT_TRUE(field->isFirstResponder());
        ASSERT_TRUE(viewer->searchTextToolBar()->superview());
        ASSERT_TRUE(field->simulateTyping(text));
        if (withTheButton) {
            ASSERT_TRUE(viewer->searchTextToolBar()->items().at(1)->simulateTap());
        } else {
            ASSERT_TRUE(field->simulateReturnKey());
        }
        EXPECT_FALSE(field->isFirstResponder());
        EXPECT_FALSE(viewer->searchTextToolBar()->superview());
        ASSERT_FALSE(viewer->searchControlsToolBar()->hidden());
    }
    std::string label() { return viewer->searchLabel()->text(); }
    void step(long segment) {
        ASSERT_TRUE(viewer->searchControlsSegmentedControl()->simulateTapOnSegment(segment));
    }
    int highlighted() { return test::highlightedMatch(*viewer->docViewerWebView()); }
    std::string paintedMatches() { return test::paintedMatches(*viewer->docViewerWebView()); }

    test::TempHome home;
    test::VirtualTime time;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<DocViewerViewController> viewer;
};

TEST_F(DocViewerSearchOnTheEngine, ThreeMatchesAreSteppedWithWrapAroundUntilDone) {
    ASSERT_TRUE(open("minutes.html",
                     "<title>Minutes</title><p>Budget first.</p>"
                     "<p style='margin-top:3000px'>The budget again.</p>"
                     "<p>BUDGET last.</p>"));
    search("budget");
    EXPECT_EQ(label(), "1 of 3 Matches");
    EXPECT_TRUE(viewer->searchControlsSegmentedControl()->enabled());
    EXPECT_EQ(highlighted(), 0);
    EXPECT_EQ(paintedMatches(), "3");
    step(1);
    step(1);
    EXPECT_EQ(label(), "3 of 3 Matches");
    EXPECT_EQ(highlighted(), 2);
    step(1);
    EXPECT_EQ(label(), "1 of 3 Matches");
    step(0);
    EXPECT_EQ(label(), "3 of 3 Matches");
    EXPECT_EQ(highlighted(), 2);

    // Done fades the bar out and clears the marks.
    ASSERT_TRUE(viewer->searchControlsToolBar()->items().back()->simulateTap());
    EXPECT_EQ(paintedMatches(), "0");
    time.runFor(0.5);
    EXPECT_TRUE(viewer->searchControlsToolBar()->hidden());
    EXPECT_EQ(viewer->searchControlsToolBar()->alpha(), 1.0);
}

TEST_F(DocViewerSearchOnTheEngine, NoMatchDisablesTheStepsAndATapOrALoadEndsTheSearch) {
    ASSERT_TRUE(open("empty.html", "<title>Minutes</title><p>Nothing to see.</p>"));
    search("budget", true);
    EXPECT_EQ(label(), "No matches found");
    EXPECT_FALSE(viewer->searchControlsSegmentedControl()->enabled());

    // A single tap on the page hides the controls bar, once a double tap is ruled out.
    search("see");
    EXPECT_EQ(label(), "1 of 1 Matches");
    const auto& page = *viewer->docViewerWebView();
    ASSERT_NE(ui::simulateTap(*viewer->view(), page.frame().center(), 2), nullptr);
    time.runFor(0.5);
    EXPECT_FALSE(viewer->searchControlsToolBar()->hidden());  // a double tap leaves it
    ASSERT_NE(ui::simulateTap(*viewer->view(), page.frame().center()), nullptr);
    time.runFor(0.5);
    EXPECT_TRUE(viewer->searchControlsToolBar()->hidden());
    EXPECT_EQ(paintedMatches(), "0");

    // The next load ends a search.
    search("see");
    viewer->reload();
    EXPECT_TRUE(viewer->searchControlsToolBar()->hidden());
}

TEST_F(DocViewerSearchOnTheEngine, ASearchTextIsOnlyMatchedNeverRun) {
    ASSERT_TRUE(open("quotes.html",
                     "<title>Minutes</title><p>it's a \"quote\" back\\slash "
                     "&lt;/script&gt;&lt;script&gt;window.ran=1&lt;/script&gt; a.*b</p>"));
    for (const std::string text :
         {"it's", "\"quote\"", "back\\slash", "</script><script>window.ran=1</script>", "a.*b",
          "'); window.ran=1; ('"}) {
        search(text);
        EXPECT_EQ(label(), text.starts_with("')") ? "No matches found" : "1 of 1 Matches") << text;
        EXPECT_EQ(evaluate("String(window.ran === undefined)"), "true") << text;
    }
}

TEST_F(DocViewerSearchOnTheEngine, APDFOffersPrintAloneAndATextDocumentBothEntries) {
    ASSERT_TRUE(open("minutes.html", "<title>Minutes</title><p>text</p>"));
    auto sheet = actionSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_GE(sheet->indexOfButtonWithTitle("Search In Document"), 0);
    ASSERT_TRUE(sheet->simulateButtonTap(sheet->cancelButtonIndex()));

    // The PDF's page is not waited for: the entries depend on the file's type alone.
    home.writeFile("Documents/report.pdf", "%PDF-1.4\n");
    auto pdf = std::make_shared<FileItem>();
    pdf->setName("report.pdf");
    pdf->setFolderPath("");
    pdf->setType(FileManager::getFileTypeForExtension("pdf"));
    ASSERT_EQ(pdf->type(), 11);
    viewer->setFileItem(pdf);
    viewer->reload();
    sheet = actionSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->indexOfButtonWithTitle("Search In Document"), -1);
    EXPECT_GE(sheet->indexOfButtonWithTitle("Print"), 0);
    EXPECT_EQ(sheet->numberOfButtons(), 2);
}

}  // namespace
}  // namespace corvanella
