/*
 * Starts and owns one headless browser process with a fresh profile folder, creates one target and
 * attached session per page, and routes the connection's events to the page that owns each
 * session. start() clears profiles left by earlier runs, makes the folder, launches the browser,
 * and waits for a first answer before it counts as started. stop() closes the pages, ends the
 * connection and removes the profile and socket folders. Private pages share one browser context
 * made on demand and disposed once no live private page remains. pagesBySession_ holds pages
 * weakly, so a page its client dropped is forgotten when an event for it arrives.
 */
#include "platform/webkit/ChromiumEngine.h"

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/Log.h"
#include "platform/webkit/ChromiumConnection.h"
#include "platform/webkit/ChromiumPage.h"

namespace platform::web {

namespace {

// No sandbox: the engine runs as root on these machines, where the sandbox refuses to start.
// The rest keeps it from reaching out on its own (updates, sync, field trials) and from
// opening windows or writing downloads.
const std::vector<std::string> kEngineArguments = {
    "--headless",
    "--no-sandbox",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-extensions",
    "--mute-audio",
    "--block-new-web-contents",
    // A page from the back-forward cache would come back without the navigation decision.
    "--disable-features=BackForwardCache",
    "--remote-debugging-pipe",
};

// Names every profile folder made here and is how removeLeftoverProfiles tells them from other
// caches.
constexpr const char* kProfilePrefix = "WebEngine-";

// Profile folders go here; makeProfileFolder creates the folder when missing.
std::string cachesFolder() {
    return fnd::homeDirectory() + "/Library/Caches";
}

// The browser marks the profile it runs with: a link named SingletonLock to "host-pid".
bool profileInUse(const std::filesystem::path& folder) {
    // Reads the number after the last dash: a target ending in -1234 gives pid 1234. kill with
    // signal 0 only tests the process, and EPERM means it exists under another user. No link, no
    // dash, or a number of 0 counts as unused.
    std::error_code error;
    const auto target = std::filesystem::read_symlink(folder / "SingletonLock", error).string();
    if (error) return false;
    const auto dash = target.rfind('-');
    if (dash == std::string::npos) return false;
    const pid_t pid = static_cast<pid_t>(std::atol(target.c_str() + dash + 1));
    return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

std::string makeProfileFolder() {
    const std::string caches = cachesFolder();
    std::error_code ignored;
    // Errors ignored: mkdtemp below fails anyway when the folder is missing.
    std::filesystem::create_directories(caches, ignored);
    std::string pattern = caches + "/" + kProfilePrefix + "XXXXXX";
    // mkdtemp replaces the six X's with a unique suffix and creates the folder; the empty string
    // on failure makes start() give up.
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

}  // namespace

void ChromiumEngine::removeLeftoverProfiles() {
    std::error_code error;
    // Iteration stops at the first error; links and plain files with the prefix are left alone, as
    // are folders a live browser still uses.
    for (std::filesystem::directory_iterator entry(cachesFolder(), error), end;
         !error && entry != end; entry.increment(error)) {
        const auto name = entry->path().filename().string();
        std::error_code ignored;
        if (!name.starts_with(kProfilePrefix) || entry->is_symlink(ignored) ||
            !entry->is_directory(ignored) || profileInUse(entry->path()))
            continue;
        removeProfile(entry->path());
    }
}

// The socket's folder lies in the temporary folder, where its path stays short.
std::filesystem::path ChromiumEngine::socketFolderOf(const std::filesystem::path& profile) {
    std::error_code error;
    const auto socket = std::filesystem::read_symlink(profile / "SingletonSocket", error);
    // Accepts only an absolute link whose last component is SingletonSocket and returns its
    // folder; otherwise an empty path, which removeSocketFolder ignores.
    if (error || !socket.is_absolute() || socket.filename() != "SingletonSocket") return {};
    return socket.parent_path();
}

void ChromiumEngine::removeSocketFolder(const std::filesystem::path& socketFolder) {
    std::error_code error;
    // Only a folder whose name starts with org.chromium. and that is no link is removed, so a link
    // pointing elsewhere removes nothing else.
    if (socketFolder.filename().string().starts_with("org.chromium.") &&
        !std::filesystem::is_symlink(socketFolder, error) &&
        std::filesystem::is_directory(socketFolder, error))
        std::filesystem::remove_all(socketFolder, error);
}

void ChromiumEngine::removeProfile(const std::filesystem::path& folder) {
    // The socket's folder is read from the profile's link first, since removing the profile
    // removes the link.
    removeSocketFolder(socketFolderOf(folder));
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

const std::vector<std::string>& ChromiumEngine::engineArguments() {
    return kEngineArguments;
}

ChromiumEngine::ChromiumEngine() : ChromiumEngine(Options{}) {}

ChromiumEngine::ChromiumEngine(Options options) : options_(std::move(options)) {}

ChromiumEngine::~ChromiumEngine() {
    stop();
}

bool ChromiumEngine::isRunning() const {
    // A browser that ended by itself leaves connection_ set but dead, which counts as not running.
    return connection_ && connection_->alive();
}

pid_t ChromiumEngine::processId() const {
    return isRunning() ? connection_->pid() : -1;
}

bool ChromiumEngine::start() {
    // Already running: nothing to do.
    if (isRunning()) return true;
    // A dead connection left by a browser that ended by itself is cleaned up first, with its
    // folders.
    stop();
    // Runs before the new folder is made, so the new one is never among those removed.
    removeLeftoverProfiles();
    profileFolder_ = makeProfileFolder();
    if (profileFolder_.empty()) {
        fnd::logLine("The web engine's profile folder could not be made.");
        return false;
    }
    // Order: the command and its own arguments, the fixed switches, then the profile folder last.
    std::vector<std::string> argv = options_.command;
    argv.insert(argv.end(), kEngineArguments.begin(), kEngineArguments.end());
    argv.push_back("--user-data-dir=" + profileFolder_);
    // The engine keeps its crash reports and caches in the folders these name; in the profile
    // folder, nothing of it stays behind on the machine.
    const std::vector<std::string> environment{"XDG_CONFIG_HOME=" + profileFolder_ + "/config",
                                               "XDG_CACHE_HOME=" + profileFolder_ + "/cache"};
    fnd::Error error;
    connection_ = ChromiumConnection::start(
        argv, environment, profileFolder_ + "/engine.log",
        [this](const Json& event) { handleEvent(event); }, [this] { engineEnded(); }, &error);
    if (!connection_) {
        fnd::logLine("The web engine could not start: " + error.localizedDescription);
        return false;
    }
    // The first answer can take long on a busy machine; it comes once per program.
    if (!connection_->callSync("Browser.getVersion", Json::object(), {},
                               std::max(options_.queryTimeout, 30.0))) {
        fnd::logLine("The web engine did not answer.");
        stop();
        return false;
    }
    // The browser unlinks its socket from the profile before it removes the socket's folder; a
    // browser killed between the two (a slow exit on a busy machine) would leave the folder.
    socketFolder_ = socketFolderOf(profileFolder_);
    // Not waited for: downloads are denied for the default context, and discovery makes the
    // browser send the targetInfoChanged events that handleEvent passes to pages.
    connection_->call("Browser.setDownloadBehavior", {{"behavior", "deny"}});
    connection_->call("Target.setDiscoverTargets", {{"discover", true}});
    return true;
}

std::shared_ptr<WebPage> ChromiumEngine::createPage(WebPageClient& client, bool privateBrowsing) {
    // Starts the browser on the first page, or again after it ended.
    if (!start()) return nullptr;
    // Run before a private page could ask for the context, so a new private page after the last
    // one ended gets a fresh context.
    givePrivateContextUpWhenUnused();
    Json made = {{"url", "about:blank"}};
    if (privateBrowsing) {
        const std::string context = privateContext();
        // No context could be made: no page.
        if (context.empty()) return nullptr;
        made["browserContextId"] = context;
    }
    const auto target =
        connection_->callSync("Target.createTarget", made, {}, options_.queryTimeout);
    if (!target || !target->contains("targetId")) return nullptr;
    const std::string targetId = (*target)["targetId"];
    const auto session =
        connection_->callSync("Target.attachToTarget", {{"targetId", targetId}, {"flatten", true}},
                              {}, options_.queryTimeout);
    if (!session || !session->contains("sessionId")) {
        // Without a session the new target would stay behind, so it is closed.
        connection_->call("Target.closeTarget", {{"targetId", targetId}});
        return nullptr;
    }
    auto page = std::make_shared<ChromiumPage>(connection_, client, targetId,
                                               (*session)["sessionId"], options_.queryTimeout);
    // Registered before attach(), so the events its commands bring about already find the page.
    pagesBySession_[page->sessionId()] = page;
    if (privateBrowsing) privatePages_.push_back(page);
    page->attach();
    return page;
}

std::string ChromiumEngine::privateContext() {
    // One context serves every private page until givePrivateContextUpWhenUnused clears it.
    if (!privateContext_.empty()) return privateContext_;
    const auto made = connection_->callSync("Target.createBrowserContext", Json::object(), {},
                                            options_.queryTimeout);
    if (!made || !made->contains("browserContextId")) {
        fnd::logLine("The web engine made no private context.");
        return {};
    }
    privateContext_ = (*made)["browserContextId"];
    // A context of its own saves no files either.
    connection_->call("Browser.setDownloadBehavior",
                      {{"behavior", "deny"}, {"browserContextId", privateContext_}});
    return privateContext_;
}

void ChromiumEngine::givePrivateContextUpWhenUnused() {
    std::erase_if(privatePages_, [](const auto& weak) {
        const auto page = weak.lock();
        // A page counts as unused once its object is gone or ended() holds.
        return !page || page->ended();
    });
    if (privateContext_.empty() || !privatePages_.empty()) return;
    // Not waited for; clearing the id at once makes the next private page ask for a new context.
    connection_->call("Target.disposeBrowserContext", {{"browserContextId", privateContext_}});
    privateContext_.clear();
}

void ChromiumEngine::handleEvent(const Json& event) {
    const std::string method = event.value("method", "");
    const Json& params = event.contains("params") ? event["params"] : Json::object();
    // Session events go only to their page; an unknown session's event is dropped, and a page that
    // is gone is forgotten.
    if (event.contains("sessionId")) {
        const auto it = pagesBySession_.find(event["sessionId"].get<std::string>());
        if (it == pagesBySession_.end()) return;
        if (const auto page = it->second.lock()) {
            page->handleEvent(method, params);
        } else {
            pagesBySession_.erase(it);
        }
        return;
    }
    // A browser-level event: matched to its page by target id, walking every session.
    if (method == "Target.targetInfoChanged") {
        const Json& info = params["targetInfo"];
        const std::string targetId = info.value("targetId", "");
        for (const auto& [session, weak] : pagesBySession_) {
            const auto page = weak.lock();
            // The first page with that target takes the change.
            if (page && page->targetId() == targetId) return page->targetInfoChanged(info);
        }
    }
    // A detached session's page gets no more events.
    if (method == "Target.detachedFromTarget") pagesBySession_.erase(params.value("sessionId", ""));
}

void ChromiumEngine::engineEnded() {
    fnd::logLine("The web engine ended; the next page starts it again.");
    // Each page ends its loads; a page may be closed by its client meanwhile.
    const auto pages = pagesBySession_;
    pagesBySession_.clear();
    privatePages_.clear();
    // The context ended with the browser: the next private page makes a new one.
    privateContext_.clear();
    for (const auto& [session, weak] : pages) {
        if (const auto page = weak.lock()) page->engineEnded();
    }
}

void ChromiumEngine::stop() {
    for (const auto& [session, weak] : pagesBySession_) {
        // Each live page's target is closed before the connection goes.
        if (const auto page = weak.lock()) page->close();
    }
    pagesBySession_.clear();
    privatePages_.clear();
    privateContext_.clear();
    if (connection_) {
        // The connection asks the browser to close and waits for it before ending the pipe.
        connection_->stop();
        connection_.reset();
    }
    // Removed only once the browser has stopped, when nothing writes to the folder any more.
    if (!profileFolder_.empty()) {
        removeProfile(profileFolder_);
        profileFolder_.clear();
    }
    // Removed on its own, since removeProfile may have found no link left to follow.
    if (!socketFolder_.empty()) {
        removeSocketFolder(socketFolder_);
        socketFolder_.clear();
    }
}

}  // namespace platform::web
