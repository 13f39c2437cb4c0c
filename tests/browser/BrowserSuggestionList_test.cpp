// The suggestion list under the browser's bars: history matches for the address bar (searched
// once per pause in typing, most visited first, an overtaken search dropped), the "Find" row and
// the service's suggestions for the search bar, on the phone's search display and in the
// tablet's popover. Suggestions come from a loopback service.

#include <gtest/gtest.h>

#include "browser/AddressBarTableViewCell.h"
#include "browser/store/HistoryManager.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TableView.h"
#include "tests/browser/BrowserScreenKit.h"
#include "tests/support/ChosenDevice.h"
#include "tests/support/HttpTestServer.h"

namespace corvanella {
namespace {

namespace ui = platform::ui;
using test::HttpReply;

// Route the loopback service answers suggestion requests on. Tests read back the last request made
// to it and check that its target ends with "&q=" and the typed text.
constexpr const char* kServicePath = "//complete/search";
// Budget given to every time.runUntil wait, in the units time.runFor takes. If the condition is
// still unmet by then, runUntil returns false, so the ASSERT around it fails instead of the test
// waiting forever.
constexpr double kHangLimit = 60;

// Each test starts with the suggestion service pointed at the loopback server and a history of
// four links visited 3, 10, 1 and 5 times. Most-visited-first order is therefore b, other, a, c.
class SuggestionList : public test::BrowserScreenTest {
  protected:
    SuggestionList() {
        defaults().setObjectForKey(platform::fnd::Value(service.url("/")),
                                   kSearchSuggestionsURLKey);
        // The reply echoes the keyword and then lists two suggestions. The second keeps its
        // markup, which the search bar test expects to see as plain text in its row.
        service.route(kServicePath, HttpReply::bytes(R"(["cat",["cats","cat <b>food</b>"]])"));
        auto& history = HistoryManager::sharedManager();
        for (const auto& [link, visits] : {std::pair{"http://a.example/one", 3},
                                           {"http://b.example/two", 10},
                                           {"http://c.example/three", 1},
                                           {"http://other.test/", 5}})
            for (int i = 0; i < visits; ++i)
                history.addLinkToHistoryLinkTitle(link, std::string("Example ") + link[7]);
    }
    ~SuggestionList() override { browser->hideKeyBoard(); }

    BrowserNavigationItem& bar() { return *browser->navigationBarItem(); }
    // The tablet shows suggestions in the browser's own table inside the popover, the phone in the
    // search display controller's results table. The same row checks therefore serve both
    // fixtures.
    ui::TableView& list() {
        return ui::Device::currentDevice().userInterfaceIdiom() == ui::UserInterfaceIdiom::Tablet
                   ? *browser->searchTableView()
                   : *browser->searchDisplayController()->searchResultsTableView();
    }
    void typeInto(VLCRTextField& field, const std::string& text) {
        ASSERT_TRUE(field.becomeFirstResponder());
        // Clearing makes the typed text the whole contents instead of being appended to an earlier
        // entry.
        field.setText("");
        ASSERT_TRUE(field.simulateTyping(text));
    }
    // History rows render as "title | link" from their two labels and any other cell gives its
    // text label. A missing cell gives "(none)", so a failed lookup shows in the assertion
    // message.
    std::string rowText(std::size_t section, std::size_t row) {
        const auto cell = list().cellForRowAtIndexPath({section, row});
        if (const auto history = std::dynamic_pointer_cast<AddressBarTableViewCell>(cell))
            return history->pageTitleLabel()->text() + " | " + history->linkLabel()->text();
        return cell ? cell->textLabel()->text() : "(none)";
    }
    // Waits for the search bar's layout: the Find section plus a suggestions section holding
    // exactly count rows. A count of 0 waits for that section to be empty.
    bool suggestionsShown(std::size_t count) {
        return time.runUntil(
            [&] {
                return list().numberOfSections() == 2 && list().numberOfRowsInSection(1) == count;
            },
            kHangLimit);
    }

    // Its routes can be replaced during a test to change later replies.
    test::HttpTestServer service;
};

TEST_F(SuggestionList, TheAddressBarListsHistoryMatchesMostVisitedFirstOncePerPause) {
    show();
    typeInto(*bar().addressTextField(), "exam");
    // 0.05 is shorter than the pause the address bar waits for, so no history search has run yet.
    time.runFor(0.05);
    EXPECT_TRUE(browser->keyWordsArray().empty());
    // "exam" matches the three example links by address and other.test only by its title "Example
    // o", giving all four entries.
    ASSERT_TRUE(time.runUntil([&] { return browser->keyWordsArray().size() == 4; }, kHangLimit));
    ASSERT_TRUE(browser->searchDisplayController()->active());
    ASSERT_EQ(list().numberOfSections(), 1u);
    EXPECT_EQ(list().titleForHeaderInSection(0), "");
    EXPECT_EQ(rowText(0, 0), "Example b | http://b.example/two");
    EXPECT_EQ(rowText(0, 1), "Example o | http://other.test/");
    EXPECT_EQ(rowText(0, 2), "Example a | http://a.example/one");
    EXPECT_EQ(rowText(0, 3), "Example c | http://c.example/three");
    // History rows are 50 points tall, against 44 for suggestion rows.
    EXPECT_EQ(list().delegate()->tableViewHeightForRowAtIndexPath(list(), {0, 0}), 50);
    // Room for the keyboard under the list in portrait.
    EXPECT_EQ(list().contentInset().bottom, 166);

    // A newer text overtakes the search: only its matches are listed.
    bar().addressTextField()->simulateTyping("ple.test");
    // Again shorter than the pause: the text is now "example.test" and its search may be running
    // when the next edits arrive.
    time.runFor(0.05);
    // Twelve backspaces remove exactly "example.test" (4 typed plus 8), so "other" becomes the
    // whole text.
    for (int i = 0; i < 12; ++i) bar().addressTextField()->simulateBackspace();
    bar().addressTextField()->simulateTyping("other");
    ASSERT_TRUE(time.runUntil([&] { return browser->keyWordsArray().size() == 1; }, kHangLimit));
    // A further second gives any overtaken search time to report; the list still holding one row
    // shows its result was dropped.
    time.runFor(1);
    ASSERT_EQ(browser->keyWordsArray().size(), 1u);
    EXPECT_EQ(rowText(0, 0), "Example o | http://other.test/");

    // Choosing a match opens it and closes the bar.
    ASSERT_TRUE(list().simulateTapOnRowAtIndexPath({0, 0}));
    EXPECT_FALSE(bar().isAddressBarActiveFlag());
    EXPECT_EQ(engineOf(front()).loads.back(), "http://other.test/");
}

// Choosing a match ends the bar's editing while its page moves the bar: the page keeps its web
// view and the bar lies in one place, on the page.
TEST_F(SuggestionList, AChosenMatchShowsInAWholePageWithItsBar) {
    show();
    finishLoad(front(), "http://b.example/two");
    time.runFor(1);
    typeInto(*bar().addressTextField(), "other");
    ASSERT_TRUE(time.runUntil([&] { return browser->keyWordsArray().size() == 1; }, kHangLimit));
    ASSERT_TRUE(list().simulateTapOnRowAtIndexPath({0, 0}));
    finishLoad(front(), "http://other.test/");
    time.runFor(1);

    BrowserWebView& page = front();
    EXPECT_TRUE(page.isDescendantOfView(browser->view().get()));
    EXPECT_TRUE(page.webview()->isDescendantOfView(&page));
    const auto shown = bar().superview();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isDescendantOfView(&page));
    // The bar's holder must list it exactly once among its subviews.
    EXPECT_EQ(std::count(shown->subviews().begin(), shown->subviews().end(),
                         browser->navigationBarItem()),
              1);
    EXPECT_EQ(engineOf(page).loads.back(), "http://other.test/");
}

TEST_F(SuggestionList, TheSearchBarListsTheFindRowAndTheServicesSuggestionsAsText) {
    show();
    typeInto(*bar().searchTextField(), "cat");
    ASSERT_TRUE(suggestionsShown(2));
    EXPECT_EQ(list().titleForHeaderInSection(0), "On This Page");
    EXPECT_EQ(rowText(0, 0), "Find \"cat\"");
    EXPECT_EQ(list().titleForHeaderInSection(1), "Suggestions");
    EXPECT_EQ(rowText(1, 0), "cats");
    EXPECT_EQ(rowText(1, 1), "cat <b>food</b>");
    EXPECT_EQ(list().delegate()->tableViewHeightForRowAtIndexPath(list(), {1, 0}), 44);
    const auto request = service.lastRequest(kServicePath);
    ASSERT_TRUE(request);
    // The typed text is the request's last query parameter; the streamed target shows in the
    // message when it is not.
    EXPECT_TRUE(request->target.ends_with("&q=cat")) << request->target;

    // Choosing a suggestion searches it once, also as the search display ends.
    const auto loadsBefore = engineOf(front()).loads.size();
    ASSERT_TRUE(list().simulateTapOnRowAtIndexPath({1, 0}));
    time.runFor(1);
    EXPECT_FALSE(bar().isSearchBarActiveFlag());
    // Exactly one load, so ending the search display does not search the suggestion a second time.
    ASSERT_EQ(engineOf(front()).loads.size(), loadsBefore + 1);
    EXPECT_NE(engineOf(front()).loads.back().find("q=cats"), std::string::npos);
}

TEST_F(SuggestionList, WithoutSuggestionsTheFindRowShowsAndAFailedServiceChangesNothing) {
    service.route(kServicePath, HttpReply::status(500, "oops"));
    show();
    typeInto(*bar().searchTextField(), "dog");
    // Lets the typing pause pass so the request goes out; the second after it lets the failed
    // reply be handled.
    time.runFor(0.2);
    ASSERT_TRUE(
        time.runUntil([&] { return service.lastRequest(kServicePath).has_value(); }, kHangLimit));
    time.runFor(1);
    ASSERT_EQ(list().numberOfSections(), 2u);
    EXPECT_EQ(list().numberOfRowsInSection(0), 1u);
    // The Find row stays, while the suggestions section is present but empty and untitled.
    EXPECT_EQ(list().numberOfRowsInSection(1), 0u);
    EXPECT_EQ(list().titleForHeaderInSection(1), "");
}

TEST_F(SuggestionList, AFailedReplyTakesThePreviousKeywordsSuggestionsOffTheList) {
    show();
    typeInto(*bar().searchTextField(), "cat");
    ASSERT_TRUE(suggestionsShown(2));
    // The next reply is cut after its first four bytes, while "cat"'s two suggestions are still
    // listed.
    service.route(kServicePath, HttpReply::bytes(R"(["cats",["catsup","catsuit"]])").cutAfter(4));
    bar().searchTextField()->simulateTyping("s");
    // Waiting for the "cats" request itself keeps the check below from passing on the list as it
    // stood before.
    ASSERT_TRUE(time.runUntil(
        [&] {
            const auto request = service.lastRequest(kServicePath);
            return request && request->target.ends_with("&q=cats");
        },
        kHangLimit));
    ASSERT_TRUE(suggestionsShown(0));
    EXPECT_EQ(rowText(0, 0), "Find \"cats\"");
}

TEST_F(SuggestionList, ALateSuggestionReplyNeverReplacesHistoryMatches) {
    show();
    typeInto(*bar().addressTextField(), "other");
    ASSERT_TRUE(time.runUntil([&] { return browser->keyWordsArray().size() == 1; }, kHangLimit));
    // Calls the suggestion reply handler directly, with a keyword the address bar never searched.
    browser->searchKeyWordRepliedWithArrayForKeyword({"late", "reply"}, "x");
    ASSERT_EQ(browser->keyWordsArray().size(), 1u);
    EXPECT_TRUE(std::holds_alternative<HistoryItem>(browser->keyWordsArray()[0]));
}

TEST_F(SuggestionList, ReturnInThePhonesSearchFieldSearchesTheWeb) {
    show();
    typeInto(*bar().searchTextField(), "owls");
    const auto loadsBefore = engineOf(front()).loads.size();
    ASSERT_TRUE(bar().searchTextField()->simulateReturnKey());
    ASSERT_EQ(engineOf(front()).loads.size(), loadsBefore + 1);
    EXPECT_NE(engineOf(front()).loads.back().find("q=owls"), std::string::npos);
}

// Base classes are built in the order listed, so TabletDevice is in place before SuggestionList's
// constructor runs and before any test shows the screen.
class TabletSuggestionList : private test::TabletDevice, public SuggestionList {};

TEST_F(TabletSuggestionList, SuggestionsShowInAPopoverThatEmptyingTheTextAndTheTapViewClose) {
    show();
    typeInto(*bar().searchTextField(), "cat");
    ASSERT_TRUE(browser->searchTapView()->superview());
    ASSERT_TRUE(suggestionsShown(2));
    const auto& popover = *browser->suggestionPopoverController();
    EXPECT_TRUE(popover.popoverVisible());
    EXPECT_EQ(popover.popoverContentSize().height, 400);
    EXPECT_EQ(rowText(1, 0), "cats");

    // Emptying the text empties the list and takes the popover away.
    for (int i = 0; i < 3; ++i) bar().searchTextField()->simulateBackspace();
    // Three backspaces empty "cat"; 0.2 lets the pause pass.
    time.runFor(0.2);
    EXPECT_TRUE(browser->keyWordsArray().empty());
    EXPECT_FALSE(popover.popoverVisible());

    // A tap beside the bar closes it, and the tap view fades away.
    browser->vlcrTapViewSingleTapped(*browser->searchTapView());
    EXPECT_FALSE(bar().isSearchBarActiveFlag());
    time.runFor(0.5);
    EXPECT_FALSE(browser->searchTapView()->superview());
}

TEST_F(TabletSuggestionList, HistoryMatchesShowInThePopoverUntilNoneMatch) {
    show();
    typeInto(*bar().addressTextField(), "exam");
    ASSERT_TRUE(time.runUntil([&] { return browser->keyWordsArray().size() == 4; }, kHangLimit));
    EXPECT_TRUE(browser->suggestionPopoverController()->popoverVisible());
    // "examzzz" matches no entry, so the list empties and the popover goes away.
    bar().addressTextField()->simulateTyping("zzz");
    ASSERT_TRUE(time.runUntil([&] { return browser->keyWordsArray().empty(); }, kHangLimit));
    EXPECT_FALSE(browser->suggestionPopoverController()->popoverVisible());
}

}  // namespace
}  // namespace corvanella
