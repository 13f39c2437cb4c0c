#include "platform/webkit/ChromiumPage.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/CookieStorage.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"
#include "platform/webkit/Base64.h"
#include "platform/webkit/PDFPage.h"
#include "platform/webkit/ProtocolJson.h"
#include "platform/webkit/WebErrors.h"

namespace platform::web {

namespace {

// A video element that starts playing calls this binding with its movie's address.
constexpr const char* kMovieBinding = "__corvanellaMoviePlaying";
// The binding can reach a new document after its first script ran: a report waits for it a while.
// Installed in every new document and again in each loaded one, once per document.
constexpr const char* kMovieWatchScript = R"((function() {
  if (window.__corvanellaMovieWatch) return;
  window.__corvanellaMovieWatch = true;
  function report(address, tries) {
    var binding = window.__corvanellaMoviePlaying;
    if (binding) binding(address);
    else if (tries > 0) setTimeout(function() { report(address, tries - 1); }, 100);
  }
  addEventListener('playing', function(event) {
    var video = event.target;
    if (video instanceof HTMLVideoElement && video.currentSrc) report(video.currentSrc, 100);
  }, true);
  // Installed late, the watcher has missed the start of a video already playing.
  document.querySelectorAll('video').forEach(function(video) {
    if (!video.paused && video.currentSrc) report(video.currentSrc, 100);
  });
})();)";

// Whether a video element of the document plays the address (or played it to its end).
constexpr const char* kPlaysMovieScript = R"((function(address) {
  return Array.prototype.some.call(document.querySelectorAll('video'), function(video) {
    return video.currentSrc === address && (!video.paused || video.ended);
  });
}))";
constexpr const char* kMovieCheckWorld = "movie check";

// Collects what a person would want to know of the element under a finger: the nearest link
// and image around it and their texts.
constexpr const char* kDescribeElement = R"(function() {
  var d = {};
  for (var n = this; n; n = n.parentNode) {
    if (n.nodeType !== 1) continue;
    var t = n.tagName;
    if (!d.WebElementImageURL && t === 'IMG' && n.src) {
      d.WebElementImageURL = n.src;
      if (n.alt) d.WebElementImageAltString = n.alt;
    }
    if (!d.WebElementLinkURL && (t === 'A' || t === 'AREA') && n.href) {
      d.WebElementLinkURL = String(n.href);
      d.WebElementLinkLabel = (n.innerText || '').trim();
    }
    if (!d.WebElementTitle && n.title) d.WebElementTitle = n.title;
  }
  return d;
})";

// The document box of the nearest link or image around the element under a finger.
constexpr const char* kLinkOrImageBox = R"(function() {
  for (var n = this; n; n = n.parentNode) {
    if (n.nodeType !== 1) continue;
    var t = n.tagName;
    if ((t === 'IMG' && n.src) || ((t === 'A' || t === 'AREA') && n.href)) {
      var box = n.getBoundingClientRect();
      return [box.left + scrollX, box.top + scrollY, box.width, box.height];
    }
  }
  return null;
})";

// What the page shows a reader. `tappable(n)` describes a link or button that a person sees
// by the text it is tapped by, or a video; `list()` gives them all in document order; `read(first,
// limit)` walks the document in reading order into lines of visible text, links and buttons, and
// stops once it has the lines asked for. A link's or button's index is its place in `list()`, which
// the walk counts the same way, so a tap finds the element that was read; a text line's index
// is its place among the lines. With `ranges`, each text line read also carries the document
// range it was read from.
constexpr const char* kPageKit = R"(function() {
  var selector = 'a[href],button,input,[role=button],[role=link],video';
  function squeeze(s) { return String(s || '').replace(/\s+/g, ' ').trim(); }
  function shown(n) {
    if (!n.getClientRects().length) return false;
    return getComputedStyle(n).visibility !== 'hidden';
  }
  function imageText(n) {
    var img = n.querySelector('img[alt]');
    return img ? squeeze(img.alt) : '';
  }
  function video(n) {
    var movie = String(n.currentSrc || n.src || ''), source = n.querySelector('source[src]');
    if (!movie && source) movie = String(source.src);
    var file = movie.split(/[?#]/)[0].split('/').pop();
    try { file = decodeURIComponent(file); } catch (e) {}
    var text = squeeze(n.getAttribute('aria-label')) || squeeze(n.title) || squeeze(file) || 'Video';
    return {node: n, kind: 'video', text: text, url: movie, playing: !n.paused && !n.ended && n.readyState >= 3};
  }
  function tappable(n) {
    var tag = n.tagName, type = String(n.type || '').toLowerCase();
    if (tag === 'VIDEO') return shown(n) ? video(n) : null;
    if (tag === 'INPUT' && ['submit', 'button', 'reset', 'image'].indexOf(type) < 0) return null;
    if (!shown(n)) return null;
    var label = squeeze(n.getAttribute('aria-label')) || squeeze(n.title);
    var link = (tag === 'A' && n.getAttribute('role') !== 'button') ||
               n.getAttribute('role') === 'link';
    var text;
    if (tag === 'INPUT') {
      text = squeeze(n.value) || (type === 'image' ? squeeze(n.alt) : '') || label ||
             ({submit: 'Submit', reset: 'Reset', image: 'Submit'})[type] || '';
    } else {
      text = squeeze(n.innerText) || label || imageText(n);
    }
    var url = tag === 'A' ? String(n.href) : '';
    if (!text) text = url;
    return text ? {node: n, kind: link ? 'link' : 'button', text: text, url: url} : null;
  }
  function list(stopAt) {
    var found = [], nodes = document.querySelectorAll(selector);
    for (var i = 0; i < nodes.length && found.length <= stopAt; i++) {
      var e = tappable(nodes[i]);
      if (e) found.push(e);
    }
    return found;
  }
  // The squeezed text of `raw` and, with `ranges`, the index in `raw` of each of its characters.
  function squeezeMapped(raw) {
    if (!ranges) return {text: squeeze(raw)};
    var t = '', at = [], gap = false;
    for (var i = 0; i < raw.length; i++) {
      if (/\s/.test(raw[i])) { gap = t.length > 0; continue; }
      if (gap) { t += ' '; at.push(i - 1); gap = false; }
      t += raw[i];
      at.push(i);
    }
    return {text: t, at: at};
  }
  var ranges = false;
  function read(first, limit, lineLength, withRanges) {
    ranges = !!withRanges;
    var lines = [], count = 0, index = 0, text = '', pieces = [], inside = 0, more = false;
    function add(line, range) {
      if (count++ < first) return;
      if (lines.length < limit) {
        if (ranges) line.push(range ? range() : null);
        lines.push(line);
      } else {
        more = true;
      }
    }
    // The range over the characters `begin` to `end` (excluded) of the text read from the text
    // nodes `from` ([node, where its text starts]).
    function rangeOf(from, begin, end) {
      function place(i, atEnd) {
        for (var p = from.length - 1; p > 0; p--)
          if (from[p][1] < i || (!atEnd && from[p][1] === i)) break;
        return [from[p][0], i - from[p][1]];
      }
      var r = document.createRange(), start = place(begin, false), stop = place(end, true);
      r.setStart(start[0], start[1]);
      r.setEnd(stop[0], stop[1]);
      return r;
    }
    function flush() {
      var from = pieces, squeezed = squeezeMapped(text), t = squeezed.text, base = 0;
      text = '';
      pieces = [];
      function lineAt(begin, length) {
        return function() {
          return rangeOf(from, squeezed.at[begin], squeezed.at[begin + length - 1] + 1);
        };
      }
      while (t.length > lineLength && !more) {
        var cut = t.lastIndexOf(' ', lineLength);
        if (cut <= 0) cut = lineLength;
        add(['text', t.slice(0, cut), '', count], lineAt(base, cut));
        var rest = t.slice(cut);
        t = rest.trim();
        base += cut + (rest.length - t.length);
      }
      if (t && !more) add(['text', t, '', count], lineAt(base, t.length));
    }
    function walk(parent, hidden) {
      for (var n = parent.firstChild; n && !more; n = n.nextSibling) {
        if (n.nodeType === 3) {
          if (!hidden && !inside) {
            pieces.push([n, text.length]);
            text += n.data;
          }
          continue;
        }
        if (n.nodeType !== 1 || /^(SCRIPT|STYLE|NOSCRIPT|TEMPLATE|HEAD|TITLE)$/.test(n.tagName))
          continue;
        var style = getComputedStyle(n);
        if (style.display === 'none') continue;
        var block = style.display.indexOf('inline') !== 0 && style.display !== 'contents';
        if (block || n.tagName === 'BR') flush();
        var e = n.matches(selector) ? tappable(n) : null;
        if (e) {
          flush();
          add([e.kind, e.text, e.url, index++].concat(e.kind === 'video' ? [e.playing] : []));
          inside++;
        }
        walk(n, style.visibility !== 'visible');
        if (e) inside--;
        if (block) flush();
      }
    }
    var root = document.body || document.documentElement;
    if (root) walk(root, false);
    flush();
    return [lines, more];
  }
  return {tappable: tappable, list: list, read: read};
})";

NavigationType navigationTypeForReason(const std::string& reason) {
    if (reason == "anchorClick") return NavigationType::LinkClicked;
    if (reason == "formSubmissionGet" || reason == "formSubmissionPost")
        return NavigationType::FormSubmitted;
    if (reason == "reload" || reason == "reloadBypassingCache") return NavigationType::Reload;
    if (reason.starts_with("history")) return NavigationType::BackForward;
    return NavigationType::Other;
}

std::optional<std::string> headerValue(const Json& headers, std::string_view name) {
    if (!headers.is_array()) return std::nullopt;
    for (const auto& header : headers) {
        const std::string key = header.value("name", "");
        if (fnd::HTTPHeaderNameEquals(key, name)) return header.value("value", "");
    }
    return std::nullopt;
}

// The MIME type of a Content-Type value: parameters and spaces dropped, case kept.
std::optional<std::string> mimeTypeOf(const std::optional<std::string>& contentType) {
    if (!contentType) return std::nullopt;
    std::string type = contentType->substr(0, contentType->find(';'));
    const auto first = type.find_first_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    type = type.substr(first, type.find_last_not_of(" \t") - first + 1);
    return type;
}

// The headers of a response the program shows as a document, changed where the engine would
// otherwise save it instead of showing it (it is never saved here, so nothing would happen): a
// text type it keeps for saving (a table, a calendar) is shown as plain text, and a request to
// save the response as an attachment is dropped. None when nothing needs changing.
std::optional<Json> headersShownAsDocument(const Json& headers) {
    if (!headers.is_array()) return std::nullopt;
    Json shown = Json::array();
    bool changed = false;
    for (const auto& header : headers) {
        const std::string name = header.value("name", "");
        if (fnd::HTTPHeaderNameEquals(name, "Content-Disposition")) {
            changed = true;
            continue;
        }
        if (fnd::HTTPHeaderNameEquals(name, "Content-Type")) {
            const std::string value = header.value("value", "");
            const std::string type = fnd::lowercaseString(mimeTypeOf(value).value_or(""));
            if (type.starts_with("text/") && type != "text/html" && type != "text/plain" &&
                type != "text/xml" && type != "text/xsl") {
                const auto parameters = value.find(';');
                shown.push_back({{"name", name},
                                 {"value", "text/plain" + (parameters == std::string::npos
                                                               ? std::string()
                                                               : value.substr(parameters))}});
                changed = true;
                continue;
            }
        }
        shown.push_back(header);
    }
    return changed ? std::optional(std::move(shown)) : std::nullopt;
}

// How a response the program shows as a document is answered anew where the engine would not
// show it as it comes; none where it shows it. A PDF becomes a document of its text.
ChromiumPage::RemadeResponse remadeToShow(const ResponseInfo& response, const Json& headers) {
    if (fnd::lowercaseString(response.mimeType.value_or("")) == "application/pdf") {
        const auto url = fnd::URL::fromString(response.url);
        std::string name = url ? url->lastPathComponent() : std::string();
        name = fnd::stringByReplacingPercentEscapes(name).value_or(name);
        return [name](std::vector<std::uint8_t> bytes) -> ChromiumPage::Remade {
            auto html = htmlOfPDF(bytes, name);
            if (!html) return std::nullopt;
            return std::pair(
                Json::array({{{"name", "Content-Type"}, {"value", "text/html; charset=utf-8"}}}),
                std::vector<std::uint8_t>(html->begin(), html->end()));
        };
    }
    if (auto shown = headersShownAsDocument(headers))
        return
            [shown = std::move(*shown)](std::vector<std::uint8_t> bytes) -> ChromiumPage::Remade {
                return std::pair(shown, std::move(bytes));
            };
    return nullptr;
}

std::string scriptResultText(const Json& result) {
    const Json& value = result.contains("value") ? result["value"] : Json();
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    if (value.is_number_integer()) return std::to_string(value.get<long long>());
    if (value.is_number()) {
        const double number = value.get<double>();
        if (number == static_cast<double>(static_cast<long long>(number)))
            return std::to_string(static_cast<long long>(number));
        return value.dump();
    }
    return {};
}

std::optional<fnd::Value::Data> decodedContent(const Json& answer) {
    const std::string content = answer.value("content", answer.value("data", ""));
    if (answer.value("base64Encoded", false) || answer.contains("data"))
        return base64Decode(content);
    return fnd::Value::Data(content.begin(), content.end());
}

const char* kindName(PageElement::Kind kind) {
    switch (kind) {
        case PageElement::Kind::Link:
            return "link";
        case PageElement::Kind::Button:
            return "button";
        case PageElement::Kind::Video:
            return "video";
        case PageElement::Kind::Text:
            break;
    }
    return "text";
}

// A script that runs `body` on the listed element `e`, scrolled to the middle of the view,
// when the page still lists it as it was; it answers '' otherwise.
std::string onListedElement(const PageElement& element, const char* body) {
    const Json expected = {element.index, kindName(element.kind), element.text};
    return std::string("(function(want) { var e = (") + kPageKit + R"js()().list(want[0])[want[0]];
  if (!e || e.kind !== want[1] || e.text !== want[2]) return '';
  e.node.scrollIntoView({block: 'center', inline: 'center'});
)js" + body +
           "})(" + expected.dump() + ")";
}

}  // namespace

ChromiumPage::ChromiumPage(std::shared_ptr<ChromiumConnection> connection, WebPageClient& client,
                           std::string targetId, std::string sessionId, double queryTimeout)
    : connection_(std::move(connection)),
      client_(&client),
      targetId_(std::move(targetId)),
      sessionId_(std::move(sessionId)),
      queryTimeout_(queryTimeout) {}

ChromiumPage::~ChromiumPage() {
    close();
}

void ChromiumPage::command(const std::string& method, Json params,
                           ChromiumConnection::Callback callback) {
    connection_->call(method, std::move(params), sessionId_, std::move(callback));
}

std::optional<Json> ChromiumPage::query(const std::string& method, Json params) {
    if (ended()) return std::nullopt;
    // A page that let a query wait out its bound (an endless script, a crashed renderer) would
    // hold every later one as long: it is asked nothing until it answers again.
    if (!answering_) {
        probe();
        return std::nullopt;
    }
    bool timedOut = false;
    auto answer =
        connection_->callSync(method, std::move(params), sessionId_, queryTimeout_, &timedOut);
    if (answer) titleRetold_ = false;
    if (timedOut) {
        answering_ = false;
        stuck_ = true;
        probe();
    }
    return answer;
}

void ChromiumPage::probe() {
    if (probing_ || ended()) return;
    probing_ = true;
    std::weak_ptr<ChromiumPage> weak = weak_from_this();
    command("Runtime.evaluate", {{"expression", "0"}, {"returnByValue", true}},
            [weak](const Json& result, const std::string* error) {
                const auto self = weak.lock();
                if (!self) return;
                self->probing_ = false;
                if (!error && result.contains("result")) self->answersAgain();
            });
}

void ChromiumPage::answersAgain() {
    stuck_ = false;
    if (answering_) return;
    answering_ = true;
    // What the client could not learn meanwhile (the page's title) it may ask for now; once
    // only while no question is answered, or a question whose answer never comes would be
    // asked again and again.
    if (titleRetold_) return;
    titleRetold_ = true;
    if (!closed_ && client_) client_->pageTitleChanged(title_);
}

void ChromiumPage::attach() {
    command("Page.enable");
    command("Runtime.enable");
    command("Runtime.addBinding", {{"name", kMovieBinding}});
    command("Page.addScriptToEvaluateOnNewDocument", {{"source", kMovieWatchScript}});
    command("Inspector.enable");
    command("Network.enable");
    command("DOM.enable");
    interceptRequests();
    // The page's renderer has taken all of the above before a first navigation is asked for:
    // on a busy machine a navigation sent at once could commit a document whose window openings
    // and movie reports were never told.
    connection_->callSync("Runtime.evaluate", {{"expression", "0"}}, sessionId_, queryTimeout_);
    // The engine's first, empty entry is no page the user has seen; asked once the empty
    // document is in, whose entry can replace the one the page was made with.
    const auto history = navigationHistory();
    if (!history) return;
    const auto& entries = (*history)["entries"];
    if (entries.size() == 1 && entries[0].value("url", "") == "about:blank")
        initialEntryId_ = entries[0].value("id", 0);
}

// The engine holds every document request and response for the program's decision, and while
// the page shows a local file, every request of its own.
void ChromiumPage::interceptRequests() {
    Json patterns = Json::array(
        {{{"urlPattern", "*"}, {"resourceType", "Document"}, {"requestStage", "Request"}},
         {{"urlPattern", "*"}, {"resourceType", "Document"}, {"requestStage", "Response"}}});
    if (localDocument_) patterns.push_back({{"urlPattern", "*"}, {"requestStage", "Request"}});
    command("Fetch.enable", {{"handleAuthRequests", true}, {"patterns", std::move(patterns)}});
}

// A local file's page reaches no network, so that nothing its scripts learn (its own path among
// it) leaves the machine: its requests elsewhere are refused, and its network is off as well
// for what the engine does not hold (a socket, a worker's request).
void ChromiumPage::showLocalDocument(bool local) {
    if (local == localDocument_) return;
    localDocument_ = local;
    interceptRequests();
    command(
        "Network.emulateNetworkConditions",
        {{"offline", local}, {"latency", 0}, {"downloadThroughput", -1}, {"uploadThroughput", -1}});
}

void ChromiumPage::handleEvent(const std::string& method, const Json& params) {
    if (closed_ || !client_) return;
    if (method == "Fetch.requestPaused") return requestPaused(params);
    if (method == "Fetch.authRequired") return authRequired(params);
    if (method == "Page.javascriptDialogOpening") return dialogOpening(params);
    if (method == "Page.windowOpen")
        return client_->pageWindowOpenRequested(params.value("url", ""),
                                                params.value("windowName", ""),
                                                params.value("userGesture", false));
    if (method == "Page.frameRequestedNavigation" || method == "Page.frameScheduledNavigation") {
        navigationReasons_[params.value("frameId", "")] = params.value("reason", "");
        return;
    }
    if (method == "Page.frameStartedLoading")
        return frameStartedLoading(params.value("frameId", ""));
    if (method == "Page.frameStoppedLoading")
        return frameStoppedLoading(params.value("frameId", ""));
    // A frame that leaves the page (a plugin's frame swapped into a process of its own, a frame
    // a script removed) ends no load that this page will hear of.
    if (method == "Page.frameDetached") return frameDetached(params.value("frameId", ""));
    if (method == "Inspector.targetCrashed") {
        // The next load of the page starts a new process of its own.
        answering_ = false;
        stuck_ = false;
        return endLoads(pageCrashedError(mainFrameURL_));
    }
    if (method == "Page.frameNavigated") {
        const Json& frame = params["frame"];
        if (!frame.contains("parentId")) {
            leaving_ = false;
            mainFrameURL_ = frame.value("unreachableUrl", frame.value("url", ""));
            answersAgain();
            if (!closed_ && client_) client_->pageMainFrameCommitted();
        }
        return;
    }
    if (method == "Page.navigatedWithinDocument") {
        if (isMainFrame(params.value("frameId", ""))) {
            leaving_ = false;
            mainFrameURL_ = params.value("url", "");
        }
        return;
    }
    // A document that reaches these steps (as one that commits, above) has a page process
    // that runs it.
    if (method == "Page.domContentEventFired") {
        answersAgain();
        if (closed_ || !client_) return;
        return client_->pageProgressChanged(0.5);
    }
    if (method == "Page.loadEventFired") {
        command("Runtime.evaluate", {{"expression", kMovieWatchScript}});
        // The title is told again: a busy page may have answered nothing when it changed.
        answering_ = true;
        stuck_ = false;
        client_->pageTitleChanged(title_);
        if (closed_ || !client_) return;
        return client_->pageProgressChanged(1.0);
    }
    if (method == "Network.requestWillBeSent") {
        if (params.value("type", "") == "Document")
            documentRequests_[params.value("requestId", "")] = {
                params.value("frameId", ""), params["request"].value("url", ""),
                params.value("hasUserGesture", false)};
        return;
    }
    if (method == "Network.loadingFinished") {
        documentRequests_.erase(params.value("requestId", ""));
        return;
    }
    if (method == "Network.loadingFailed") return loadingFailed(params);
    if (method == "Runtime.executionContextCreated") {
        const Json& context = params["context"];
        const std::string frameId =
            context.contains("auxData") ? context["auxData"].value("frameId", "") : "";
        if (!frameId.empty()) contextFrames_[context.value("id", 0)] = frameId;
        if (isMainFrame(frameId) && context["auxData"].value("isDefault", false))
            documentContext_ = context.value("id", 0);
        return;
    }
    if (method == "Runtime.executionContextDestroyed") {
        const int contextId = params.value("executionContextId", 0);
        contextFrames_.erase(contextId);
        if (documentContext_ == contextId) documentContext_.reset();
        return;
    }
    if (method == "Runtime.executionContextsCleared") {
        contextFrames_.clear();
        documentContext_.reset();
        return;
    }
    if (method == "Runtime.bindingCalled" && params.value("name", "") == kMovieBinding)
        return movieStartedPlaying(params.value("payload", ""),
                                   params.value("executionContextId", 0));
}

// Any script of the page can call the binding: only a web address that a video element of the
// calling frame plays goes on. The frame is asked in a world of its own, whose view of the
// elements the page's scripts cannot change.
void ChromiumPage::movieStartedPlaying(const std::string& address, int contextId) {
    const auto url = fnd::URL::fromString(address);
    if (!url || url->host().empty()) return;
    const std::string scheme = fnd::lowercaseString(url->scheme());
    if (scheme != "http" && scheme != "https") return;
    const auto frame = contextFrames_.find(contextId);
    if (frame == contextFrames_.end()) return;
    const auto world = query("Page.createIsolatedWorld",
                             {{"frameId", frame->second}, {"worldName", kMovieCheckWorld}});
    if (!world || !world->contains("executionContextId")) return;
    const auto plays =
        query("Runtime.evaluate",
              {{"expression", std::string(kPlaysMovieScript) + "(" + Json(address).dump() + ")"},
               {"contextId", (*world)["executionContextId"]},
               {"returnByValue", true}});
    if (!plays || !plays->contains("result") || scriptResultText((*plays)["result"]) != "true")
        return;
    fnd::NotificationCenter::defaultCenter().postNotificationName(
        kWebPageMovieStartedPlayingNotification, fnd::Value(url->absoluteString()));
}

void ChromiumPage::targetInfoChanged(const Json& info) {
    if (closed_ || !client_) return;
    // The browser's own record of the page's address; the page's navigation event is not
    // always seen when the page changes process.
    const std::string url = info.value("url", "");
    if (commanded_ && !url.empty() && !url.starts_with("chrome-error:")) mainFrameURL_ = url;
    const std::string title = info.value("title", "");
    if (title == title_) return;
    title_ = title;
    client_->pageTitleChanged(title);
}

// --- Loads ---

void ChromiumPage::requestPaused(const Json& params) {
    const std::string frameId = params.value("frameId", "");
    if (params.value("resourceType", "") != "Document") return subresourceRequested(params);
    if (params.contains("responseStatusCode") || params.contains("responseErrorReason"))
        responseStage(params, frameId);
    else
        requestStage(params, frameId);
}

void ChromiumPage::subresourceRequested(const Json& params) {
    const std::string requestId = params.value("requestId", "");
    const auto url = fnd::URL::fromString(params["request"].value("url", ""));
    const std::string scheme = url ? fnd::lowercaseString(url->scheme()) : "";
    if (!localDocument_ || scheme == "file" || scheme == "data" || scheme == "blob")
        return command("Fetch.continueRequest", {{"requestId", requestId}});
    command("Fetch.failRequest", {{"requestId", requestId}, {"errorReason", "BlockedByClient"}});
}

void ChromiumPage::requestStage(const Json& params, const std::string& frameId) {
    const std::string requestId = params.value("requestId", "");
    const Json& request = params["request"];
    const bool main = isMainFrame(frameId);
    const bool redirected = params.contains("redirectedRequestId");
    if (main && !redirected && pendingHTML_) {
        const std::string html = std::move(*pendingHTML_);
        pendingHTML_.reset();
        programLoadType_.reset();
        reportStart(frameId);
        command("Fetch.fulfillRequest",
                {{"requestId", requestId},
                 {"responseCode", 200},
                 {"responseHeaders",
                  Json::array({{{"name", "Content-Type"}, {"value", "text/html; charset=utf-8"}}})},
                 {"body", base64Encode(std::span(reinterpret_cast<const std::uint8_t*>(html.data()),
                                                 html.size()))}});
        return;
    }

    NavigationAction action;
    action.request = fnd::URLRequest(request.value("url", ""));
    action.request.setHTTPMethod(request.value("method", "GET"));
    if (request.contains("headers") && request["headers"].is_object()) {
        for (const auto& [name, value] : request["headers"].items())
            if (value.is_string())
                action.request.setValueForHTTPHeaderField(value.get<std::string>(), name);
    }
    action.isMainFrame = main;
    action.frameId = frameId;
    if (const auto told = documentRequests_.find(params.value("networkId", ""));
        told != documentRequests_.end())
        action.userGesture = told->second.userGesture;
    if (main && !redirected && programLoadType_) {
        action.type = *programLoadType_;
        programLoadType_.reset();
    } else if (const auto it = navigationReasons_.find(frameId); it != navigationReasons_.end()) {
        action.type = redirected ? NavigationType::Other : navigationTypeForReason(it->second);
        if (!redirected) navigationReasons_.erase(it);
    }

    std::weak_ptr<ChromiumPage> weak = weak_from_this();
    client_->pageDecideNavigation(action, [weak, requestId, frameId](bool allow) {
        const auto self = weak.lock();
        if (!self || self->closed_) return;
        if (allow) {
            self->reportStart(frameId);
            self->command("Fetch.continueRequest", {{"requestId", requestId}});
        } else {
            self->frames_[frameId].denied = true;
            self->command("Fetch.failRequest",
                          {{"requestId", requestId}, {"errorReason", "Aborted"}});
        }
    });
}

void ChromiumPage::responseStage(const Json& params, const std::string& frameId) {
    const std::string requestId = params.value("requestId", "");
    const int status = params.value("responseStatusCode", 0);
    const bool redirect = status >= 300 && status < 400 &&
                          headerValue(params["responseHeaders"], "Location").has_value();
    // Failures go their own way; logins are answered by the authentication step.
    if (params.contains("responseErrorReason") || status == 401 || status == 407 || redirect) {
        command("Fetch.continueRequest", {{"requestId", requestId}});
        return;
    }
    ResponseInfo info;
    info.url = params["request"].value("url", "");
    info.statusCode = status;
    info.mimeType = mimeTypeOf(headerValue(params["responseHeaders"], "Content-Type"));
    info.isMainFrame = isMainFrame(frameId);
    info.frameId = frameId;

    std::weak_ptr<ChromiumPage> weak = weak_from_this();
    const auto remake = remadeToShow(info, params["responseHeaders"]);
    // The shared jar learns the page's cookies first, so that a download of this response
    // that the program makes later presents them.
    copyCookiesToSharedStorage(info.url, [weak, info, requestId, remake] {
        const auto self = weak.lock();
        if (!self || self->closed_ || !self->client_) return;
        self->client_->pageDecideResponse(info, [weak, requestId, frameId = info.frameId,
                                                 status = info.statusCode, remake](bool show) {
            const auto self = weak.lock();
            if (!self || self->closed_) return;
            if (show && remake) {
                self->answerAnew(requestId, status, remake);
                return;
            }
            if (show) {
                self->command("Fetch.continueRequest", {{"requestId", requestId}});
                return;
            }
            self->frames_[frameId].caught = true;
            self->command("Fetch.failRequest",
                          {{"requestId", requestId}, {"errorReason", "Aborted"}});
        });
    });
}

void ChromiumPage::answerAnew(const std::string& requestId, int status, RemadeResponse remake) {
    std::weak_ptr<ChromiumPage> weak = weak_from_this();
    command("Fetch.getResponseBody", {{"requestId", requestId}},
            [weak, requestId, status, remake = std::move(remake)](const Json& result,
                                                                  const std::string* error) {
                const auto self = weak.lock();
                if (!self || self->closed_) return;
                const std::string body = result.value("body", "");
                auto bytes =
                    result.value("base64Encoded", false)
                        ? base64Decode(body)
                        : std::optional(std::vector<std::uint8_t>(body.begin(), body.end()));
                const auto remade = error || !bytes ? std::nullopt : remake(std::move(*bytes));
                if (!remade) {
                    self->command("Fetch.continueRequest", {{"requestId", requestId}});
                    return;
                }
                self->command("Fetch.fulfillRequest", {{"requestId", requestId},
                                                       {"responseCode", status},
                                                       {"responseHeaders", remade->first},
                                                       {"body", base64Encode(remade->second)}});
            });
}

void ChromiumPage::copyCookiesToSharedStorage(const std::string& url, std::function<void()> then) {
    command("Network.getCookies", {{"urls", Json::array({url})}},
            [then = std::move(then)](const Json& result, const std::string*) {
                if (result.contains("cookies") && result["cookies"].is_array()) {
                    auto& storage = fnd::CookieStorage::sharedHTTPCookieStorage();
                    for (const auto& cookie : result["cookies"]) {
                        fnd::HTTPCookie copy;
                        copy.name = cookie.value("name", "");
                        copy.value = cookie.value("value", "");
                        copy.domain = cookie.value("domain", "");
                        copy.path = cookie.value("path", "/");
                        copy.isSecure = cookie.value("secure", false);
                        copy.isHTTPOnly = cookie.value("httpOnly", false);
                        if (!cookie.value("session", true) && cookie.value("expires", -1.0) > 0)
                            copy.expiresDate =
                                fnd::Date::fromUnixSeconds(cookie.value("expires", 0.0));
                        storage.setCookie(copy);
                    }
                }
                then();
            });
}

void ChromiumPage::authRequired(const Json& params) {
    const std::string requestId = params.value("requestId", "");
    const Json& challengeInfo = params["authChallenge"];
    AuthenticationChallenge challenge;
    challenge.url = params["request"].value("url", "");
    const std::string origin = challengeInfo.value("origin", "");
    if (const auto url = fnd::URL::fromString(origin)) {
        challenge.host = url->host();
        challenge.port = url->port().value_or(url->scheme() == "https" ? 443 : 80);
    }
    challenge.realm = challengeInfo.value("realm", "");
    challenge.scheme = challengeInfo.value("scheme", "");
    std::transform(challenge.scheme.begin(), challenge.scheme.end(), challenge.scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    challenge.isProxy = challengeInfo.value("source", "") == "Proxy";
    challenge.previousFailureCount = authAttempts_[origin + "\n" + challenge.realm]++;

    std::weak_ptr<ChromiumPage> weak = weak_from_this();
    client_->pageAuthenticationChallenge(
        challenge, [weak, requestId](std::optional<Credential> credential) {
            const auto self = weak.lock();
            if (!self || self->closed_) return;
            Json answer = {{"response", credential ? "ProvideCredentials" : "CancelAuth"}};
            if (credential) {
                answer["username"] = credential->user;
                answer["password"] = credential->password;
            }
            self->command("Fetch.continueWithAuth",
                          {{"requestId", requestId}, {"authChallengeResponse", answer}});
        });
}

void ChromiumPage::dialogOpening(const Json& params) {
    JavaScriptDialog dialog;
    const std::string type = params.value("type", "alert");
    dialog.kind = type == "confirm"        ? JavaScriptDialog::Kind::Confirm
                  : type == "prompt"       ? JavaScriptDialog::Kind::Prompt
                  : type == "beforeunload" ? JavaScriptDialog::Kind::BeforeUnload
                                           : JavaScriptDialog::Kind::Alert;
    dialog.message = params.value("message", "");
    dialog.defaultPrompt = params.value("defaultPrompt", "");
    dialog.openedAt = connection_->dialogOpenedAt(sessionId_);
    // The document the program takes the page away from is closed at once, as a person leaving
    // it would close it: its renderer, which the next document may share, waits on the dialog.
    if (leaving_) {
        const bool question = dialog.kind == JavaScriptDialog::Kind::Confirm ||
                              dialog.kind == JavaScriptDialog::Kind::Prompt;
        return answerDialog({{"accept", !question}});
    }
    std::weak_ptr<ChromiumPage> weak = weak_from_this();
    client_->pageJavaScriptDialog(dialog, [weak](bool accept, std::string text) {
        const auto self = weak.lock();
        if (!self || self->closed_) return;
        self->answerDialog({{"accept", accept}, {"promptText", text}});
    });
}

// A dialog the old document opened as the page went on to its next document can no longer be
// closed: the renderer the next document needs waits on it for good, and so would the load.
void ChromiumPage::answerDialog(Json answer) {
    std::weak_ptr<ChromiumPage> weak = weak_from_this();
    command("Page.handleJavaScriptDialog", std::move(answer),
            [weak](const Json&, const std::string* error) {
                const auto self = weak.lock();
                if (!error || !self || self->ended() ||
                    !self->connection_->dialogRefused(self->sessionId_))
                    return;
                self->answering_ = false;
                self->stuck_ = true;
                if (self->client_) self->client_->pageStuck();
            });
}

void ChromiumPage::reportStart(const std::string& frameId) {
    auto& load = frames_[frameId];
    if (load.reported) return;
    load.reported = true;
    load.denied = false;
    if (isMainFrame(frameId)) client_->pageProgressChanged(0.1);
    client_->pageFrameStartedLoading(frameId, isMainFrame(frameId));
}

void ChromiumPage::frameStartedLoading(const std::string& frameId) {
    frames_.try_emplace(frameId);
}

void ChromiumPage::frameStoppedLoading(const std::string& frameId) {
    const auto it = frames_.find(frameId);
    if (it == frames_.end()) return;
    const FrameLoad load = it->second;
    frames_.erase(it);
    // A load that was refused or caught leaves the page where it was.
    if (isMainFrame(frameId) && (load.denied || load.caught)) leaving_ = false;
    if (load.denied && !load.reported) return;
    // A load that needed no request (an empty page, a page kept in memory) still started.
    if (!load.reported) {
        if (isMainFrame(frameId)) client_->pageProgressChanged(0.1);
        client_->pageFrameStartedLoading(frameId, isMainFrame(frameId));
        if (closed_ || !client_) return;
    }
    if (load.caught) {
        client_->pageFrameFailedLoading(frameId, isMainFrame(frameId), frameLoadInterruptedError());
    } else if (load.failure) {
        client_->pageFrameFailedLoading(frameId, isMainFrame(frameId), *load.failure);
    } else {
        client_->pageFrameFinishedLoading(frameId, isMainFrame(frameId));
    }
}

void ChromiumPage::frameDetached(const std::string& frameId) {
    const auto it = frames_.find(frameId);
    if (it == frames_.end()) return;
    const bool reported = it->second.reported;
    frames_.erase(it);
    if (reported) client_->pageFrameFinishedLoading(frameId, isMainFrame(frameId));
}

void ChromiumPage::endLoads(const WebError& error) {
    leaving_ = false;
    const auto frames = std::exchange(frames_, {});
    documentRequests_.clear();
    for (const auto& [frameId, load] : frames) {
        if (!load.reported) continue;
        if (closed_ || !client_) return;
        client_->pageFrameFailedLoading(frameId, isMainFrame(frameId), error);
    }
}

void ChromiumPage::engineEnded() {
    if (engineEnded_) return;
    engineEnded_ = true;
    endLoads(engineEndedError(mainFrameURL_));
}

void ChromiumPage::loadingFailed(const Json& params) {
    const auto it = documentRequests_.find(params.value("requestId", ""));
    if (it == documentRequests_.end()) return;
    const DocumentRequest request = it->second;
    documentRequests_.erase(it);
    const auto frame = frames_.find(request.frameId);
    if (frame == frames_.end()) return;
    frame->second.failure = webErrorForEngineError(params.value("errorText", ""), request.url);
}

// --- Commands ---

void ChromiumPage::loadRequest(const fnd::URLRequest& request) {
    if (closed_) return;
    ++loadsAsked_;
    commanded_ = true;
    const auto url = fnd::URL::fromString(request.URL());
    const std::string scheme = url ? fnd::lowercaseString(url->scheme()) : "";
    const bool localFile = scheme == "file" && loadsLocalFiles_;
    if (scheme != "http" && scheme != "https" && scheme != "about" && scheme != "data" &&
        !localFile) {
        // The engine would open local files and other schemes; a web view loads none of them
        // unless it is there to show a local file.
        std::weak_ptr<ChromiumPage> weak = weak_from_this();
        fnd::RunLoop::main().post([weak, address = request.URL()] {
            const auto self = weak.lock();
            if (!self || self->closed_ || !self->client_) return;
            self->client_->pageFrameStartedLoading(self->targetId_, true);
            if (self->closed_ || !self->client_) return;
            self->client_->pageFrameFailedLoading(self->targetId_, true,
                                                  unsupportedURLError(address));
        });
        return;
    }
    showLocalDocument(localFile);
    leaving_ = true;
    programLoadType_ = NavigationType::Other;
    pendingHTML_.reset();
    Json params = {{"url", request.URL()}, {"transitionType", "typed"}};
    if (const auto referrer = request.valueForHTTPHeaderField("Referer");
        referrer && !referrer->empty())
        params["referrer"] = *referrer;
    command("Page.navigate", std::move(params));
}

void ChromiumPage::loadHTMLString(const std::string& html, const std::string& baseURL) {
    if (closed_) return;
    ++loadsAsked_;
    leaving_ = true;
    commanded_ = true;
    const auto url = fnd::URL::fromString(baseURL);
    const std::string scheme = url ? fnd::lowercaseString(url->scheme()) : "";
    if (scheme == "http" || scheme == "https") {
        showLocalDocument(false);
        // Served as the response of the address itself, so the page keeps its address.
        pendingHTML_ = html;
        programLoadType_ = NavigationType::Other;
        command("Page.navigate", {{"url", baseURL}, {"transitionType", "typed"}});
        return;
    }
    pendingHTML_.reset();
    if (html.empty() && baseURL.empty()) return emptyInPlace();
    // An empty text is the empty page itself: written in, it could land on a later load still
    // on its way (on a busy page) and end it with nothing shown.
    if (html.empty()) return command("Page.navigate", {{"url", "about:blank"}});
    std::weak_ptr<ChromiumPage> weak = weak_from_this();
    command("Page.navigate", {{"url", "about:blank"}},
            [weak, html, asked = loadsAsked_](const Json&, const std::string*) {
                const auto self = weak.lock();
                // Written into the page after a later load began, the text would end that load.
                if (!self || self->closed_ || self->loadsAsked_ != asked) return;
                self->command("Page.setDocumentContent",
                              {{"frameId", self->targetId_}, {"html", html}});
            });
}

// The page drops what it shows where it stands: no navigation, so its history keeps its entries
// as they were (a later load of the same address takes the place of the page's own entry).
// The document is emptied from its own script context, which a later document does not share:
// on a busy page that runs the script late, a load begun meanwhile is never emptied.
void ChromiumPage::emptyInPlace() {
    command("Page.stopLoading");
    if (!documentContext_) return;
    command("Runtime.evaluate",
            {{"expression", "document.documentElement && document.documentElement.remove()"},
             {"contextId", *documentContext_}});
}

void ChromiumPage::stopLoading() {
    if (!closed_) command("Page.stopLoading");
}

void ChromiumPage::reload() {
    if (closed_) return;
    ++loadsAsked_;
    leaving_ = true;
    programLoadType_ = NavigationType::Reload;
    command("Page.reload");
}

bool ChromiumPage::isLoading() const {
    return !ended() && !frames_.empty();
}

bool ChromiumPage::ended() const {
    return closed_ || engineEnded_ || !connection_->alive();
}

// The browser process keeps the history: it answers also for a page whose renderer is busy or
// stuck.
std::optional<Json> ChromiumPage::navigationHistory() {
    if (ended()) return std::nullopt;
    auto history = connection_->callSync("Page.getNavigationHistory", Json::object(), sessionId_,
                                         queryTimeout_);
    if (!history || !history->contains("entries") || !(*history)["entries"].is_array())
        return std::nullopt;
    return history;
}

BackForwardList ChromiumPage::backForwardList() {
    BackForwardList list;
    const auto answer = navigationHistory();
    if (!answer) return list;
    const int current = answer->value("currentIndex", -1);
    int index = 0;
    for (const auto& entry : (*answer)["entries"]) {
        const int id = entry.value("id", 0);
        const bool hidden = initialEntryId_ && *initialEntryId_ == id;
        if (!hidden) {
            if (index == current) list.currentIndex = static_cast<int>(list.items.size());
            list.items.push_back({id, entry.value("url", ""), entry.value("title", "")});
        }
        ++index;
    }
    return list;
}

void ChromiumPage::goToBackForwardItem(int id) {
    if (closed_) return;
    ++loadsAsked_;
    leaving_ = true;
    programLoadType_ = NavigationType::BackForward;
    command("Page.navigateToHistoryEntry", {{"entryId", id}});
}

std::string ChromiumPage::mainFrameURL() {
    return mainFrameURL_;
}

std::string ChromiumPage::mainFrameTitle() {
    const auto answer =
        query("Runtime.evaluate", {{"expression", "document.title"}, {"returnByValue", true}});
    if (answer && answer->contains("result") && !answer->contains("exceptionDetails"))
        return scriptResultText((*answer)["result"]);
    return titleOfCurrentEntry();
}

// A page too busy to answer (a long script, or a slow renderer on a busy machine) keeps its
// title: the engine's history, which answers without the page, has it.
std::string ChromiumPage::titleOfCurrentEntry() {
    const auto history = navigationHistory();
    if (!history) return {};
    const auto& entries = (*history)["entries"];
    const int current = history->value("currentIndex", -1);
    if (current < 0 || current >= static_cast<int>(entries.size())) return {};
    const std::string title = entries[current].value("title", "");
    // An entry without a title of its own is known by its address, which is no title.
    const std::string url = entries[current].value("url", "");
    const auto scheme = url.find("://");
    const bool isAddress =
        title == url || (scheme != std::string::npos && title == url.substr(scheme + 3));
    return isAddress ? std::string() : title;
}

std::string ChromiumPage::evaluateScript(const std::string& script) {
    const auto answer =
        query("Runtime.evaluate", {{"expression", script}, {"returnByValue", true}});
    if (!answer || answer->contains("exceptionDetails") || !answer->contains("result")) return {};
    return scriptResultText((*answer)["result"]);
}

std::string ChromiumPage::atDocumentPoint(const char* function, double x, double y) {
    // The engine takes points of its view: the document point less the page's scroll offset.
    return evaluateScript(std::string("JSON.stringify((") + function +
                          ").call(document.elementFromPoint(" + Json(x).dump() + " - scrollX, " +
                          Json(y).dump() + " - scrollY)))");
}

fnd::Value ChromiumPage::elementAtPoint(double x, double y) {
    const auto described = fnd::parseJSON(mendedJSONText(atDocumentPoint(kDescribeElement, x, y)));
    if (!described || described->dictionary() == nullptr || described->dictionary()->empty())
        return {};
    return *described;
}

std::optional<PageBox> ChromiumPage::linkOrImageBoxAtPoint(double x, double y) {
    const Json box = parseMendedJSON(atDocumentPoint(kLinkOrImageBox, x, y));
    if (!box.is_array() || box.size() != 4 ||
        !std::all_of(box.begin(), box.end(), [](const Json& v) { return v.is_number(); }))
        return std::nullopt;
    return PageBox{box[0].get<double>(), box[1].get<double>(), box[2].get<double>(),
                   box[3].get<double>()};
}

std::optional<fnd::Value::Data> ChromiumPage::webArchiveData() {
    const auto tree = query("Page.getResourceTree");
    if (!tree || !tree->contains("frameTree")) return std::nullopt;

    const auto resource =
        [&](const std::string& frameId, const std::string& url,
            const std::string& mimeType) -> std::optional<fnd::Value::Dictionary> {
        const auto content = query("Page.getResourceContent", {{"frameId", frameId}, {"url", url}});
        if (!content) return std::nullopt;
        auto data = decodedContent(*content);
        if (!data) return std::nullopt;
        fnd::Value::Dictionary entry{{"WebResourceData", std::move(*data)},
                                     {"WebResourceMIMEType", mimeType},
                                     {"WebResourceURL", url}};
        return entry;
    };
    const std::function<std::optional<fnd::Value::Dictionary>(const Json&)> archive =
        [&](const Json& frameTree) -> std::optional<fnd::Value::Dictionary> {
        const Json& frame = frameTree["frame"];
        const std::string frameId = frame.value("id", "");
        const std::string url = frame.value("url", "");
        if (url.empty() || url == "about:blank") return std::nullopt;
        auto main = resource(frameId, url, frame.value("mimeType", "text/html"));
        if (!main) return std::nullopt;
        (*main)["WebResourceTextEncodingName"] = "UTF-8";
        (*main)["WebResourceFrameName"] = frame.value("name", "");
        fnd::Value::Dictionary result{{"WebMainResource", std::move(*main)}};
        fnd::Value::Array subresources;
        for (const auto& item : frameTree.value("resources", Json::array())) {
            if (auto entry = resource(frameId, item.value("url", ""), item.value("mimeType", "")))
                subresources.emplace_back(std::move(*entry));
        }
        if (!subresources.empty()) result["WebSubresources"] = std::move(subresources);
        fnd::Value::Array subframes;
        for (const auto& child : frameTree.value("childFrames", Json::array())) {
            if (auto entry = archive(child)) subframes.emplace_back(std::move(*entry));
        }
        if (!subframes.empty()) result["WebSubframeArchives"] = std::move(subframes);
        return result;
    };
    const auto result = archive((*tree)["frameTree"]);
    if (!result) return std::nullopt;
    const std::string text = fnd::xmlPropertyList(fnd::Value(*result));
    if (text.empty()) return std::nullopt;
    return fnd::Value::Data(text.begin(), text.end());
}

std::optional<fnd::Value::Data> ChromiumPage::printToPDF() {
    const auto answer = query("Page.printToPDF", {{"printBackground", true}});
    if (!answer || !answer->contains("data")) return std::nullopt;
    return decodedContent(*answer);
}

PageReading ChromiumPage::readPage(std::size_t first, std::size_t limit) {
    PageReading reading;
    if (limit == 0) return reading;
    const std::string script = std::string("JSON.stringify((") + kPageKit + ")().read(" +
                               std::to_string(first) + "," + std::to_string(limit) + "," +
                               std::to_string(kPageLineLength) + "))";
    const Json read = parseMendedJSON(evaluateScript(script));
    if (!read.is_array() || read.size() != 2 || !read[0].is_array()) return reading;
    for (const auto& entry : read[0]) {
        // A video's line ends with whether it plays.
        if (!entry.is_array() || entry.size() < 4 || entry.size() > 5) continue;
        PageElement line;
        line.kind = entry[0] == "link"     ? PageElement::Kind::Link
                    : entry[0] == "button" ? PageElement::Kind::Button
                    : entry[0] == "video"  ? PageElement::Kind::Video
                                           : PageElement::Kind::Text;
        line.text = entry[1].is_string() ? entry[1].get<std::string>() : "";
        line.url = entry[2].is_string() ? entry[2].get<std::string>() : "";
        line.index = entry[3].is_number_unsigned() ? entry[3].get<std::size_t>() : 0;
        line.playing = entry.size() == 5 && entry[4].is_boolean() && entry[4].get<bool>();
        reading.lines.push_back(std::move(line));
    }
    reading.more = read[1].is_boolean() && read[1].get<bool>();
    return reading;
}

std::optional<fnd::Value::Data> ChromiumPage::resourceContent(const std::string& url) {
    const auto content = query("Page.getResourceContent", {{"frameId", targetId_}, {"url", url}});
    if (!content || !content->contains("content")) return std::nullopt;
    return decodedContent(*content);
}

bool ChromiumPage::tapPageElement(const PageElement& element) {
    if (element.kind == PageElement::Kind::Video) {
        // A finger on a video starts it, as a person's own gesture.
        const auto answer =
            query("Runtime.evaluate",
                  {{"expression", onListedElement(element,
                                                  "e.node.play().catch(function() {});\n"
                                                  "return 'started';")},
                   {"userGesture", true},
                   {"returnByValue", true}});
        return answer && answer->contains("result") &&
               scriptResultText((*answer)["result"]) == "started";
    }
    const auto point = pageElementPoint(element);
    if (!point) return false;
    const double x = point->x;
    const double y = point->y;
    command("Input.dispatchMouseEvent", {{"type", "mouseMoved"}, {"x", x}, {"y", y}});
    for (const char* type : {"mousePressed", "mouseReleased"})
        command("Input.dispatchMouseEvent",
                {{"type", type}, {"x", x}, {"y", y}, {"button", "left"}, {"clickCount", 1}});
    return true;
}

std::optional<PagePoint> ChromiumPage::pageElementPoint(const PageElement& element) {
    // The finger lands in the middle of the element's first box.
    if (element.kind == PageElement::Kind::Text) return std::nullopt;
    const std::string script = onListedElement(element, R"js(var box = e.node.getClientRects()[0];
  return JSON.stringify([box.left + box.width / 2, box.top + box.height / 2, scrollX, scrollY,
                         box.width]);
)js");
    const Json point = parseMendedJSON(evaluateScript(script));
    if (!point.is_array() || point.size() != 5 ||
        !std::all_of(point.begin(), point.end(), [](const Json& v) { return v.is_number(); }))
        return std::nullopt;
    return PagePoint{point[0].get<double>(), point[1].get<double>(), point[2].get<double>(),
                     point[3].get<double>(), point[4].get<double>()};
}

std::optional<PageBox> ChromiumPage::selectPageText(const PageElement& line) {
    // The line must still be the one read; its range becomes the page's only selection.
    if (line.kind != PageElement::Kind::Text) return std::nullopt;
    const Json expected = {line.index, line.text};
    const std::string script = std::string("(function(want) { var line = (") + kPageKit +
                               ")().read(want[0], 1, " + std::to_string(kPageLineLength) +
                               R"js(, true)[0][0];
  if (!line || line[0] !== 'text' || line[1] !== want[1] || !line[4]) return '';
  var range = line[4], start = range.startContainer.parentElement;
  if (start) start.scrollIntoView({block: 'center', inline: 'nearest'});
  var selection = getSelection();
  selection.removeAllRanges();
  selection.addRange(range);
  var box = range.getBoundingClientRect();
  return JSON.stringify([box.left, box.top, box.width, box.height]);
}))js" + "(" + expected.dump() +
                               ")";
    const Json box = parseMendedJSON(evaluateScript(script));
    if (!box.is_array() || box.size() != 4 ||
        !std::all_of(box.begin(), box.end(), [](const Json& v) { return v.is_number(); }))
        return std::nullopt;
    return PageBox{box[0].get<double>(), box[1].get<double>(), box[2].get<double>(),
                   box[3].get<double>()};
}

void ChromiumPage::setUserAgent(const std::string& userAgent) {
    if (closed_ || userAgent == userAgent_) return;
    userAgent_ = userAgent;
    command("Network.setUserAgentOverride", {{"userAgent", userAgent}});
}

void ChromiumPage::abandon() {
    if (closed_) return;
    endLoads(webErrorForEngineError("net::ERR_ABORTED", mainFrameURL_));
    close();
}

void ChromiumPage::close() {
    if (closed_) return;
    closed_ = true;
    client_ = nullptr;
    connection_->call("Target.closeTarget", {{"targetId", targetId_}});
}

}  // namespace platform::web
