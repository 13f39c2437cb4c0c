// The listing page in headless Chromium: a file chosen in the page's real form is uploaded into
// the folder shown. The browser is driven over its DevTools pipe (file descriptors 3 and 4,
// messages of JSON ending in NUL) with a fresh profile and no outside connections.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/webkit/ChromiumEngine.h"
#include "tests/transfer/wifi/WifiServerFixture.h"

// posix_spawnp passes this environment to the browser, so the browser runs with the test's own
// variables.
extern char** environ;

namespace corvanella::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Owns one headless Chromium and both ends of its DevTools pipe. Commands go out through write_,
// while replies and events collect in pending_ and are split at each NUL.
class Browser {
  public:
    // The child gets the read end of toBrowser as fd 3 and the write end of fromBrowser as fd 4,
    // which is what --remote-debugging-pipe reads and writes. dup2 clears close-on-exec on these
    // copies, but the O_CLOEXEC originals close on exec.
    explicit Browser(const fs::path& profile) : profile_(profile) {
        int toBrowser[2], fromBrowser[2];
        // If a pipe cannot be made, started_ stays false and both descriptors stay -1.
        if (::pipe2(toBrowser, O_CLOEXEC) != 0 || ::pipe2(fromBrowser, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toBrowser[0], 3);
        posix_spawn_file_actions_adddup2(&actions, fromBrowser[1], 4);
        // The browser's stdout and stderr are discarded, so its logging stays out of the test
        // output.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // A group of its own, so that its helper processes end with it.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        // A group id of 0 makes the child's pid the group id, which is what kill(-pid_) in the
        // destructor relies on.
        posix_spawnattr_setpgroup(&attributes, 0);
        const std::string profileArgument = "--user-data-dir=" + profile.string();
        std::vector<std::string> arguments = {"chromium",
                                              "--headless",
                                              "--no-sandbox",
                                              "--disable-gpu",
                                              "--disable-quic",
                                              "--no-first-run",
                                              "--disable-background-networking",
                                              "--disable-component-update",
                                              "--disable-sync",
                                              profileArgument,
                                              "--remote-debugging-pipe",
                                              "about:blank"};
        std::vector<char*> argv;
        // argv points into the strings in `arguments`, which outlive the posix_spawnp call.
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        // posix_spawnp looks up "chromium" in PATH; a failure leaves started_ false, and the test
        // asserts on that.
        started_ =
            posix_spawnp(&pid_, "chromium", &actions, &attributes, argv.data(), environ) == 0;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        ::close(toBrowser[0]);
        ::close(fromBrowser[1]);
        // The parent has closed the child's ends, so a read sees end-of-file once the browser
        // exits instead of waiting on the parent's own copy of the write end.
        write_ = toBrowser[1];
        read_ = fromBrowser[0];
    }
    ~Browser() {
        if (started_) {
            ::kill(-pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            // The profile is removed only after the whole group has been killed and the child
            // reaped.
            platform::web::ChromiumEngine::removeProfile(profile_);
        }
        ::close(write_);
        ::close(read_);
    }

    bool started() const { return started_; }

    // Sends a command and answers its result (null on an error or after 20 s without it).
    json call(const std::string& method, json params = json::object(),
              const std::string& session = {}) {
        // Each command takes the next id, starting at 1, and only the reply carrying that id ends
        // the wait.
        json message = {{"id", ++lastId_}, {"method", method}, {"params", std::move(params)}};
        if (!session.empty()) message["sessionId"] = session;
        // The NUL is the frame delimiter the pipe expects after each JSON message.
        const std::string text = message.dump() + '\0';
        if (::write(write_, text.data(), text.size()) != ssize_t(text.size())) return nullptr;
        // 200 rounds of polls lasting up to 100 ms give the 20 s limit. Messages already buffered
        // are checked first, and events and stale replies are dropped along the way.
        for (int waited = 0; waited < 200; ++waited) {
            for (auto reply = nextMessage(); !reply.is_null(); reply = nextMessage())
                if (reply.value("id", 0) == lastId_) return reply.value("result", json());
            pollfd wait{read_, POLLIN, 0};
            ::poll(&wait, 1, 100);
            readAvailable();
        }
        return nullptr;
    }

  private:
    // Uses zero-timeout polls, so it takes only what has already arrived. End-of-file or a read
    // error stops it.
    void readAvailable() {
        char buffer[65536];
        pollfd wait{read_, POLLIN, 0};
        while (::poll(&wait, 1, 0) > 0) {
            const ssize_t got = ::read(read_, buffer, sizeof buffer);
            if (got <= 0) return;
            pending_.append(buffer, size_t(got));
        }
    }
    // Returns null only when no complete message is buffered. A message that fails to parse
    // becomes an empty object, so call's loop keeps draining instead of stopping early.
    json nextMessage() {
        const std::size_t end = pending_.find('\0');
        if (end == std::string::npos) return nullptr;
        json message = json::parse(pending_.substr(0, end), nullptr, false);
        pending_.erase(0, end + 1);
        return message.is_discarded() ? json::object() : message;
    }

    fs::path profile_;
    pid_t pid_ = 0;
    bool started_ = false;
    int write_ = -1;
    int read_ = -1;
    int lastId_ = 0;
    // pending_ holds bytes not yet split, and these may end partway through a message.
    std::string pending_;
};

class BrowserUploadTest : public WifiServerFixture {
  protected:
    BrowserUploadTest() : WifiServerFixture(WifiFileServer::Mode::WebPage) {}
};

TEST_F(BrowserUploadTest, TheFormUploadsIntoTheFolderShown) {
    fs::create_directories(home_.documents() / "Music");
    // The name has non-ASCII letters, a space and an ampersand, which must survive the browser's
    // form encoding and the listing page.
    const auto chosen = home_.writeFile("local/Grüße & co.txt", "sent by the browser");
    fs::create_directories(home_.path() / "profile");
    Browser browser(home_.path() / "profile");
    ASSERT_TRUE(browser.started());

    // The page opens the listing of Documents/Music, because the server's root is Documents.
    const json target = browser.call("Target.createTarget", {{"url", base_ + "/Music/"}});
    ASSERT_TRUE(target.contains("targetId"));
    // With flatten set, commands for the page go over the same pipe tagged with sessionId, which
    // is why call takes a session.
    const json attached = browser.call("Target.attachToTarget",
                                       {{"targetId", target["targetId"]}, {"flatten", true}});
    const std::string session = attached.value("sessionId", "");
    ASSERT_FALSE(session.empty());

    // A failed call gives null, which never equals true, so waitFor simply polls again.
    const auto evaluate = [&](const std::string& expression) {
        return browser.call("Runtime.evaluate",
                            {{"expression", expression}, {"returnByValue", true}},
                            session)["result"]["value"];
    };
    ASSERT_TRUE(waitFor([&] {
        return evaluate(
                   "document.readyState == 'complete' && "
                   "!!document.querySelector('input[type=file]')") == json(true);
    }));
    // The nodeIds used below are only valid within the tree that DOM.getDocument has just
    // returned.
    const json document = browser.call("DOM.getDocument", json::object(), session);
    const json input = browser.call(
        "DOM.querySelector",
        {{"nodeId", document["root"]["nodeId"]}, {"selector", "input[type=file]"}}, session);
    ASSERT_TRUE(input.contains("nodeId"));
    // The file is set as if the user had picked it, using its absolute path.
    browser.call("DOM.setFileInputFiles",
                 {{"nodeId", input["nodeId"]}, {"files", {chosen.string()}}}, session);
    // Clicking submits the page's real form; the trailing true only gives the script a value to
    // return.
    evaluate("document.querySelector('input[type=submit]').click(); true");

    // The file is expected under the folder the page showed, with its name unchanged.
    const auto stored = home_.documents() / "Music" / "Grüße & co.txt";
    ASSERT_TRUE(waitFor([&] { return fs::exists(stored); }, 30));
    EXPECT_EQ(TempHome::readFile(stored), "sent by the browser");
    // The redirect page brings the browser back to the folder's listing, now with the file.
    EXPECT_TRUE(waitFor([&] {
        // The pathname check confirms that the redirect landed back on the folder.
        return evaluate(
                   "location.pathname == '/Music/' && "
                   "document.body.innerText.includes('Grüße & co.txt')") == json(true);
    }));
}

}  // namespace
}  // namespace corvanella::test
