// Find in page on the real engine against pages served on 127.0.0.1: the application's find
// script counts, marks, highlights and steps through matches; any search text is only matched,
// never run; and the browser screen's find toolbar shows and steps the matches, and closes.

#include <gtest/gtest.h>

#include "browser/BrowserViewController.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/SegmentedControl.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/Toolbar.h"
#include "tests/browser/BrowserScreenKit.h"
#include "tests/support/FindHighlights.h"
#include "tests/support/HttpTestServer.h"

namespace corvanella {
namespace {

using test::HttpReply;

// Three visible matches of "apple" in three cases, one inside bold, plus one in a script and one
// in a style that must not count; the last paragraph sits 3000px down and holds quotes, a
// backslash, an escaped closing script tag and pattern characters for the search-text cases.
constexpr const char* kFruitPage =
    "<title>Fruit</title><p>Apple and apple</p><p>an <b>APPLE</b> pie</p>"
    "<script>var inScript = 'apple';</script><style>.apple{}</style>"
    "<p style='margin-top:3000px'>it's a \"quote\" back\\slash &lt;/script&gt; a.*b (x)</p>";

// Routes / and /next before show(); the helpers open a page and wait for its load, run the find
// script through the front web view, and drive the find toolbar through the search bar.
class FindInPageOnTheEngine : public test::BrowserScreenTest {
  protected:
    FindInPageOnTheEngine() {
        platform::web::WebEngine::setShared(nullptr);
        server.route("/", HttpReply::bytes(kFruitPage, "text/html"));
        server.route("/next",
                     HttpReply::bytes("<title>Next</title><p>apple once more</p>", "text/html"));
        show();
    }
    // Returns false when the wait runs out before the title is shown and both load flags clear;
    // callers assert on it.
    bool open(const std::string& path, const std::string& title) {
        browser->viewStringMode1(server.url(path));
        return waitFor([this, title] {
            return browser->navigationBarItem()->titleLabel()->text() == title &&
                   !front().loading() && !front().webview()->isLoading();
        });
    }
    VLCRWebView& web() { return *front().webview(); }
    std::string evaluate(const std::string& script) {
        return front().stringByEvaluatingJavaScriptFromString(script);
    }
    // -1 means no match is highlighted.
    int highlighted() { return test::highlightedMatch(web()); }
    std::string paintedMatches() { return test::paintedMatches(web()); }
    // Types into the search field and chooses the list's Find row.
    void findFromTheSearchBar(const std::string& text) {
        // A finger comes after the bar has settled back into the page.
        time.runFor(1);
        const auto& field = browser->navigationBarItem()->searchTextField();
        ASSERT_TRUE(field->becomeFirstResponder());
        // Emptying the field first makes a second search replace the earlier text rather than add
        // to it.
        field->setText("");
        ASSERT_TRUE(field->simulateTyping(text));

        time.runFor(0.2);
        const auto& results = browser->searchDisplayController()->searchResultsTableView();
        // The message lists the search display's state, the bar's text, the flags and the first
        // responder, to show why the results list is missing.
        ASSERT_TRUE(results->superview())
            << "the list is not shown: display " << browser->searchDisplayController()->active()
            << " bar " << browser->searchDisplayController()->searchBar()->text() << " search "
            << browser->navigationBarItem()->isSearchBarActiveFlag() << " field " << field->text()
            << " first " << field->isFirstResponder();
        ASSERT_EQ(results->titleForHeaderInSection(0), "On This Page");
        // Row 0 under "On This Page" is the Find row.
        ASSERT_TRUE(results->simulateTapOnRowAtIndexPath({0, 0}));
    }

    test::HttpTestServer server;
};

TEST_F(FindInPageOnTheEngine, MatchesAreCountedOutsideScriptsAndSteppedWithWrapAround) {
    ASSERT_TRUE(open("/", "Fruit"));
    // Matching ignores case and skips text in script and style, giving three.
    EXPECT_EQ(web().countAllOccurencesOfString("apple"), 3);
    EXPECT_EQ(web().searchItemCurrentIndex(), -1);
    EXPECT_EQ(highlighted(), -1);
    // Steps wrap: after the last match, 2, the next goes back to 0.
    for (const int expected : {0, 1, 2, 0}) {
        web().highlightNextOccurenceOfString();
        EXPECT_EQ(web().searchItemCurrentIndex(), expected);
        EXPECT_EQ(highlighted(), expected);
    }
    // Velmantic_CurrentMark holds the highlighted match; after the wrap it is the first, "Apple".
    EXPECT_EQ(evaluate("String(Velmantic_CurrentMark)"), "Apple");
    EXPECT_EQ(paintedMatches(), "3");
    web().countAllOccurencesOfString("apple");
    // Stepping back lands on the last match, 2, the uppercase one.
    web().highlightPreviousOccurenceOfString();
    EXPECT_EQ(web().searchItemCurrentIndex(), 2);
    EXPECT_EQ(highlighted(), 2);
    EXPECT_EQ(evaluate("String(Velmantic_CurrentMark)"), "APPLE");
    // A reset leaves the index: the next step with no count goes to match 0.
    web().resetSearchOccurencesCount();
    // The reset zeroes the total but not the index.
    EXPECT_EQ(web().totalOccurancesOfSearchString(), 0);
    web().highlightNextOccurenceOfString();
    EXPECT_EQ(web().searchItemCurrentIndex(), 0);
}

TEST_F(FindInPageOnTheEngine, TheHighlightedMatchIsScrolledIntoView) {
    ASSERT_TRUE(open("/", "Fruit"));
    ASSERT_EQ(web().countAllOccurencesOfString("quote"), 1);
    EXPECT_EQ(evaluate("String(window.scrollY)"), "0");
    web().highlightNextOccurenceOfString();
    // The match sits below a 3000px margin, so highlighting it must scroll the window more than
    // 1000 pixels.
    EXPECT_GT(std::stoi(evaluate("String(Math.round(window.scrollY))")), 1000);
}

TEST_F(FindInPageOnTheEngine, ASearchTextIsOnlyMatchedNeverRun) {
    ASSERT_TRUE(open("/", "Fruit"));
    // Taken before any search, so the end can check the body markup is unchanged.
    const std::string before = evaluate("document.body.innerHTML");
    // Texts with quotes, backslashes, closing script tags or pattern characters must match
    // literally, while texts made to leave a script string must match nothing and never set
    // window.ran.
    const struct {
        std::string text;
        int count;
    } cases[] = {
        {"it's", 1},
        {"\"quote\"", 1},
        {"back\\slash", 1},
        {"</script>", 1},
        {"a.*b", 1},
        {"(x)", 1},
        {"apple\nand", 0},
        {"apple\rand", 0},
        {"\xe2\x80\xa8", 0},
        {"\xe2\x80\xa9", 0},
        {"');window.ran=1;('", 0},
        {"\\');window.ran=1;//", 0},
        {"</script><script>window.ran=1</script>", 0},
        {"\xff\xfe", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(web().countAllOccurencesOfString(c.text), c.count) << c.text;
        // Stepping after each count sends the same text through the highlight path as well.
        web().highlightNextOccurenceOfString();
        EXPECT_EQ(evaluate("typeof window.ran"), "undefined") << c.text;
    }
    // The page's document is never changed; removing the highlights leaves none painted.
    EXPECT_EQ(evaluate("document.body.innerHTML"), before);
    web().removeAllHighlights();
    EXPECT_EQ(paintedMatches(), "0");
    EXPECT_EQ(highlighted(), -1);
}

TEST_F(FindInPageOnTheEngine, ANewPageIsSearchedAfterANavigation) {
    ASSERT_TRUE(open("/", "Fruit"));
    ASSERT_EQ(web().countAllOccurencesOfString("apple"), 3);
    ASSERT_TRUE(open("/next", "Next"));
    // Only the new page's single match is counted.
    EXPECT_EQ(web().countAllOccurencesOfString("apple"), 1);
    web().highlightNextOccurenceOfString();
    EXPECT_EQ(highlighted(), 0);
}

TEST_F(FindInPageOnTheEngine, TheFindToolbarShowsAndStepsTheMatchesAndDoneClearsThem) {
    ASSERT_TRUE(open("/", "Fruit"));
    // Saved to tell when the toolbar swaps to find items and back.
    const auto ownItems = browser->bottomToolBar()->items();
    findFromTheSearchBar("apple");
    ASSERT_TRUE(browser->viewStringFlag());
    const auto& label = browser->searchLabel();
    const auto& controls = browser->searchControlsSegmentedControl();
    // The label counts from 1: index 0 shows "1 of 3".
    EXPECT_EQ(label->text(), "1 of 3 Matches");
    EXPECT_TRUE(controls->enabled());
    EXPECT_EQ(highlighted(), 0);
    // The phone's bottom toolbar shows the find items.
    EXPECT_NE(browser->bottomToolBar()->items(), ownItems);
    // Segment 1 steps forward and segment 0 back: two steps on from match 1 give 3 of 3, one back
    // gives 2 of 3.
    ASSERT_TRUE(controls->simulateTapOnSegment(1));
    ASSERT_TRUE(controls->simulateTapOnSegment(1));
    EXPECT_EQ(label->text(), "3 of 3 Matches");
    EXPECT_EQ(highlighted(), 2);
    ASSERT_TRUE(controls->simulateTapOnSegment(0));
    EXPECT_EQ(label->text(), "2 of 3 Matches");
    // The list's Find row again while find is on keeps the find items in the toolbar.
    findFromTheSearchBar("pie");
    EXPECT_EQ(label->text(), "1 of 1 Matches");
    EXPECT_NE(browser->bottomToolBar()->items(), ownItems);

    // Done turns find off, restores the toolbar's own items and clears the highlights.
    browser->searchDoneButtonTapped();
    EXPECT_FALSE(browser->viewStringFlag());
    EXPECT_EQ(browser->bottomToolBar()->items(), ownItems);
    EXPECT_EQ(paintedMatches(), "0");
    // Done again changes nothing.
    browser->searchDoneButtonTapped();
    EXPECT_EQ(browser->bottomToolBar()->items(), ownItems);
}

TEST_F(FindInPageOnTheEngine, NoMatchDisablesTheStepsAndALoadEndsFind) {
    ASSERT_TRUE(open("/", "Fruit"));
    findFromTheSearchBar("banana");
    ASSERT_TRUE(browser->viewStringFlag());
    // With no match the label says so and the step control is disabled.
    EXPECT_EQ(browser->searchLabel()->text(), "No matches found");
    EXPECT_FALSE(browser->searchControlsSegmentedControl()->enabled());

    findFromTheSearchBar("apple");
    EXPECT_EQ(browser->searchLabel()->text(), "1 of 3 Matches");
    // Loading another page ends find.
    ASSERT_TRUE(open("/next", "Next"));
    EXPECT_FALSE(browser->viewStringFlag());
}

}  // namespace
}  // namespace corvanella
