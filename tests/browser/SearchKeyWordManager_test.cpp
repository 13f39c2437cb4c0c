// Keyword suggestions against a loopback service: the newest keyword wins, the reply's phrases
// are taken as plain text, and a broken, huge, hostile or stalled reply gives no suggestions
// and holds nothing up.
#include "browser/SearchKeyWordManager.h"

#include <gtest/gtest.h>

#include "platform/foundation/UserDefaults.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/VirtualTime.h"

namespace corvanella {
namespace {

using test::HttpReply;
// Requests reach the service at this path with a doubled slash, as the last test's expected
// ".../base//complete/search" also shows.
constexpr const char* kPath = "//complete/search";
// Virtual seconds a wait may take before it gives up, so a reply that never arrives fails the test
// instead of hanging it.
constexpr double kHangLimit = 60;

// One delegate callback. A failure carries an empty list, and the keyword or "" when none came.
struct Heard {
    std::string keyword;
    std::vector<std::string> suggestions;
    bool failed = false;
};

class Recorder : public SearchKeyWordManagerDelegate {
  public:
    void searchKeyWordRepliedWithArrayForKeyword(const std::vector<std::string>& array,
                                                 const std::string& keyword) override {
        heard.push_back({keyword, array, false});
    }
    void searchKeyWordRepliedFailedWithErrorWithTag(
        const platform::fnd::Error&, const std::optional<std::string>& keyword) override {
        heard.push_back({keyword.value_or(""), {}, true});
    }
    std::vector<Heard> heard;
};

class SearchKeyWordManagerTest : public ::testing::Test {
  protected:
    // Resetting the defaults keeps a setting left by another test from changing the service
    // address. Every test then starts pointed at the fixture's server.
    SearchKeyWordManagerTest() {
        platform::fnd::UserDefaults::resetStandardUserDefaults();
        useService(server);
        manager.setDelegate(&recorder);
    }
    // The manager is shared across tests, so it is stopped and detached here. A late reply then
    // cannot reach this recorder after the fixture is gone.
    ~SearchKeyWordManagerTest() override {
        manager.stopSearching();
        manager.setDelegate(nullptr);
        platform::fnd::UserDefaults::resetStandardUserDefaults();
    }
    static void useService(const test::HttpTestServer& service) {
        platform::fnd::UserDefaults::standardUserDefaults().setObjectForKey(
            platform::fnd::Value(service.url("/")), kSearchSuggestionsURLKey);
    }
    // True once the delegate has heard anything within kHangLimit virtual seconds.
    bool heardOnce() {
        return time.runUntil([&] { return !recorder.heard.empty(); }, kHangLimit);
    }
    // Asks for `keyword` with the reply `reply` and answers what the delegate heard.
    Heard replyTo(HttpReply reply, const std::string& keyword = "cat") {
        server.route(kPath, std::move(reply));
        manager.searchKeyword(keyword);
        EXPECT_TRUE(heardOnce());
        // If nothing was heard, the EXPECT above has already failed, and an empty Heard is
        // returned instead of reading an empty list.
        return recorder.heard.empty() ? Heard{} : recorder.heard.back();
    }

    test::VirtualTime time;
    test::HttpTestServer server;
    Recorder recorder;
    SearchKeyWordManager& manager = SearchKeyWordManager::sharedManager();
};

TEST_F(SearchKeyWordManagerTest, TheRepliedPhrasesReachTheDelegateWithTheKeyword) {
    const auto heard =
        replyTo(HttpReply::bytes(R"(["cat",["cat food","cats"],["x"]])", "application/json"));
    EXPECT_FALSE(heard.failed);
    EXPECT_EQ(heard.keyword, "cat");
    EXPECT_EQ(heard.suggestions, (std::vector<std::string>{"cat food", "cats"}));
    const auto request = server.lastRequest(kPath);
    ASSERT_TRUE(request);
    // Fixed flags come first and the keyword comes last as q.
    EXPECT_EQ(request->target, "//complete/search?json=t&nolabels=t&client=iphonesafari&q=cat");
}

TEST_F(SearchKeyWordManagerTest, AKeywordIsSentEscapedForAQuery) {
    replyTo(HttpReply::bytes("[]"), "a&b+c#d!e@f g");
    const auto request = server.lastRequest(kPath);
    ASSERT_TRUE(request);
    const std::string target = request->target;
    // Everything after "&q=" is the sent keyword.
    const std::string query = target.substr(target.find("&q=") + 3);
    // No character with a meaning in a query is sent raw; "&" arrives as %26.
    EXPECT_EQ(query.find_first_of("&+#!@ "), std::string::npos) << query;
    EXPECT_NE(query.find("%26"), std::string::npos) << query;
}

TEST_F(SearchKeyWordManagerTest, RepliesThatHoldNoListGiveAnEmptyListNotAFailure) {
    // None of these bodies gives the manager a list of phrases in second place. Each still counts
    // as a success with no suggestions.
    for (const char* body : {"not json", "{\"a\":1}", "[\"cat\"]", "[\"cat\",\"cats\"]", "",
                             "[\"cat\",{\"0\":\"x\"}]", "\xff\xfe[\"cat\",[\"x\"]]"}) {
        // Cleared each round. Otherwise the previous round's entry would end heardOnce's wait at
        // once.
        recorder.heard.clear();
        const auto heard = replyTo(HttpReply::bytes(body));
        EXPECT_FALSE(heard.failed) << body;
        EXPECT_EQ(heard.keyword, "cat") << body;
        EXPECT_TRUE(heard.suggestions.empty()) << body;
    }
}

TEST_F(SearchKeyWordManagerTest, OnlyTextIsKeptAndEachPhraseStaysOneLineOfBoundedLength) {
    // The numbers, null, object, nested list and true are dropped. The string with a newline and a
    // NUL keeps its place as the first phrase.
    std::string many = "[\"cat\",[1,null,{\"a\":\"b\"},[\"x\"],true,\"line\\nbreak\\u0000end\"";
    many += ",\"" + std::string(5000, 'a') + "\"";
    // A long phrase of two-byte characters is cut at a character's start.
    std::string accents;
    for (int i = 0; i < 400; ++i) accents += "\xc3\xa9";
    many += ",\"x" + accents + "\"";
    // 200 more short phrases push the count past kMaximumSuggestions, so only the first ones are
    // kept and "s0" comes fourth.
    for (int i = 0; i < 200; ++i) many += ",\"s" + std::to_string(i) + "\"";
    many += "]]";
    const auto heard = replyTo(HttpReply::bytes(many));
    ASSERT_EQ(heard.suggestions.size(), SearchKeyWordManager::kMaximumSuggestions);
    // The newline and the NUL each become a space.
    EXPECT_EQ(heard.suggestions[0], "line break end");
    // The 5000 'a's are cut to exactly the length limit.
    EXPECT_EQ(heard.suggestions[1].size(), SearchKeyWordManager::kMaximumSuggestionLength);
    // An odd byte count shows the cut kept "x" plus whole two-byte characters and split none.
    EXPECT_EQ(heard.suggestions[2].size() % 2, 1u);  // "x" and whole two-byte characters
    EXPECT_LE(heard.suggestions[2].size(), SearchKeyWordManager::kMaximumSuggestionLength);
    EXPECT_EQ(heard.suggestions[3], "s0");
}

TEST_F(SearchKeyWordManagerTest, EveryLineBreakingCharacterBecomesASpace) {
    const auto heard = replyTo(HttpReply::bytes(
        "[\"a\",[\"line\\u2028sep\",\"para\\u2029sep\",\"next\\u0085line\",\"c1\\u009fend\","
        "\"tab\\tx\",\"kept \\u2027 \\u00a0 \\u202a\"]]"));
    const std::vector<std::string> expected{
        "line sep",
        "para sep",
        "next line",
        "c1 end",
        "tab x",
        "kept \u2027 \u00a0 \u202a"};  // neighbours of the breaks are ordinary characters
    EXPECT_EQ(heard.suggestions, expected);
}

TEST_F(SearchKeyWordManagerTest, AHugeReplyIsDroppedAsAFailureWithItsLengthAnnouncedOrNot) {
    // The surrounding brackets and quotes put the body over kMaximumReplyLength.
    const std::string huge =
        "[\"cat\",[\"" + std::string(SearchKeyWordManager::kMaximumReplyLength, 'a') + "\"]]";
    for (const bool announced : {true, false}) {
        recorder.heard.clear();
        auto reply = HttpReply::bytes(huge);
        // Without an announced length, the limit has to hold while the reply is being read.
        if (!announced) reply.chunked();
        const auto heard = replyTo(reply);
        EXPECT_TRUE(heard.failed) << announced;
        EXPECT_EQ(heard.keyword, "cat");
        // The dropped reply gives exactly one failure and nothing after it.
        EXPECT_EQ(recorder.heard.size(), 1u);
    }
}

TEST_F(SearchKeyWordManagerTest, AFailedRequestReachesTheDelegateAsAFailure) {
    const auto cut = replyTo(HttpReply::bytes("[\"cat\",[\"cats\",\"catalog\"]]").cutAfter(5));
    EXPECT_TRUE(cut.failed);
    std::string closedAddress;
    {
        test::HttpTestServer gone;
        closedAddress = gone.url("/");
    }
    platform::fnd::UserDefaults::standardUserDefaults().setObjectForKey(
        platform::fnd::Value(closedAddress), kSearchSuggestionsURLKey);
    recorder.heard.clear();
    manager.searchKeyword("dog");
    ASSERT_TRUE(heardOnce());
    EXPECT_TRUE(recorder.heard.back().failed);
    EXPECT_EQ(recorder.heard.back().keyword, "dog");
}

TEST_F(SearchKeyWordManagerTest, TheNewestKeywordCancelsTheOthersAndAStalledReplyHoldsNothingUp) {
    test::HttpTestServer stalled;
    stalled.route(kPath, HttpReply::bytes("[\"c\",[\"stalled\"]]").stallAfter(3));
    useService(stalled);
    // The two keywords are sent back to back; the newer one replaces the older.
    manager.searchKeyword("c");
    manager.searchKeyword("ca");
    // The first may be cancelled before it reaches the service; the second stalls there.
    ASSERT_TRUE(time.runUntil(
        [&] {
            const auto request = stalled.lastRequest(kPath);
            return request && request->target.ends_with("q=ca");
        },
        kHangLimit));
    useService(server);
    server.route(kPath, HttpReply::bytes("[\"cat\",[\"cats\"]]"));
    manager.searchKeyword("cat");
    ASSERT_TRUE(heardOnce());
    // A further second shows the stalled "ca" reply is never delivered after "cat".
    time.runFor(1);
    ASSERT_EQ(recorder.heard.size(), 1u);
    EXPECT_EQ(recorder.heard[0].keyword, "cat");
    EXPECT_EQ(recorder.heard[0].suggestions, std::vector<std::string>{"cats"});
}

TEST_F(SearchKeyWordManagerTest, StopSearchingAndAnEmptyKeywordDeliverNothing) {
    // The stall keeps the reply pending while stopSearching runs.
    server.route(kPath, HttpReply::bytes("[\"cat\",[\"cats\"]]").stallAfter(3));
    manager.searchKeyword("cat");
    ASSERT_TRUE(time.runUntil([&] { return server.requests().size() == 1; }, kHangLimit));
    manager.stopSearching();
    // Released after the stop, the reply still reaches nobody.
    server.releaseStalls();
    // An empty keyword sends no request, so the server still holds one.
    manager.searchKeyword("");
    time.runFor(1);
    EXPECT_TRUE(recorder.heard.empty());
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(SearchKeyWordManagerTest, TheServiceAddressIsASettingWithTheEnginesServiceAsDefault) {
    auto& defaults = platform::fnd::UserDefaults::standardUserDefaults();
    const std::string query = "/complete/search?json=t&nolabels=t&client=iphonesafari&q=x";
    // Empty, non-http and unparsable settings all fall back to the default address.
    for (const char* unusable : {"", "ftp://host/", "javascript:alert(1)", "not an address"}) {
        defaults.setObjectForKey(platform::fnd::Value(unusable), kSearchSuggestionsURLKey);
        EXPECT_EQ(SearchKeyWordManager::requestAddressForKeyword("x"),
                  std::string("http://www.google.com/") + query)
            << unusable;
    }
    // A usable http address serves as the base, with "/" and the request path added after it.
    defaults.setObjectForKey(platform::fnd::Value("http://127.0.0.1:9/base"),
                             kSearchSuggestionsURLKey);
    EXPECT_EQ(SearchKeyWordManager::requestAddressForKeyword("x"),
              "http://127.0.0.1:9/base/" + query);
}

}  // namespace
}  // namespace corvanella
