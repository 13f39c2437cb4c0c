#pragma once
// The engine behind every web view: one per program, one page (a browsing target) per view.
// The program runs the real engine (ChromiumEngine); unit tests install a ScriptedEngine that
// plays the engine's part by hand. A page reports to its client on the main thread; its
// queries (script evaluation, history, the element under a point, archive, PDF) answer
// synchronously, as the platform's web view does, and give up after a bounded wait.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/URLRequest.h"
#include "platform/foundation/Value.h"

namespace platform::web {

// How a navigation came about, with the platform's numbers.
enum class NavigationType {
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5,
};

// A load failure; the failing address when the engine names one.
struct WebError : fnd::Error {
    std::optional<std::string> failingURLString;
};

// A navigation the engine asks about before any byte is requested.
struct NavigationAction {
    fnd::URLRequest request;
    NavigationType type = NavigationType::Other;
    bool isMainFrame = true;
    std::string frameId;
    // A person's tap or key brought it about (a script's own click does not).
    bool userGesture = false;
};

// A document response (of any frame) before the engine shows it.
struct ResponseInfo {
    std::string url;
    int statusCode = 0;
    std::optional<std::string> mimeType;  // none when the server sent no type
    bool isMainFrame = true;
    std::string frameId;
};

// An HTTP authentication challenge. `scheme` is lower case: "basic", "digest", "ntlm",
// "negotiate", ...; only the first two are password challenges.
struct AuthenticationChallenge {
    std::string url;
    std::string host;
    int port = 0;
    std::string realm;
    std::string scheme;
    bool isProxy = false;
    int previousFailureCount = 0;
};

struct Credential {
    std::string user;
    std::string password;
};

// A dialog a page's script opened (alert, confirm, prompt, leave-page question).
struct JavaScriptDialog {
    enum class Kind { Alert, Confirm, Prompt, BeforeUnload };
    Kind kind = Kind::Alert;
    std::string message;
    std::string defaultPrompt;
    // When the engine reported it, on the run loop's clock; none: when the client hears of it.
    std::optional<double> openedAt;
};

struct BackForwardItem {
    int id = 0;
    std::string url;
    std::string title;
};

struct BackForwardList {
    std::vector<BackForwardItem> items;
    int currentIndex = -1;  // -1 while the page has no entry
};

// One line of what a page shows a reader: a run of its visible text, or something a finger can
// tap, a link or a button, by the text a person reads on it (a link without text by its image's
// or its own description, else by its address), or a video, by its description, else by the
// name of its movie's file (a tap starts it).
struct PageElement {
    enum class Kind { Link, Button, Text, Video };
    Kind kind = Kind::Link;
    std::string text;
    std::string url;  // a link's address, a video's movie
    // A link's, button's or video's place among the page's links, buttons and videos; a text
    // line's place among the page's lines.
    std::size_t index = 0;
    bool playing = false;  // a video that plays now
};

// A stretch of a page in reading order: its lines from a given one on, and whether more follow.
struct PageReading {
    std::vector<PageElement> lines;
    bool more = false;
};

// A rectangle of the page's view.
struct PageBox {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// Where a finger lands on a link or button: the point in the page's view (the middle of its
// first box), the page's scroll offset then (the document point at the view's top left corner)
// and the width of that box, along whose middle line a finger may land as well.
struct PagePoint {
    double x = 0;
    double y = 0;
    double scrollX = 0;
    double scrollY = 0;
    double width = 0;
};

// Posted on the main thread when a video element of a page starts playing a movie that has an
// address of its own (http or https); the object is that address.
inline constexpr const char* kWebPageMovieStartedPlayingNotification = "WebPageMovieStartedPlaying";

// A run of text longer than this is read as several lines, cut between words where it can be.
inline constexpr std::size_t kPageLineLength = 200;

// What a page tells its owner. Main thread; every decision must be answered exactly once
// (later is fine: the engine holds the request until then).
class WebPageClient {
  public:
    virtual ~WebPageClient() = default;
    virtual void pageDecideNavigation(const NavigationAction& action,
                                      std::function<void(bool allow)> decide) = 0;
    virtual void pageDecideResponse(const ResponseInfo& response,
                                    std::function<void(bool show)> decide) = 0;
    // A page asked for a new window (script or a "_blank" target); the engine opens none.
    // `userGesture`: the request came while a person's tap or key was being handled.
    virtual void pageWindowOpenRequested(const std::string& url, const std::string& windowName,
                                         bool userGesture) = 0;
    // No credential cancels the challenge.
    virtual void pageAuthenticationChallenge(
        const AuthenticationChallenge& challenge,
        std::function<void(std::optional<Credential>)> answer) = 0;
    virtual void pageJavaScriptDialog(
        const JavaScriptDialog& dialog,
        std::function<void(bool accept, std::string text)> answer) = 0;
    // Loads of every frame: a start is followed by exactly one finish or failure.
    virtual void pageFrameStartedLoading(const std::string& frameId, bool isMainFrame) = 0;
    virtual void pageFrameFinishedLoading(const std::string& frameId, bool isMainFrame) = 0;
    virtual void pageFrameFailedLoading(const std::string& frameId, bool isMainFrame,
                                        const WebError& error) = 0;
    virtual void pageTitleChanged(const std::string& title) = 0;
    virtual void pageProgressChanged(double estimate) = 0;
    // The main frame shows a new document (at a new address or its old one).
    virtual void pageMainFrameCommitted() {}
    // The page's process waits for good on what the program cannot give (a dialog of the
    // document being left that the engine no longer lets it close): the page is stuck() from
    // now on, and its load under way would never end.
    virtual void pageStuck() = 0;
};

class WebPage {
  public:
    virtual ~WebPage() = default;

    virtual void loadRequest(const fnd::URLRequest& request) = 0;
    // The HTML shown as the document of `baseURL` (about:blank when empty). An empty text
    // without an address empties the page where it stands: its address and history stay.
    virtual void loadHTMLString(const std::string& html, const std::string& baseURL) = 0;
    virtual void stopLoading() = 0;
    virtual void reload() = 0;
    virtual bool isLoading() const = 0;
    virtual BackForwardList backForwardList() = 0;
    virtual void goToBackForwardItem(int id) = 0;

    // The main frame's address and title; "" when there is none.
    virtual std::string mainFrameURL() = 0;
    virtual std::string mainFrameTitle() = 0;

    // The script's result as text ("" for undefined, null, an error or no answer).
    virtual std::string evaluateScript(const std::string& script) = 0;
    // The element under a point of the document (link, image, title), as a dictionary; null
    // when nothing is there or the point lies outside the part of the page in view.
    virtual fnd::Value elementAtPoint(double x, double y) = 0;
    // The box, in the document, of the link or image under a point of the document (as the
    // engine highlights it while a finger is held on it); none without one.
    virtual std::optional<PageBox> linkOrImageBoxAtPoint(double x, double y) = 0;
    // The main document and its resources as a web archive (a property list); none without a
    // document.
    virtual std::optional<fnd::Value::Data> webArchiveData() = 0;
    virtual std::optional<fnd::Value::Data> printToPDF() = 0;
    // The bytes of a resource the page loaded (an image it shows), from the engine's memory;
    // none when the page holds no such resource.
    virtual std::optional<fnd::Value::Data> resourceContent(const std::string& url) = 0;
    // The main frame's visible text, links and buttons in reading order (hidden ones left out;
    // a link's text is its own line): at most `limit` lines from line `first` (from 0) on. The
    // work is bounded by the lines read, however long the page.
    virtual PageReading readPage(std::size_t first, std::size_t limit) = 0;
    // A finger on one of them, scrolled into view first; false when the page no longer shows it
    // (the page changed since it was listed).
    virtual bool tapPageElement(const PageElement& element) = 0;
    // Where a finger would land on one of them, after scrolling it into view; none when the
    // page no longer shows it.
    virtual std::optional<PagePoint> pageElementPoint(const PageElement& element) = 0;
    // A person's selection over the text of one of its text lines, scrolled into view first:
    // the page's selection becomes that text. Answers where it lies in the view; none when the
    // page no longer shows that line.
    virtual std::optional<PageBox> selectPageText(const PageElement& line) = 0;

    // Sent with every later request of the page.
    virtual void setUserAgent(const std::string& userAgent) = 0;
    // Whether the program's own loads may open local files (file: addresses). Off unless the
    // page's view is there to show a local file.
    virtual void setLoadsLocalFiles(bool loads) = 0;
    // The page's process let a question wait out its whole bound and has not answered since (an
    // endless script): a load into the page would wait on that process as well.
    virtual bool stuck() const = 0;
    // Gives the page up: its loads under way are cancelled, then it closes.
    virtual void abandon() = 0;
    // The page is gone; nothing reaches the client after this.
    virtual void close() = 0;
    // The page is closed or its engine ended: it does nothing any more, and a view makes a new
    // one for its next load.
    virtual bool ended() const = 0;
};

class WebEngine {
  public:
    virtual ~WebEngine() = default;

    // The installed engine; without one, the real engine is made on first use.
    static WebEngine& shared();
    static void setShared(std::shared_ptr<WebEngine> engine);
    // Stops the installed engine (every page closes) and forgets it.
    static void shutdownShared();

    // A private page keeps cookies, cache and storage in memory, in a store that only the private
    // pages living at the same time share; none when the engine cannot make the page.
    virtual std::shared_ptr<WebPage> createPage(WebPageClient& client, bool privateBrowsing) = 0;
    std::shared_ptr<WebPage> createPage(WebPageClient& client) { return createPage(client, false); }
    virtual void stop() = 0;
};

}  // namespace platform::web
