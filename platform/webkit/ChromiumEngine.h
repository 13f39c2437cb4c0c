#pragma once
// The real engine: Debian's Chromium, headless, driven over the DevTools pipe. One browser
// process for the program, started on the first page and kept until stop() (or the engine's
// end); one target per page. The browser never saves files itself (downloads are denied) and
// opens no windows of its own (a page's window requests are reported instead); it runs with a
// fresh profile folder under the home's Library/Caches, removed at stop (and, when a killed
// program left it, at the next start). When the browser ends by itself, its pages end their
// loads and the next page starts it again. Main thread.

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/webkit/WebEngine.h"

namespace platform::web {

class ChromiumConnection;
class ChromiumPage;

class ChromiumEngine : public WebEngine {
  public:
    struct Options {
        // The browser program and any arguments of its own.
        std::vector<std::string> command = {"chromium"};
        // Seconds a synchronous query waits for its answer.
        double queryTimeout = 10;
    };

    ChromiumEngine();
    explicit ChromiumEngine(Options options);
    ~ChromiumEngine() override;

    using WebEngine::createPage;
    // Private pages share a throwaway browser context of the engine (kept in memory; nothing of
    // it reaches the profile folder), made with the first of them and given up once none is
    // left, so that the next private pages start with nothing.
    std::shared_ptr<WebPage> createPage(WebPageClient& client, bool privateBrowsing) override;
    void stop() override;

    // Starts the browser when it is not running; false when it cannot start.
    bool start();
    bool isRunning() const;
    // The browser's process (the leader of its process group), -1 when not running.
    pid_t processId() const;
    const std::string& profileFolder() const { return profileFolder_; }
    // Removes the profile folders that no running browser uses (left by a program that was
    // killed).
    static void removeLeftoverProfiles();
    // Removes a profile folder of a browser that has ended, with the folder the browser made
    // for its singleton socket in the temporary folder (linked from the profile), which a
    // browser that was killed leaves behind.
    static void removeProfile(const std::filesystem::path& folder);
    // The switches the browser runs with, after the command (the profile folder comes last).
    static const std::vector<std::string>& engineArguments();

  private:
    static std::filesystem::path socketFolderOf(const std::filesystem::path& profile);
    static void removeSocketFolder(const std::filesystem::path& socketFolder);
    void handleEvent(const nlohmann::json& event);
    void engineEnded();
    // The private pages' context, made when there is none; "" when the engine refuses one.
    std::string privateContext();
    void givePrivateContextUpWhenUnused();

    Options options_;
    std::shared_ptr<ChromiumConnection> connection_;
    std::string profileFolder_;
    std::filesystem::path socketFolder_;
    std::map<std::string, std::weak_ptr<ChromiumPage>> pagesBySession_;
    std::string privateContext_;
    std::vector<std::weak_ptr<ChromiumPage>> privatePages_;
};

}  // namespace platform::web
