#pragma once
// One page of the real engine: a browsing target with its own protocol session. It turns the
// target's events into the WebPageClient's calls (navigation and response decisions through
// request interception, frame loads, window requests, authentication, dialogs, titles) and
// answers the page's queries with synchronous commands. Main thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/webkit/ChromiumConnection.h"
#include "platform/webkit/WebEngine.h"

namespace platform::web {

class ChromiumPage : public WebPage, public std::enable_shared_from_this<ChromiumPage> {
  public:
    // A response made anew from a body: its headers and its body.
    using Remade = std::optional<std::pair<Json, std::vector<std::uint8_t>>>;
    using RemadeResponse = std::function<Remade(std::vector<std::uint8_t> body)>;

    ChromiumPage(std::shared_ptr<ChromiumConnection> connection, WebPageClient& client,
                 std::string targetId, std::string sessionId, double queryTimeout);
    ~ChromiumPage() override;

    const std::string& targetId() const { return targetId_; }
    const std::string& sessionId() const { return sessionId_; }
    // Turns on the events and interception the page relies on.
    void attach();
    void handleEvent(const std::string& method, const Json& params);
    void targetInfoChanged(const Json& info);

    void loadRequest(const fnd::URLRequest& request) override;
    void loadHTMLString(const std::string& html, const std::string& baseURL) override;
    void stopLoading() override;
    void reload() override;
    bool isLoading() const override;
    BackForwardList backForwardList() override;
    void goToBackForwardItem(int id) override;
    std::string mainFrameURL() override;
    std::string mainFrameTitle() override;
    std::string evaluateScript(const std::string& script) override;
    fnd::Value elementAtPoint(double x, double y) override;
    std::optional<PageBox> linkOrImageBoxAtPoint(double x, double y) override;
    std::optional<fnd::Value::Data> webArchiveData() override;
    std::optional<fnd::Value::Data> printToPDF() override;
    std::optional<fnd::Value::Data> resourceContent(const std::string& url) override;
    PageReading readPage(std::size_t first, std::size_t limit) override;
    bool tapPageElement(const PageElement& element) override;
    std::optional<PagePoint> pageElementPoint(const PageElement& element) override;
    std::optional<PageBox> selectPageText(const PageElement& line) override;
    void setUserAgent(const std::string& userAgent) override;
    void setLoadsLocalFiles(bool loads) override { loadsLocalFiles_ = loads; }
    bool stuck() const override { return stuck_ && !ended(); }
    void abandon() override;
    void close() override;
    bool ended() const override;
    // The engine's process is gone: loads under way fail, and the page does nothing more.
    void engineEnded();
    // Whether the page answers its queries; after one went unanswered for the whole wait, none is
    // asked again until the page answers a probe.
    bool answering() const { return answering_; }

  private:
    // One frame's current load, from the engine's start to its stop.
    struct FrameLoad {
        bool reported = false;  // the client heard of the start
        bool denied = false;    // the client refused the navigation
        bool caught = false;    // the client refused to show the response
        std::optional<WebError> failure;
    };

    void command(const std::string& method, Json params = Json::object(),
                 ChromiumConnection::Callback callback = {});
    std::optional<Json> query(const std::string& method, Json params = Json::object());
    bool isMainFrame(const std::string& frameId) const { return frameId == targetId_; }

    void interceptRequests();
    void showLocalDocument(bool local);
    void requestPaused(const Json& params);
    void subresourceRequested(const Json& params);
    void requestStage(const Json& params, const std::string& frameId);
    void responseStage(const Json& params, const std::string& frameId);
    void authRequired(const Json& params);
    void dialogOpening(const Json& params);
    void answerDialog(Json answer);
    void frameStartedLoading(const std::string& frameId);
    void frameStoppedLoading(const std::string& frameId);
    void frameDetached(const std::string& frameId);
    void endLoads(const WebError& error);
    void emptyInPlace();
    void probe();
    void answersAgain();
    void loadingFailed(const Json& params);
    void movieStartedPlaying(const std::string& address, int contextId);
    void reportStart(const std::string& frameId);
    std::optional<Json> navigationHistory();
    std::string titleOfCurrentEntry();
    // What `function`, called on the element at a document point, answers as JSON text.
    std::string atDocumentPoint(const char* function, double x, double y);
    void copyCookiesToSharedStorage(const std::string& url, std::function<void()> then);
    // Answers the paused response anew with what `remake` makes of its body; as it came when
    // the body cannot be read or `remake` makes nothing.
    void answerAnew(const std::string& requestId, int status, RemadeResponse remake);

    std::shared_ptr<ChromiumConnection> connection_;
    WebPageClient* client_;
    const std::string targetId_;
    const std::string sessionId_;
    const double queryTimeout_;
    bool closed_ = false;
    bool engineEnded_ = false;
    bool answering_ = true;
    bool stuck_ = false;  // a question waited out its whole bound, and none was answered since
    bool probing_ = false;
    bool titleRetold_ = false;  // told again since the page last answered a question
    bool commanded_ = false;    // the program asked for a load
    // The program asked for a load that has not reached its document (nor ended) yet.
    bool leaving_ = false;
    std::uint64_t loadsAsked_ = 0;  // loads the program asked for
    bool loadsLocalFiles_ = false;
    bool localDocument_ = false;  // the program's last load was a local file

    std::map<std::string, FrameLoad> frames_;
    // A document request the engine told of before it was sent.
    struct DocumentRequest {
        std::string frameId;
        std::string url;  // for failures
        bool userGesture = false;
    };
    std::map<std::string, DocumentRequest> documentRequests_;  // by request id
    // Why a frame navigates next, as the engine said before the request.
    std::map<std::string, std::string> navigationReasons_;
    // What the program itself asked the main frame to load next.
    std::optional<NavigationType> programLoadType_;
    // HTML to serve as the next main-frame document (loadHTMLString).
    std::optional<std::string> pendingHTML_;
    std::map<std::string, int> authAttempts_;
    std::map<int, std::string> contextFrames_;  // the frame of each script context
    std::optional<int> documentContext_;        // the main frame's document's own context
    std::optional<int> initialEntryId_;
    std::string mainFrameURL_;
    std::string title_;
    std::string userAgent_;
};

}  // namespace platform::web
