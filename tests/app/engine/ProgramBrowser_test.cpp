// The whole program with its real web engine, run as a person would run it: pages served on
// 127.0.0.1 are opened, followed, stepped back and forth in tabs, read, reloaded, and a file a
// page offers is downloaded; a video is started by a tap; a tab behind outlasts a memory
// warning. The engine starts with the first page and ends with the program,
// whether the script quits or stops at an error; what a killed run left of it goes at the next
// start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "platform/foundation/PropertyList.h"
#include "tests/app/ProgramRun.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ProcessTable.h"
#include "tests/support/media/VideoFiles.h"

namespace corvanella::test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class ProgramBrowserTest : public ProgramTest {
  protected:
    ProgramBrowserTest() {
        server.route("/", HttpReply::bytes("<title>Start</title><a href='/second'>Second page</a> "
                                           "<a href='/files/report.bin'>Get the report</a>",
                                           "text/html"));
        server.route("/second",
                     HttpReply::bytes("<title>Second</title><a href='/'>Home</a>", "text/html"));
        for (std::size_t i = 0; i < report.size(); ++i) report[i] = char(i * 13 % 251);
        server.route("/files/report.bin", HttpReply::bytes(report, "application/octet-stream"));
        // The history groups its pages by day: the program runs in a zone where it is about
        // noon now, so that no test straddles a midnight.
        setenv("TZ", noonZone().c_str(), 1);
    }
    ~ProgramBrowserTest() override { unsetenv("TZ"); }

    static std::string noonZone() {
        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&now, &utc);
        const int ahead = 12 - utc.tm_hour;  // hours ahead of UTC, -11 to 12
        // The Etc zones count the other way round.
        if (ahead == 0) return "Etc/GMT";
        return std::string("Etc/GMT") + (ahead > 0 ? "-" : "+") + std::to_string(std::abs(ahead));
    }

    // Runs the script while watching for the engine's processes (their profile folder lies in
    // the home); answers what the program printed and how it ended.
    Finished watched(const std::string& script) {
        std::atomic<bool> running = true;
        std::thread watcher([&] {
            while (running) {
                for (const pid_t pid : processesWhoseCommandLineHas(engineProfiles()))
                    seen.insert(pid);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        const auto path = scratch.writeFile("script.txt", script);
        auto finished =
            runProgram({"--home", home.string(), "--script", path.string()}, scratch.path());
        running = false;
        watcher.join();
        return finished;
    }
    // A movie (two seconds unless told) served as /media/clip.mp4; answers its bytes (none when
    // it could not be made). `indexFirst` makes it playable from its first bytes.
    std::string serveMovie(double seconds = 2, bool indexFirst = false) {
        VideoFileShape shape;
        shape.seconds = seconds;
        shape.codec = VideoCodec::H264;
        shape.indexFirst = indexFirst;
        const auto made = scratch.path() / "clip.mp4";
        if (!writeVideoFile(made.string(), shape)) return {};
        std::string movie = TempHome::readFile(made);
        server.route("/media/clip.mp4", HttpReply::bytes(movie, "video/mp4"));
        return movie;
    }
    // A page whose video plays /media/clip.mp4 once tapped; the server holds the movie's last
    // bytes until the Downloads tab shows, so that a download of it runs until then.
    std::string serveHeldMovie() {
        // Long enough for the engine's player to start on what it has before the end.
        std::string movie = serveMovie(60, true);
        server.route(
            "/media/clip.mp4",
            HttpReply::bytes(movie, "video/mp4").stallAfter(std::int64_t(movie.size()) - 64));
        server.route("/movie", HttpReply::bytes("<title>Movie</title><p>A film</p>"
                                                "<video src='/media/clip.mp4' muted></video>",
                                                "text/html"));
        return movie;
    }
    // Opens the page and taps its video: the movie's prompt comes up.
    std::string openMovie() const {
        return "go \"" + server.url("/movie") + "\"\ntap \"clip.mp4\"\n" +
               waitFor("sheet \"" + server.url("/media/clip.mp4") + "\"");
    }
    static std::string fromPrompt() { return "tap \"Download\"\ntap \"Done\"\n"; }
    static constexpr const char* kMovieButtonSelected = "button \"Download Movie\" selected";
    // Runs what is tried with the movie's two controls; the movie must play and be downloaded
    // exactly once.
    void expectMovieDownloadedOnce(const std::string& tried,
                                   const std::vector<std::string>& arguments = {}) {
        const std::string movie = serveHeldMovie();
        ASSERT_FALSE(movie.empty());
        bool released = false;
        // The Downloads list while the download is held, then the file once it has ended.
        const auto finished = start(
            tried + "tap \"Downloads\"\ntap \"Files\"\n" + waitFor("row \"clip.mp4\"") + "quit\n",
            arguments, [&](const std::string& out) {
                if (released || out.find("tab \"Downloads\" selected") == std::string::npos) return;
                released = true;
                server.releaseStalls();
            });
        ASSERT_EQ(finished.exitStatus, 0) << askedFor() << finished.out;
        EXPECT_THAT(finished.out, HasSubstr("  video \"clip.mp4\" playing\n"));
        const auto shown = screens(finished.out);
        const auto listed = std::find_if(shown.begin(), shown.end(), [](const std::string& s) {
            return s.find("tab \"Downloads\" selected") != std::string::npos;
        });
        ASSERT_NE(listed, shown.end());
        EXPECT_EQ(listed->find("row \"clip"), listed->rfind("row \"clip")) << *listed;
        EXPECT_NE(listed->find("row \"clip"), std::string::npos) << *listed;
        std::vector<std::string> saved;
        for (const auto& entry : std::filesystem::directory_iterator(home / "Documents"))
            if (entry.is_regular_file()) saved.push_back(entry.path().filename().string());
        EXPECT_EQ(saved, std::vector<std::string>{"clip.mp4"});
        EXPECT_TRUE(TempHome::readFile(home / "Documents/clip.mp4") == movie);
    }
    std::string engineProfiles() const { return (home / "Library/Caches/WebEngine-").string(); }
    // What the server was asked for, in order, for a failure to tell.
    std::string askedFor() const {
        std::string asked = "asked for:";
        for (const auto& request : server.requests()) asked += " " + request.target;
        return asked + "\n";
    }

    HttpTestServer server;
    std::string report = std::string(64 * 1024, '\0');
    std::set<pid_t> seen;
};

TEST_F(ProgramBrowserTest, NoEngineRunsWhileNoPageIsOpened) {
    const auto finished = watched("tap \"Downloads\"\ntap \"Browser\"\nwait 0.5\nquit\n");
    EXPECT_EQ(finished.exitStatus, 0) << finished.err;
    EXPECT_THAT(finished.out, HasSubstr("tab \"Browser\" selected\n"));
    EXPECT_THAT(seen, IsEmpty());
}

TEST_F(ProgramBrowserTest, APageIsFollowedSteppedThroughInTabsAndItsFileDownloaded) {
    const auto finished = watched("go \"" + server.url("/") +
                                  "\"\n"
                                  "tap \"Second page\"\n"
                                  "tap \"Back\"\n"
                                  "tap \"Forward\"\n"
                                  "tap \"New Tab\"\n"
                                  "go \"" +
                                  server.url("/") +
                                  "\"\n"
                                  "tap \"Get the report\"\n"
                                  "tap \"Download\"\n"
                                  "tap \"Done\"\n"
                                  "tap \"Close Tab\"\n"
                                  "tap \"Downloads\"\n" +
                                  waitFor("row \"report.bin\"") +  // its whole name once ended
                                  "quit\n");
    ASSERT_EQ(finished.exitStatus, 0) << finished.err << fromLastError(finished.out);
    // The first screen, one for each command up to the wait, then what the wait printed.
    const auto shown = screens(finished.out);
    ASSERT_GE(shown.size(), 13u) << finished.out;
    const std::string start = "page \"Start\" address \"" + server.url("/") +
                              "\"\n  link \"Second page\"\n  link \"Get the report\"\n";
    const std::string second =
        "page \"Second\" address \"" + server.url("/second") + "\"\n  link \"Home\"\n";
    EXPECT_THAT(shown[1], HasSubstr(start));
    EXPECT_THAT(shown[2], HasSubstr(second));
    EXPECT_THAT(shown[2], HasSubstr("bar-button \"Back\"\nbar-button \"Forward\" disabled\n"));
    EXPECT_THAT(shown[3], HasSubstr(start));
    EXPECT_THAT(shown[3], HasSubstr("bar-button \"Back\" disabled\nbar-button \"Forward\"\n"));
    EXPECT_THAT(shown[4], HasSubstr(second));
    EXPECT_THAT(shown[6], HasSubstr(start));
    EXPECT_THAT(shown[6], HasSubstr("view \"Second\"\nview \"Start\"\n"));
    // The file link offers the file; the download goes to the Downloads tab.
    EXPECT_THAT(shown[7], HasSubstr("sheet \"" + server.url("/files/report.bin") + "\"\n"));
    EXPECT_THAT(shown[7], HasSubstr("sheet-button \"Download\"\n"));
    EXPECT_THAT(shown[8], HasSubstr("title \"Add Download\"\n"));
    // Closing the front tab brings the other one to the front.
    const auto& closed = shown[10];
    EXPECT_THAT(closed, HasSubstr(second));
    EXPECT_THAT(closed, Not(HasSubstr("view \"Start\"")));
    EXPECT_THAT(shown.back(), HasSubstr("row \"report.bin\""));
    EXPECT_EQ(TempHome::readFile(home / "Documents/report.bin"), report);

    EXPECT_THAT(seen, Not(IsEmpty()));
    EXPECT_THAT(processesWhoseCommandLineHas(engineProfiles()), IsEmpty());
}

TEST_F(ProgramBrowserTest, ABookmarkAndTheHistoryOutlastARestartAndTheBackListGoesTwoPagesBack) {
    server.route("/third", HttpReply::bytes("<title>Third</title>Last", "text/html"));
    server.route("/second", HttpReply::bytes("<title>Second</title><a href='/third'>Third page</a>",
                                             "text/html"));
    const auto first = watched("go \"" + server.url("/") +
                               "\"\n"
                               "tap \"Second page\"\n"
                               "tap \"Actions\"\n"
                               "tap \"Add Bookmark\"\n"
                               "tap \"Save\"\n"
                               "quit\n");
    ASSERT_EQ(first.exitStatus, 0) << first.err;
    const auto shown = screens(first.out);
    ASSERT_EQ(shown.size(), 6u) << first.out;
    EXPECT_THAT(shown[4], HasSubstr("title \"Add Bookmark\"\n"));
    EXPECT_THAT(shown[4], HasSubstr("field \"title\" text \"Second\" focused\n"));
    EXPECT_THAT(shown[4], HasSubstr("field \"Address\" text \"" + server.url("/second") + "\"\n"));
    const auto stored =
        platform::fnd::readArrayFromFile((home / "Library/Settings/bookmarks.plist").string());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->back()["link"].stringValue(), server.url("/second"));

    // A page has loaded once its line shows no load after the address.
    const auto loaded = [&](const std::string& title, const std::string& path) {
        return waitFor("page \"" + title + "\" address \"" + server.url(path) + "\"\n");
    };
    const auto second = watched(
        "tap \"Bookmarks\"\n"
        "tap \"Second\"\n" +
        loaded("Second", "/second") +
        "tap \"Bookmarks\"\n"
        "tap \"History\"\n"
        "tap \"Start\"\n" +
        loaded("Start", "/") +
        "tap \"Second page\"\n"
        "tap \"Third page\"\n"
        "hold \"Back\"\n"
        "tap \"Start\"\n" +
        loaded("Start", "/") + "quit\n");
    ASSERT_EQ(second.exitStatus, 0) << second.err << second.out;
    const auto after = screens(second.out);
    ASSERT_GE(after.size(), 12u) << second.out;
    EXPECT_THAT(after[1],
                HasSubstr("title \"Bookmarks\"\nbar-button \"Done\"\n"
                          "row \"History\" image \"History\" disclosure\n"
                          "row \"Favorites\" image \"Folder\" disclosure\n"
                          "row \"Example\" image \"Page\"\nrow \"Second\" image \"Page\"\n"));
    EXPECT_THAT(second.out, HasSubstr("page \"Second\" address \"" + server.url("/second")));
    // The history screen lists both pages of the first run, the newest first.
    const auto history = std::find_if(after.begin(), after.end(), [](const auto& screen) {
        return screen.find("title \"History\"") != std::string::npos &&
               screen.find("bar-button \"Clear\"") != std::string::npos;
    });
    ASSERT_NE(history, after.end()) << second.out;
    EXPECT_THAT(*history,
                HasSubstr("row \"Second\" image \"Page\"\nrow \"Start\" image \"Page\"\n"));
    // Held, Back lists the two pages behind the third; the first of them is two steps back.
    const auto backList = std::find_if(after.begin(), after.end(), [](const auto& screen) {
        return screen.find("detail \"") != std::string::npos &&
               screen.find("title \"History\"") != std::string::npos;
    });
    ASSERT_NE(backList, after.end()) << second.out;
    EXPECT_THAT(*backList, HasSubstr("row \"Start\" detail \"" + server.url("/") +
                                     "\"\nrow \"Second\" detail \"" + server.url("/second")));
    EXPECT_THAT(lastScreen(second.out), HasSubstr("page \"Start\" address \"" + server.url("/")));
    EXPECT_THAT(lastScreen(second.out), HasSubstr("bar-button \"Forward\"\n"));
    EXPECT_THAT(processesWhoseCommandLineHas(engineProfiles()), IsEmpty());
}

TEST_F(ProgramBrowserTest, APageChosenFromTheBackOrForwardListShowsAtOnce) {
    server.route("/second", HttpReply::bytes("<title>Second</title><a href='/third'>Third page</a>",
                                             "text/html"));
    server.route("/third", HttpReply::bytes("<title>Third</title><p>Last of all</p>", "text/html"));
    const auto finished = watched("go \"" + server.url("/") +
                                  "\"\n"
                                  "tap \"Second page\"\n"
                                  "tap \"Third page\"\n"
                                  "hold \"Back\"\n"
                                  "tap \"Start\"\n"
                                  "hold \"Forward\"\n"
                                  "tap \"Third\"\n"
                                  "quit\n");
    ASSERT_EQ(finished.exitStatus, 0) << finished.err << fromLastError(finished.out);
    const auto shown = screens(finished.out);
    ASSERT_EQ(shown.size(), 8u) << finished.out;
    // The screen right after the choice shows the chosen page: its title, address and text.
    EXPECT_THAT(shown[5], HasSubstr("page \"Start\" address \"" + server.url("/") +
                                    "\"\n  link \"Second page\"\n  link \"Get the report\"\n"));
    EXPECT_THAT(shown[6], HasSubstr("row \"Second\" detail \"" + server.url("/second") +
                                    "\"\nrow \"Third\" detail \"" + server.url("/third") + "\"\n"));
    EXPECT_THAT(shown[7], HasSubstr("page \"Third\" address \"" + server.url("/third") +
                                    "\"\n  text \"Last of all\"\n"));
}

TEST_F(ProgramBrowserTest, ATabBehindKeepsItsBackAndForwardListsAndTheHistoryAfterAMemoryWarning) {
    server.route("/second", HttpReply::bytes("<title>Second</title><a href='/third'>Third page</a>",
                                             "text/html"));
    server.route("/third", HttpReply::bytes("<title>Third</title>Last", "text/html"));
    server.route("/other", HttpReply::bytes("<title>Other</title>Else", "text/html"));
    const std::string second = "page \"Second\" address \"" + server.url("/second") + "\"";
    // The tab behind stands in the middle of its list: one page back, one ahead.
    const auto finished = watched("go \"" + server.url("/") +
                                  "\"\n"
                                  "tap \"Second page\"\n"
                                  "tap \"Third page\"\n"
                                  "tap \"Back\"\n"
                                  "tap \"New Tab\"\n"
                                  "go \"" +
                                  server.url("/other") +
                                  "\"\n"
                                  "memory-warning\n"
                                  "tap \"Second\"\n" +
                                  waitFor(second + "\n  link \"Third page\"") +
                                  "hold \"Back\"\n"
                                  "tap \"Done\"\n"
                                  "hold \"Forward\"\n"
                                  "tap \"Done\"\n"
                                  "quit\n");
    ASSERT_EQ(finished.exitStatus, 0) << askedFor() << finished.err << fromLastError(finished.out);
    // The page came back from its server.
    EXPECT_EQ(server.requests().back().target, "/second") << askedFor();
    // The lists the back and forward buttons hold, as they were.
    std::vector<std::string> lists;
    for (const auto& screen : screens(finished.out)) {
        if (screen.find("title \"History\"") == std::string::npos) continue;
        std::string rows;
        for (std::size_t at = screen.find("\nrow "); at != std::string::npos;
             at = screen.find("\nrow ", at + 1))
            rows += screen.substr(at + 1, screen.find('\n', at + 1) - at);
        lists.push_back(rows);
    }
    EXPECT_EQ(lists, (std::vector<std::string>{
                         "row \"Start\" detail \"" + server.url("/") + "\"\n",
                         "row \"Third\" detail \"" + server.url("/third") + "\"\n"}));
    // The history holds each page once, with the visits a person made, and nothing else.
    const auto history =
        platform::fnd::readArrayFromFile((home / "Library/Settings/history.plist").string());
    ASSERT_TRUE(history);
    std::vector<std::string> entries;
    for (const auto& entry : *history)
        entries.push_back(entry["title"].stringValue() + " " + entry["link"].stringValue() + " " +
                          std::to_string(entry["numOfTimesVisited"].integerValue()));
    EXPECT_EQ(entries,
              (std::vector<std::string>{
                  "Other " + server.url("/other") + " 1", "Third " + server.url("/third") + " 1",
                  "Second " + server.url("/second") + " 2", "Start " + server.url("/") + " 1"}));
}

TEST_F(ProgramBrowserTest, AScriptThatStopsAtAnErrorEndsTheEngineToo) {
    const auto finished =
        watched("go \"" + server.url("/second") + "\"\ntap \"Nowhere\"\ntap \"Home\"\n");
    EXPECT_EQ(finished.exitStatus, 1);
    EXPECT_THAT(finished.out, HasSubstr("page \"Second\""));
    EXPECT_FALSE(server.lastRequest("/").has_value());
    EXPECT_THAT(seen, Not(IsEmpty()));
    EXPECT_THAT(processesWhoseCommandLineHas(engineProfiles()), IsEmpty());
}

TEST_F(ProgramBrowserTest, APagesTextIsReadOnAndAMissingPageSaysWhy) {
    std::string article = "<title>Article</title><h1>The headline</h1>";
    for (int i = 1; i <= 60; ++i) article += "<p>Paragraph " + std::to_string(i) + ".</p>";
    server.route("/article", HttpReply::bytes(article, "text/html"));
    server.route("/missing",
                 HttpReply::status(404, "<title>Error response</title><p>Nothing is here.</p>")
                     .header("Content-Type", "text/html"));
    const auto finished = watched("go \"" + server.url("/article") +
                                  "\"\n"
                                  "scroll down\n"
                                  "tap \"Reload\"\n"
                                  "go \"" +
                                  server.url("/missing") +
                                  "\"\n"
                                  "quit\n");
    ASSERT_EQ(finished.exitStatus, 0) << finished.err;
    const auto shown = screens(finished.out);
    ASSERT_EQ(shown.size(), 5u) << finished.out;
    EXPECT_THAT(shown[1], HasSubstr("page \"Article\" address \"" + server.url("/article") +
                                    "\"\n  text \"The headline\"\n  text \"Paragraph 1.\"\n"));
    EXPECT_THAT(shown[1], HasSubstr("  text \"Paragraph 39.\"\n  more lines below\n"));
    EXPECT_THAT(shown[1], HasSubstr("button \"Reload\""));
    EXPECT_THAT(shown[2], HasSubstr("  more 40 lines above\n  text \"Paragraph 40.\"\n"));
    EXPECT_THAT(shown[2], Not(HasSubstr("more lines below")));
    // The reload asks the server again.
    std::size_t articleRequests = 0;
    for (const auto& request : server.requests()) articleRequests += request.target == "/article";
    EXPECT_EQ(articleRequests, 2u);
    EXPECT_THAT(shown[4], HasSubstr("  text \"Nothing is here.\"\n"));
}

TEST_F(ProgramBrowserTest, AnEngineProfileLeftByAKilledRunGoesAtTheNextStart) {
    const auto caches = home / "Library/Caches";
    const auto left = caches / "WebEngine-left01";
    const auto inUse = caches / "WebEngine-inuse1";
    std::filesystem::create_directories(left / "Default");
    std::filesystem::create_directories(inUse);
    scratch.writeFile("left.txt", "x");
    std::filesystem::copy_file(scratch.path() / "left.txt", left / "Default/Cookies");
    // One that a running engine marks as its own stays.
    std::filesystem::create_symlink("host-" + std::to_string(getpid()), inUse / "SingletonLock");
    const auto finished = watched("quit\n");
    ASSERT_EQ(finished.exitStatus, 0) << finished.err;
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_TRUE(std::filesystem::exists(inUse));
}

TEST_F(ProgramBrowserTest, AMovieAPagePlaysIsCaughtAndDownloaded) {
    const std::string movie = serveMovie();
    ASSERT_FALSE(movie.empty());
    server.route("/movie", HttpReply::bytes("<title>Movie</title><video src='/media/clip.mp4' "
                                            "autoplay muted></video>",
                                            "text/html"));
    // The movie starts playing after the page loaded: its prompt comes up then.
    const auto finished = watched("go \"" + server.url("/movie") + "\"\n" +
                                  waitFor("sheet \"" + server.url("/media/clip.mp4") + "\"") +
                                  "tap \"Cancel\"\n"
                                  "tap \"Download Movie\"\n"
                                  "tap \"Downloads\"\n" +
                                  waitFor("row \"clip.mp4\"") + "quit\n");
    ASSERT_EQ(finished.exitStatus, 0) << askedFor() << finished.err << finished.out;
    // Offered twice: by a prompt, and by the button laid over the page.
    EXPECT_THAT(finished.out, HasSubstr("sheet \"" + server.url("/media/clip.mp4") + "\"\n"));
    EXPECT_THAT(finished.out, HasSubstr("button \"Download Movie\"\n"));
    EXPECT_THAT(screens(finished.out).back(), HasSubstr("row \"clip.mp4\""));
    EXPECT_EQ(TempHome::readFile(home / "Documents/clip.mp4"), movie);
}

TEST_F(ProgramBrowserTest, AVideoIsStartedByATapAndItsButtonGoesWithItsPage) {
    const std::string movie = serveMovie();
    ASSERT_FALSE(movie.empty());
    server.route("/movie", HttpReply::bytes("<title>Movie</title><p>A film</p>"
                                            "<video src='/media/clip.mp4' muted></video>",
                                            "text/html"));
    const auto finished = watched("go \"" + server.url("/movie") + "\"\n" + "tap \"clip.mp4\"\n" +
                                  waitFor("sheet \"" + server.url("/media/clip.mp4") + "\"") +
                                  "tap \"Download\"\n"
                                  "tap \"Done\"\n" +
                                  waitFor("label \"Completed\"\nlabel \"clip.mp4\"") + "go \"" +
                                  server.url("/second") + "\"\nquit\n");
    ASSERT_EQ(finished.exitStatus, 0) << askedFor() << finished.err << finished.out;
    const auto shown = screens(finished.out);
    ASSERT_GE(shown.size(), 2u);
    // The video is read with the page's text; until a tap it plays nothing.
    EXPECT_THAT(shown[1], HasSubstr("  text \"A film\"\n  video \"clip.mp4\"\n"));
    EXPECT_THAT(shown[1], Not(HasSubstr("sheet")));
    EXPECT_THAT(finished.out, HasSubstr("button \"Download Movie\"\n"));
    EXPECT_EQ(TempHome::readFile(home / "Documents/clip.mp4"), movie);
    // On the next page the movie's button is gone.
    EXPECT_THAT(lastScreen(finished.out), HasSubstr("page \"Second\""));
    EXPECT_THAT(lastScreen(finished.out), Not(HasSubstr("Download Movie")));
}

// On the tablet the dialog leaves the page, and the movie's button, on the screen.
TEST_F(ProgramBrowserTest, AMovieDownloadedFromItsPromptIsTheOneItsButtonShows) {
    expectMovieDownloadedOnce(
        openMovie() + fromPrompt() + waitFor(kMovieButtonSelected) + "tap \"Download Movie\"\n",
        {"--device", "tablet"});
}

TEST_F(ProgramBrowserTest, AMovieDownloadedFromItsButtonIsNotDownloadedAgainFromItsPrompt) {
    // The page opened again catches the movie again while its download runs.
    expectMovieDownloadedOnce(openMovie() + "tap \"Cancel\"\ntap \"Download Movie\"\n" +
                              waitFor(kMovieButtonSelected) + openMovie() +
                              waitFor(kMovieButtonSelected) + fromPrompt());
}

TEST_F(ProgramBrowserTest, ATabBehindComesBackWithItsPageAfterAMemoryWarning) {
    // A busy page takes what it is sent late: emptying it must not land on its load again.
    server.route("/busy", HttpReply::bytes("<title>Busy</title><a href='/second'>Second page</a>"
                                           "<script>setInterval(() => { const t = Date.now();"
                                           " while (Date.now() - t < 400); }, 0);</script>",
                                           "text/html"));
    const auto finished =
        watched("go \"" + server.url("/busy") +
                "\"\n"
                "tap \"New Tab\"\n"
                "go \"" +
                server.url("/second") +
                "\"\n"
                "memory-warning\n"
                "tap \"Busy\"\n" +
                waitFor("page \"Busy\" address \"" + server.url("/busy") + "\"") + "quit\n");
    ASSERT_EQ(finished.exitStatus, 0) << askedFor() << finished.err << fromLastError(finished.out);
    EXPECT_THAT(lastScreen(finished.out), HasSubstr("link \"Second page\"\n"));
    // The page was loaded again from its server.
    const auto asked = server.requests();
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(),
                            [](const auto& r) { return r.target == "/busy"; }),
              2);
}

}  // namespace
}  // namespace corvanella::test
