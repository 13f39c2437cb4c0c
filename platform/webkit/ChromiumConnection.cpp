/*
 * Carries numbered commands to the engine's browser process over the pipe and routes what comes
 * back. A reply is matched to its pending entry by id, and each event is posted to the main run
 * loop. A synchronous caller blocks on the condition variable until its entry is marked done, the
 * connection dies or a deadline passes. One mutex guards the pending table, the per-session counts
 * of held requests, the open dialogs and the dialog answers in flight. received() and closed() run
 * on the pipe's reader thread and only post to the main loop, never wait on it; start() must
 * succeed before anything is sent.
 */
#include "platform/webkit/ChromiumConnection.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string_view>

#include "platform/foundation/RunLoop.h"
#include "platform/webkit/DevToolsPipe.h"
#include "platform/webkit/ProtocolJson.h"

namespace platform::web {

namespace {

// While the engine holds a request of a page for the program's decision, that page may answer
// nothing else until the decision comes (a navigation waiting to commit): a query then waits
// only this long.
constexpr double kHeldRequestWait = 0.05;

// Events by which the engine pauses a request until the program answers; each one raises its
// session's count in heldRequests_.
bool holdsRequest(const std::string& event) {
    return event == "Fetch.requestPaused" || event == "Fetch.authRequired";
}

// Commands that answer a paused request; send() lowers the session's count by one for each and
// drops the session's entry at zero.
bool releasesRequest(const std::string& command) {
    return command == "Fetch.continueRequest" || command == "Fetch.failRequest" ||
           command == "Fetch.fulfillRequest" || command == "Fetch.continueWithAuth";
}

// While a page's script dialog is open its renderer answers nothing, but the browser process
// still answers for it what it keeps itself.
bool answeredByBrowser(const std::string& command) {
    // The only command that keeps its full deadline in callSync while the session has a dialog
    // open.
    return command == "Page.getNavigationHistory";
}

// A new document in the page's main frame, or the end of its renderer, leaves no dialog open.
bool endsDialogs(const Json& event) {
    const std::string method = event.value("method", "");
    if (method == "Inspector.targetCrashed") return true;
    // A frameNavigated without a parentId is the main frame's; a subframe's navigation leaves the
    // dialog open.
    if (method != "Page.frameNavigated" || !event.contains("params")) return false;
    const Json& params = event["params"];
    return params.contains("frame") && params["frame"].is_object() &&
           !params["frame"].contains("parentId");
}

// The number of a reply that is no JSON, as the engine writes it first: such a reply still
// answers its question.
std::optional<int> unreadableReplyId(std::string_view text) {
    // At most nine digits are read, so the number fits an int: a text beginning with the prefix
    // then 42 gives 42, while a prefix followed by no digit gives none.
    constexpr std::string_view kStart = "{\"id\":";
    if (!text.starts_with(kStart)) return std::nullopt;
    int id = 0;
    std::size_t at = kStart.size();
    for (; at < text.size() && at < kStart.size() + 9 &&
           std::isdigit(static_cast<unsigned char>(text[at]));
         ++at)
        id = id * 10 + (text[at] - '0');
    if (at == kStart.size()) return std::nullopt;
    return id;
}

}  // namespace

// Returns null when the pipe cannot start, passing error on to the pipe's start.
std::shared_ptr<ChromiumConnection> ChromiumConnection::start(
    const std::vector<std::string>& argv, const std::vector<std::string>& environment,
    const std::string& logPath, EventHandler onEvent, std::function<void()> onEnd,
    fnd::Error* error) {
    std::shared_ptr<ChromiumConnection> connection(new ChromiumConnection());
    connection->onEvent_ = std::move(onEvent);
    connection->onEnd_ = std::move(onEnd);
    // The pipe's handlers hold the connection weakly: the connection owns the pipe.
    auto* raw = connection.get();
    connection->pipe_ = DevToolsPipe::start(
        argv, environment, logPath, [raw](std::string text) { raw->received(std::move(text)); },
        [raw] { raw->closed(); }, error);
    if (!connection->pipe_) return nullptr;
    // Set only once the pipe exists, so send() refuses every command until then.
    connection->alive_ = true;
    return connection;
}

ChromiumConnection::~ChromiumConnection() {
    // Stops the browser when the owner did not; stop() returns at once when it already ran.
    stop();
}

std::optional<double> ChromiumConnection::dialogOpenedAt(const std::string& sessionId) const {
    std::lock_guard lock(mutex_);
    const auto it = openDialogs_.find(sessionId);
    if (it == openDialogs_.end()) return std::nullopt;
    return it->second.openedAt;
}

bool ChromiumConnection::dialogRefused(const std::string& sessionId) const {
    std::lock_guard lock(mutex_);
    const auto it = openDialogs_.find(sessionId);
    return it != openDialogs_.end() && it->second.refused;
}

// Under the lock.
void ChromiumConnection::forgetDialog(const std::string& sessionId) {
    // Dropping the answers in flight as well means a later refusing reply to one of them finds
    // nothing in dialogAnswers_ and cannot reopen the dialog.
    openDialogs_.erase(sessionId);
    std::erase_if(dialogAnswers_,
                  [&](const auto& answer) { return answer.second.first == sessionId; });
}

bool ChromiumConnection::alive() const {
    std::lock_guard lock(mutex_);
    return alive_;
}

pid_t ChromiumConnection::pid() const {
    // -1 when the pipe never started.
    return pipe_ ? pipe_->pid() : -1;
}

// Returns the command's id, or 0 when the connection is dead or the pipe refuses the text; ids
// start at 1, so 0 never names a command.
int ChromiumConnection::send(const std::string& method, Json params, const std::string& sessionId,
                             Pending pending) {
    Json message = {{"method", method}, {"params", std::move(params)}};
    // Without a session the command goes to the browser itself.
    if (!sessionId.empty()) message["sessionId"] = sessionId;
    int id;
    {
        std::lock_guard lock(mutex_);
        if (!alive_) return 0;
        id = nextId_++;
        // Registered before the text is written, so a reply arriving at once on the reader thread
        // finds its entry.
        pending_[id] = std::move(pending);
        // Example: two paused requests on a session give a count of 2; the first continueRequest
        // leaves 1, the second erases the entry, and queries of that session wait their full time
        // again.
        if (releasesRequest(method)) {
            if (const auto held = heldRequests_.find(sessionId);
                held != heldRequests_.end() && --held->second <= 0)
                heldRequests_.erase(held);
        }
        // The dialog moves under this command's id: queries of the session stop waiting short at
        // once, and a refusing reply can put the dialog back.
        if (method == "Page.handleJavaScriptDialog") {
            if (const auto open = openDialogs_.find(sessionId); open != openDialogs_.end()) {
                dialogAnswers_[id] = {sessionId, open->second};
                openDialogs_.erase(open);
            }
        }
    }
    message["id"] = id;
    // Compact text; invalid UTF-8 in the parameters is replaced instead of making dump throw.
    if (!pipe_->send(message.dump(-1, ' ', false, Json::error_handler_t::replace))) {
        std::lock_guard lock(mutex_);
        // A failed write leaves no entry behind, and the caller sees 0.
        pending_.erase(id);
        return 0;
    }
    return id;
}

void ChromiumConnection::call(const std::string& method, Json params, const std::string& sessionId,
                              Callback callback) {
    Pending pending;
    pending.callback = std::move(callback);
    // Without a callback the reply is dropped in received().
    send(method, std::move(params), sessionId, std::move(pending));
}

std::optional<Json> ChromiumConnection::callSync(const std::string& method, Json params,
                                                 const std::string& sessionId,
                                                 double timeoutSeconds, bool* timedOut) {
    if (timedOut) *timedOut = false;
    Pending pending;
    pending.sync = true;
    const int id = send(method, std::move(params), sessionId, std::move(pending));
    // A dead connection or a failed write: nothing to wait for.
    if (id == 0) return std::nullopt;
    std::unique_lock lock(mutex_);
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::duration<double>(timeoutSeconds);
    const auto heldDeadline = start + std::chrono::duration<double>(kHeldRequestWait);
    // Each pass re-reads whether the page waits, since a held request or a dialog can appear while
    // blocked; received() notifies when one does.
    for (;;) {
        const auto it = pending_.find(id);
        if (it == pending_.end() || it->second.done || !alive_) break;
        const bool pageWaits = heldRequests_.contains(sessionId) ||
                               (openDialogs_.contains(sessionId) && !answeredByBrowser(method));
        // Example: with timeoutSeconds 10 and a held request, the limit is start plus 0.05
        // seconds; the loop leaves there with timedOut false, as the caller's own deadline has not
        // passed.
        const auto limit = pageWaits ? std::min(deadline, heldDeadline) : deadline;
        const auto now = std::chrono::steady_clock::now();
        if (now >= limit) {
            if (timedOut) *timedOut = now >= deadline;
            break;
        }
        answered_.wait_until(lock, limit);
    }
    // A reply carrying an error has no result, so the caller gets nullopt; the entry is erased
    // here whether or not it was answered.
    const auto it = pending_.find(id);
    if (it == pending_.end()) return std::nullopt;
    auto result = std::move(it->second.result);
    pending_.erase(it);
    return result;
}

void ChromiumConnection::received(std::string text) {
    // Text that is no JSON object still settles its command when it starts with an id: that
    // command gets an error instead of waiting out its deadline.
    Json message = parseMendedJSON(text);
    if (message.is_discarded() || !message.is_object()) {
        const auto id = unreadableReplyId(text);
        if (!id) return;
        message = {{"id", *id}, {"error", {{"message", "The engine's reply could not be read."}}}};
    }
    // Posted work holds the connection weakly and checks alive(), so nothing runs on a destroyed
    // or stopped connection.
    std::weak_ptr<ChromiumConnection> weak = weak_from_this();
    if (message.contains("id")) {
        // A non-integer id becomes 0, which no command has, so the reply is dropped below.
        const int id = message["id"].is_number_integer() ? message["id"].get<int>() : 0;
        Callback callback;
        {
            std::lock_guard lock(mutex_);
            if (const auto answer = dialogAnswers_.find(id); answer != dialogAnswers_.end()) {
                // Refused, the answer left the dialog open: queries go on waiting only briefly.
                if (message.contains("error") && !openDialogs_.contains(answer->second.first)) {
                    // Restored with its first report time and marked refused; a dialog reported
                    // again meanwhile is left as reported.
                    auto& open = openDialogs_[answer->second.first];
                    open = answer->second.second;
                    open.refused = true;
                    answered_.notify_all();
                }
                dialogAnswers_.erase(answer);
            }
            const auto it = pending_.find(id);
            if (it == pending_.end()) return;
            // A synchronous entry stays in the table, marked done, for callSync to read and erase;
            // nothing is posted.
            if (it->second.sync) {
                if (message.contains("result")) it->second.result = std::move(message["result"]);
                it->second.done = true;
                answered_.notify_all();
                return;
            }
            callback = std::move(it->second.callback);
            pending_.erase(it);
            // After stop() has begun, or for a call without a callback, the reply ends here.
            if (stopping_ || !callback) return;
        }
        // Replies and events are posted in the order they arrived.
        fnd::RunLoop::main().post(
            [weak, callback = std::move(callback), message = std::move(message)] {
                const auto self = weak.lock();
                if (!self || !self->alive()) return;
                if (message.contains("error")) {
                    // "error" when the engine gives no message.
                    const std::string reason = message["error"].value("message", "error");
                    callback(Json(), &reason);
                } else {
                    callback(message.value("result", Json::object()), nullptr);
                }
            });
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // After stop() has begun, events are dropped.
        if (stopping_) return;
        const std::string method = message.value("method", "");
        if (holdsRequest(method)) {
            // Counted per session: each pause adds one, each answering command in send() takes one
            // away.
            ++heldRequests_[message.value("sessionId", "")];
            answered_.notify_all();
        } else if (method == "Page.javascriptDialogOpening") {
            // Stamped with the run loop's clock as the report arrives; a second report for the
            // session overwrites the first and clears refused.
            openDialogs_[message.value("sessionId", "")] = {fnd::RunLoop::main().now()};
            answered_.notify_all();
        } else if (method == "Page.javascriptDialogClosed" || endsDialogs(message)) {
            // Also reached for Inspector.targetCrashed, which endsDialogs matches.
            forgetDialog(message.value("sessionId", ""));
        }
    }
    fnd::RunLoop::main().post([weak, message = std::move(message)] {
        const auto self = weak.lock();
        if (self && self->alive() && self->onEvent_) self->onEvent_(message);
    });
}

// Wakes every waiting callSync at once; onEnd is posted only when stop() did not ask for the end.
void ChromiumConnection::closed() {
    {
        std::lock_guard lock(mutex_);
        alive_ = false;
        answered_.notify_all();
        if (stopping_ || !onEnd_) return;
    }
    std::weak_ptr<ChromiumConnection> weak = weak_from_this();
    fnd::RunLoop::main().post([weak] {
        const auto self = weak.lock();
        // stopping_ is read again on the main thread, since stop() may have begun after the post.
        if (self && !self->stopping_ && self->onEnd_) self->onEnd_();
    });
}

// Runs at most once: a second call finds stopping_ set.
void ChromiumConnection::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
    }
    // No pipe: start failed and there is nothing to close.
    if (!pipe_) return;
    // A polite close first; the pipe's stop ends whatever does not go by itself.
    Pending none;
    none.sync = true;
    const int id = send("Browser.close", Json::object(), {}, std::move(none));
    if (id != 0) {
        std::unique_lock lock(mutex_);
        // Up to two seconds for the browser's reply to Browser.close or for the pipe to close,
        // whichever comes first.
        answered_.wait_for(lock, std::chrono::seconds(2), [&] {
            const auto it = pending_.find(id);
            return it == pending_.end() || it->second.done || !alive_;
        });
        // Erased whether the reply came or not.
        pending_.erase(id);
    }
    pipe_->stop(2.0);
    std::lock_guard lock(mutex_);
    alive_ = false;
    // Entries still pending are dropped, so their callbacks never run.
    pending_.clear();
    answered_.notify_all();
}

}  // namespace platform::web
