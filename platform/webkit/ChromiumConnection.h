#pragma once
// The protocol session with the engine's browser process: numbered commands and their
// answers, and the events, over the DevTools pipe. Answers to asynchronous commands and the
// events reach the main run loop in the order they arrived; a synchronous command blocks its
// caller until its own answer is there or the wait runs out (soon, while the engine holds one
// of the session's requests for the program's decision or the page shows a script dialog).
// Every answer is read, whatever text it holds. The reader thread never waits for the main
// thread.

#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace platform::web {

class DevToolsPipe;
using Json = nlohmann::json;

class ChromiumConnection : public std::enable_shared_from_this<ChromiumConnection> {
  public:
    // `result` is the command's result object; on an error it is null and `error` says why.
    using Callback = std::function<void(const Json& result, const std::string* error)>;
    // A protocol event ({"method", "params", "sessionId"}), on the main thread.
    using EventHandler = std::function<void(const Json& event)>;

    // Starts the browser (see DevToolsPipe::start).
    // `onEnd` runs on the main thread when the browser ends by itself (not after stop()).
    static std::shared_ptr<ChromiumConnection> start(const std::vector<std::string>& argv,
                                                     const std::vector<std::string>& environment,
                                                     const std::string& logPath,
                                                     EventHandler onEvent,
                                                     std::function<void()> onEnd,
                                                     fnd::Error* error);
    ~ChromiumConnection();

    // Any thread; the callback runs on the main thread (never when the connection is gone).
    void call(const std::string& method, Json params, const std::string& sessionId = {},
              Callback callback = {});
    // The result, or nullopt on an error, a closed pipe or after `timeoutSeconds`; `timedOut`
    // tells whether the whole wait ran out (not the short one of a held request).
    std::optional<Json> callSync(const std::string& method, Json params,
                                 const std::string& sessionId, double timeoutSeconds,
                                 bool* timedOut = nullptr);

    // When the engine reported the page's open script dialog (on the run loop's clock, as the
    // report arrived), none while it has none open. The page's renderer answers nothing until the
    // dialog closes: meanwhile a query of the page waits only as long as for a held request. An
    // answer the engine refuses leaves the dialog open.
    std::optional<double> dialogOpenedAt(const std::string& sessionId) const;
    // Whether the page shows a dialog whose answer the engine refused: once a navigation has
    // taken the page towards its next document, the old document's dialog can no longer be
    // closed, and its renderer waits on it for good.
    bool dialogRefused(const std::string& sessionId) const;

    bool alive() const;
    pid_t pid() const;
    // Asks the browser to close, then ends the process group (see DevToolsPipe::stop).
    void stop();

  private:
    struct Pending {
        Callback callback;
        bool sync = false;
        bool done = false;
        std::optional<Json> result;
    };

    ChromiumConnection() = default;
    int send(const std::string& method, Json params, const std::string& sessionId, Pending pending);
    void received(std::string text);  // reader thread
    void closed();                    // reader thread
    void forgetDialog(const std::string& sessionId);

    EventHandler onEvent_;
    std::function<void()> onEnd_;
    std::unique_ptr<DevToolsPipe> pipe_;
    mutable std::mutex mutex_;
    std::condition_variable answered_;
    std::map<int, Pending> pending_;
    // Requests the engine holds for a decision, by session.
    std::map<std::string, int> heldRequests_;
    struct OpenDialog {
        double openedAt = 0;   // when reported
        bool refused = false;  // the engine refused its answer
    };
    std::map<std::string, OpenDialog> openDialogs_;  // by session
    // Answers to dialogs on their way, by command: the session and its dialog, until the engine
    // replies or reports the dialog closed.
    std::map<int, std::pair<std::string, OpenDialog>> dialogAnswers_;
    int nextId_ = 1;
    bool alive_ = false;
    bool stopping_ = false;
};

}  // namespace platform::web
