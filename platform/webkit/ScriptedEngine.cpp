/*
 * Implements the scripted page and engine. The page's engine-side calls build the event a real
 * engine would send and hand it to the client, capturing any decision made at once. Its WebPage
 * overrides record requests and answer from the fields the test set. The engine keeps every page
 * it made and closes them all on stop.
 */
#include "platform/webkit/ScriptedEngine.h"

namespace platform::web {

std::optional<bool> ScriptedPage::navigate(const std::string& address, NavigationType type,
                                           bool isMainFrame, bool userGesture) {
    NavigationAction action;
    action.request = fnd::URLRequest(address);
    action.type = type;
    action.isMainFrame = isMainFrame;
    action.userGesture = userGesture;
    action.frameId = isMainFrame ? "main" : "frame";
    // The answer stays empty when the client keeps the decision for later; only an allowed
    // main-frame navigation changes the page's address.
    std::optional<bool> answer;
    client_->pageDecideNavigation(action, [&answer](bool allow) { answer = allow; });
    if (answer.value_or(false) && isMainFrame) url = address;
    return answer;
}

std::optional<bool> ScriptedPage::respond(const std::string& address,
                                          std::optional<std::string> mimeType, bool isMainFrame,
                                          int statusCode) {
    ResponseInfo info;
    info.url = address;
    info.mimeType = std::move(mimeType);
    info.isMainFrame = isMainFrame;
    info.frameId = isMainFrame ? "main" : "frame";
    info.statusCode = statusCode;
    std::optional<bool> answer;
    client_->pageDecideResponse(info, [&answer](bool show) { answer = show; });
    // A shown main-frame response tells the client that a new document committed, as the real
    // engine does.
    if (answer.value_or(false) && isMainFrame) client_->pageMainFrameCommitted();
    return answer;
}

PageReading ScriptedPage::readPage(std::size_t first, std::size_t limit) {
    // Indexes are renumbered on each read. Text lines are numbered by their place among all lines,
    // the others by their place among the non-text ones, so elements Text, Link, Text, Button get
    // 0, 0, 2, 1.
    std::size_t index = 0;
    for (std::size_t line = 0; line < elements.size(); ++line) {
        auto& element = elements[line];
        element.index = element.kind == PageElement::Kind::Text ? line : index++;
    }
    PageReading reading;
    for (std::size_t i = first; i < elements.size() && reading.lines.size() < limit; ++i)
        reading.lines.push_back(elements[i]);
    reading.more = first + reading.lines.size() < elements.size();
    linesRead += reading.lines.size();
    return reading;
}

bool ScriptedPage::isListed(const PageElement& element) const {
    // The tappable list is rebuilt from the current elements on each call, so an element read
    // before the page changed no longer matches when the kind or text at its index differs.
    std::vector<const PageElement*> tappable;
    for (const auto& e : elements)
        if (e.kind != PageElement::Kind::Text) tappable.push_back(&e);
    return element.kind != PageElement::Kind::Text && element.index < tappable.size() &&
           tappable[element.index]->kind == element.kind &&
           tappable[element.index]->text == element.text;
}

bool ScriptedPage::tapPageElement(const PageElement& element) {
    const bool listed = isListed(element);
    if (listed) taps.push_back(element);
    return listed;
}

std::optional<PagePoint> ScriptedPage::pageElementPoint(const PageElement& element) {
    if (!isListed(element)) return std::nullopt;
    return elementPoint;
}

std::optional<PageBox> ScriptedPage::selectPageText(const PageElement& line) {
    // A text line's index is its place among all lines, so it is checked against the elements
    // directly.
    const bool listed = line.kind == PageElement::Kind::Text && line.index < elements.size() &&
                        elements[line.index].kind == line.kind &&
                        elements[line.index].text == line.text;
    if (!listed) return std::nullopt;
    selections.push_back(line);
    return PageBox{0, 0, 100, 20};
}

void ScriptedPage::startFrame(const std::string& frameId) {
    loading = true;
    client_->pageFrameStartedLoading(frameId, isMain(frameId));
}

void ScriptedPage::finishFrame(const std::string& frameId) {
    loading = false;
    client_->pageFrameFinishedLoading(frameId, isMain(frameId));
}

void ScriptedPage::failFrame(const WebError& error, const std::string& frameId) {
    loading = false;
    client_->pageFrameFailedLoading(frameId, isMain(frameId), error);
}

void ScriptedPage::openWindow(const std::string& address, const std::string& windowName,
                              bool userGesture) {
    client_->pageWindowOpenRequested(address, windowName, userGesture);
}

std::optional<std::optional<Credential>> ScriptedPage::challenge(
    const AuthenticationChallenge& challenge) {
    // The answer lives in shared storage that the callback keeps, so a client answering after this
    // returns writes there rather than into a finished frame; the outer value stays empty until
    // then.
    auto answer = std::make_shared<std::optional<std::optional<Credential>>>();
    client_->pageAuthenticationChallenge(challenge, [answer](std::optional<Credential> credential) {
        *answer = std::move(credential);
    });
    return *answer;
}

void ScriptedPage::changeTitle(const std::string& newTitle) {
    title = newTitle;
    client_->pageTitleChanged(newTitle);
}

void ScriptedPage::changeProgress(double estimate) {
    client_->pageProgressChanged(estimate);
}

void ScriptedPage::loadRequest(const fnd::URLRequest& request) {
    // Only the address is recorded; the page's address, title and loading state stay as the test
    // set them.
    loads.push_back(request.URL());
}

void ScriptedPage::loadHTMLString(const std::string& html, const std::string& baseURL) {
    htmlLoads.emplace_back(html, baseURL);
}

std::string ScriptedPage::evaluateScript(const std::string& script) {
    scripts.push_back(script);
    return scriptAnswer ? scriptAnswer(script) : std::string();
}

std::shared_ptr<WebPage> ScriptedEngine::createPage(WebPageClient& client, bool privateBrowsing) {
    pages_.push_back(std::make_shared<ScriptedPage>(client));
    pages_.back()->privateBrowsing = privateBrowsing;
    return pages_.back();
}

void ScriptedEngine::stop() {
    for (const auto& page : pages_) page->close();
}

std::shared_ptr<ScriptedEngine> ScriptedEngine::install() {
    auto engine = std::make_shared<ScriptedEngine>();
    WebEngine::setShared(engine);
    return engine;
}

}  // namespace platform::web
