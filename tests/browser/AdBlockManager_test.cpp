// The host block list on real SQLite files: the shipped list copied on first use, lookups with
// bound hosts, the setting that switches blocking, the notice and its lasting "off", a missing
// or broken list, and lookups from several threads at once.

#include "browser/AdBlockManager.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "core/names/SettingsKeys.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/AlertView.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"

namespace corvanella {
namespace {

namespace ui = platform::ui;

// Each test starts from freshly reset standard defaults with blocking switched on. Without the
// reset, a "Disable this alert" stored by an earlier test would keep the notice hidden in the next
// one.
class HostBlockList : public ::testing::Test {
  protected:
    HostBlockList() {
        platform::fnd::UserDefaults::resetStandardUserDefaults();
        defaults().setBoolForKey(true, kBlockAdsKey);
    }
    // Dismisses shown alerts one at a time with index -1, so no button is chosen, until
    // visibleAlert returns none. This way a notice left open by one test is never counted in the
    // next, and the defaults are then cleared again.
    ~HostBlockList() override {
        while (const auto alert = ui::AlertView::visibleAlert())
            alert->dismissWithClickedButtonIndexAnimated(-1, false);
        platform::fnd::UserDefaults::resetStandardUserDefaults();
    }
    static platform::fnd::UserDefaults& defaults() {
        return platform::fnd::UserDefaults::standardUserDefaults();
    }
    // A list of our own in the settings folder, as a person who replaced it would leave it.
    void writeList(const std::vector<std::string>& hosts) const {
        sqlite3* database = nullptr;
        // Uses the same path the manager copies its shipped list to, so setup finds a file already
        // there and reads this list instead of writing its own.
        ASSERT_EQ(sqlite3_open((home.settings() / "white_bg.ico").c_str(), &database), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(database, "CREATE TABLE blacklist (host TEXT)", nullptr, nullptr, nullptr),
            SQLITE_OK);
        for (const auto& host : hosts) {
            sqlite3_stmt* insert = nullptr;
            // Each host goes in as a bound parameter with SQLITE_TRANSIENT, so SQLite keeps its
            // own copy of the text and a quote in a host stays data. An empty vector leaves the
            // table empty.
            sqlite3_prepare_v2(database, "INSERT INTO blacklist VALUES (?1)", -1, &insert, nullptr);
            sqlite3_bind_text(insert, 1, host.c_str(), -1, SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
            sqlite3_finalize(insert);
        }
        sqlite3_close(database);
    }
    // Returns null when no alert is shown, so EXPECT_FALSE(notice()) checks that no notice is up.
    static std::shared_ptr<ui::AlertView> notice() { return ui::AlertView::visibleAlert(); }
    // A manager set up as at a start of the program; it outlives the notices it showed.
    AdBlockManager& started() {
        // Each manager is kept in the fixture's vector until the test ends, so a test can start
        // several, as the restart and broken-list cases do, and every reference stays valid.
        managers.push_back(std::make_unique<AdBlockManager>());
        managers.back()->setup();
        return *managers.back();
    }

    // Gives each test its own settings folder, so the copied list never carries over between
    // tests.
    test::TempHome home;
    test::VirtualTime time;
    std::vector<std::unique_ptr<AdBlockManager>> managers;
};

TEST_F(HostBlockList, TheShippedListIsCopiedOnFirstUseAndBlocksItsExampleHosts) {
    const auto copy = home.settings() / "white_bg.ico";
    // The copy is absent before setup and present after it, which shows that setup is what writes
    // the shipped list out.
    ASSERT_FALSE(std::filesystem::exists(copy));
    auto& manager = started();
    EXPECT_TRUE(std::filesystem::exists(copy));
    const struct {
        const char* url;
        bool blocked;
    } cases[] = {
        {"http://ads.example/banner.js", true},
        {"https://blocked.invalid:8443/path?q=1", true},
        {"http://tracker.example", true},
        {"http://sub.ads.example/", false},  // equality, not a suffix
        {"http://example.org/", false},
        {"about:blank", false},
        {"not an address", false},
    };
    // Only the host is compared: port, path and query are ignored. The match is exact, so a
    // subdomain of a listed host is not blocked, and text with no host is never blocked.
    for (const auto& c : cases) EXPECT_EQ(manager.isURLBlockable(c.url), c.blocked) << c.url;
}

TEST_F(HostBlockList, AListAlreadyInTheSettingsFolderIsKeptAndRead) {
    // The manager keeps this list and never copies the shipped one over it, so a shipped example
    // host such as ads.example stops being blocked.
    writeList({"mine.example", "it's.example"});
    auto& manager = started();
    EXPECT_TRUE(manager.isURLBlockable("http://mine.example/"));
    EXPECT_FALSE(manager.isURLBlockable("http://ads.example/"));
    // A quote is a character of the host, never part of the statement.
    EXPECT_TRUE(manager.isURLBlockable("http://it's.example/"));
    // If this host were spliced into the query text, its condition would match every row; bound as
    // a value, it matches none.
    EXPECT_FALSE(manager.isURLBlockable("http://x' OR '1'='1.example/"));
}

TEST_F(HostBlockList, EverySpellingOfAListedHostIsBlocked) {
    // Letter case and a trailing dot don't matter, either in the list or in the address. Even
    // "LocalHost.." with two dots matches. A host that merely contains a listed name does not
    // match.
    writeList({"localhost", "Mixed.Example", "rooted.example."});
    auto& manager = started();
    const struct {
        const char* url;
        bool blocked;
    } cases[] = {
        {"http://localhost/", true},          {"http://localhost./", true},
        {"http://LOCALHOST.:8080/x", true},   {"http://LocalHost../", true},
        {"http://mixed.example/", true},      {"http://MIXED.EXAMPLE./", true},
        {"http://rooted.example/", true},     {"http://rooted.example./", true},
        {"http://localhost.example/", false}, {"http://xlocalhost/", false},
        {"http://local%68ost./", true},  // an escaped letter is still that letter
    };
    for (const auto& c : cases) EXPECT_EQ(manager.isURLBlockable(c.url), c.blocked) << c.url;
}

TEST_F(HostBlockList, WithBlockingOffNoHostIsBlocked) {
    // With the setting off, no lookup blocks, so no notice is ever raised.
    defaults().setBoolForKey(false, kBlockAdsKey);
    auto& manager = started();
    EXPECT_FALSE(manager.isURLBlockable("http://ads.example/"));
    EXPECT_FALSE(notice());
}

TEST_F(HostBlockList, AMissingOrBrokenListBlocksNothing) {
    // The file exists but is not a database. Setup keeps it as it keeps any existing file, and
    // lookups answer false instead of failing.
    home.writeFile("Library/Settings/white_bg.ico", "not a database at all");
    auto& broken = started();
    EXPECT_FALSE(broken.isURLBlockable("http://ads.example/"));

    std::filesystem::remove(home.settings() / "white_bg.ico");
    // After removing the broken file, an empty table is written, and that also blocks nothing.
    writeList({});
    auto& empty = started();
    EXPECT_FALSE(empty.isURLBlockable("http://ads.example/"));
}

TEST_F(HostBlockList, OneNoticeWhileItIsShownAndNoneAfterItIsTurnedOffForGood) {
    auto& manager = started();
    EXPECT_TRUE(manager.isURLBlockable("http://ads.example/"));
    EXPECT_TRUE(manager.isURLBlockable("http://tracker.example/"));
    // Two blocked lookups give a single notice, because none is added while one is still shown.
    ASSERT_EQ(ui::AlertView::shownAlerts().size(), 1u);
    const auto shown = notice();
    EXPECT_EQ(shown->title(), "Info");
    // The message is checked only by its length and its opening words.
    EXPECT_EQ(shown->message().size(), 211u);
    EXPECT_EQ(shown->message().substr(0, 27), "The \"Block Ads on Websites\"");

    // "Ok": the next blocked host shows it again.
    shown->simulateButtonTap(shown->indexOfButtonWithTitle("Ok"));
    EXPECT_TRUE(manager.isURLBlockable("http://ads.example/"));
    ASSERT_TRUE(notice());
    // This choice stores kDisableAdBlockerKey; lookups still block but raise no notice.
    notice()->simulateButtonTap(notice()->indexOfButtonWithTitle("Disable this alert"));
    EXPECT_TRUE(defaults().boolForKey(kDisableAdBlockerKey));
    EXPECT_TRUE(manager.isURLBlockable("http://ads.example/"));
    EXPECT_FALSE(notice());

    // Also after a restart.
    auto& restarted = started();
    // A new manager reads the stored key at setup, so the notice stays off after a restart.
    EXPECT_TRUE(restarted.isURLBlockable("http://ads.example/"));
    EXPECT_FALSE(notice());
}

TEST_F(HostBlockList, LookupsFromSeveralThreadsAtOnceAllAnswer) {
    // Turning the notice off first means no thread ever raises an alert, so only the lookups
    // themselves run at the same time.
    defaults().setBoolForKey(true, kDisableAdBlockerKey);
    auto& manager = started();
    // Counts wrong answers across all four threads, each doing 500 rounds of two lookups, 4000
    // lookups in all. It is atomic because the threads add to it concurrently.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                if (!manager.isURLBlockable("http://ads.example/")) ++wrong;
                if (manager.isURLBlockable("http://fine.example/")) ++wrong;
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace corvanella
