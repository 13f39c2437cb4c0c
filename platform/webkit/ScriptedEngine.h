#pragma once
// An engine without a browser behind it, for unit tests: each page records what the program
// asked of it (loads, stops, scripts, history jumps) and answers queries with what the test
// set; the test plays the engine's part by calling the page's client as the real engine would
// (a navigation to decide, a response to decide, frame starts and ends, a window request, a
// login challenge). Main thread.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/webkit/WebEngine.h"

namespace platform::web {

class ScriptedPage : public WebPage {
  public:
    explicit ScriptedPage(WebPageClient& client) : client_(&client) {}

    // --- What the program asked ---
    std::vector<std::string> loads;                              // loadRequest addresses
    std::vector<std::pair<std::string, std::string>> htmlLoads;  // (html, base address)
    std::vector<std::string> scripts;                            // evaluated, in order
    std::vector<int> historyJumps;                               // entry ids
    std::vector<PageElement> taps;                               // links and buttons tapped
    std::vector<PageElement> selections;                         // text lines selected
    int stopCount = 0;
    int reloadCount = 0;
    std::string userAgent;
    bool loadsLocalFiles = false;
    bool closed = false;
    bool abandoned = false;
    bool privateBrowsing = false;  // made as a private page

    // --- What the page answers ---
    std::function<std::string(const std::string& script)> scriptAnswer;
    std::string url;
    std::string title;
    bool loading = false;
    BackForwardList history;
    fnd::Value element;
    std::optional<PageBox> linkOrImageBox;  // of the element under any point
    PagePoint elementPoint;                 // where a finger lands on a listed element
    std::optional<fnd::Value::Data> archive;
    std::optional<fnd::Value::Data> pdf;
    std::map<std::string, fnd::Value::Data> resources;  // by address
    // The page's lines in reading order: text, links and buttons (the indexes of the links and
    // buttons are set when read).
    std::vector<PageElement> elements;
    std::size_t linesRead = 0;  // lines handed out by readPage, in all
    bool engineEnded = false;   // the engine's process is gone
    bool stuckProcess = false;  // the page's process answers nothing

    // --- The engine's part; each answers the client's decision when it came at once (a main
    // frame's response shown is its new document) ---
    std::optional<bool> navigate(const std::string& address,
                                 NavigationType type = NavigationType::LinkClicked,
                                 bool isMainFrame = true, bool userGesture = false);
    std::optional<bool> respond(const std::string& address, std::optional<std::string> mimeType,
                                bool isMainFrame = true, int statusCode = 200);
    void startFrame(const std::string& frameId = "main");
    void finishFrame(const std::string& frameId = "main");
    void failFrame(const WebError& error, const std::string& frameId = "main");
    void openWindow(const std::string& address, const std::string& windowName = "_blank",
                    bool userGesture = false);
    // The answer: none while the client has not answered; a cancel is an empty credential.
    std::optional<std::optional<Credential>> challenge(const AuthenticationChallenge& challenge);
    void changeTitle(const std::string& newTitle);
    void changeProgress(double estimate);
    WebPageClient& client() { return *client_; }

    void loadRequest(const fnd::URLRequest& request) override;
    void loadHTMLString(const std::string& html, const std::string& baseURL) override;
    // A stopped or closed page loads nothing any more, as with the real engine.
    void stopLoading() override {
        ++stopCount;
        loading = false;
    }
    void reload() override { ++reloadCount; }
    bool isLoading() const override { return loading; }
    BackForwardList backForwardList() override { return history; }
    void goToBackForwardItem(int id) override { historyJumps.push_back(id); }
    std::string mainFrameURL() override { return url; }
    std::string mainFrameTitle() override { return title; }
    std::string evaluateScript(const std::string& script) override;
    fnd::Value elementAtPoint(double, double) override { return element; }
    std::optional<PageBox> linkOrImageBoxAtPoint(double, double) override { return linkOrImageBox; }
    std::optional<fnd::Value::Data> webArchiveData() override { return archive; }
    std::optional<fnd::Value::Data> printToPDF() override { return pdf; }
    std::optional<fnd::Value::Data> resourceContent(const std::string& address) override {
        const auto it = resources.find(address);
        if (it == resources.end()) return std::nullopt;
        return it->second;
    }
    PageReading readPage(std::size_t first, std::size_t limit) override;
    // Recorded when the element is still listed as it was.
    bool tapPageElement(const PageElement& element) override;
    // `elementPoint` when the element is still listed as it was.
    std::optional<PagePoint> pageElementPoint(const PageElement& element) override;
    // Recorded, with a box at the top left corner of the view, when the line is still listed
    // as it was; what the selection holds is the test's script answer.
    std::optional<PageBox> selectPageText(const PageElement& line) override;
    void setUserAgent(const std::string& agent) override { userAgent = agent; }
    void setLoadsLocalFiles(bool loads) override { loadsLocalFiles = loads; }
    bool stuck() const override { return stuckProcess && !ended(); }
    void abandon() override {
        abandoned = true;
        close();
    }
    void close() override {
        closed = true;
        loading = false;
    }
    bool ended() const override { return closed || engineEnded; }

  private:
    bool isMain(const std::string& frameId) const { return frameId == "main"; }
    bool isListed(const PageElement& element) const;
    WebPageClient* client_;
};

class ScriptedEngine : public WebEngine {
  public:
    using WebEngine::createPage;
    std::shared_ptr<WebPage> createPage(WebPageClient& client, bool privateBrowsing) override;
    void stop() override;
    // Every page made, oldest first; closed ones stay listed.
    const std::vector<std::shared_ptr<ScriptedPage>>& pages() const { return pages_; }
    ScriptedPage* lastPage() const { return pages_.empty() ? nullptr : pages_.back().get(); }
    // Installs a fresh scripted engine as the shared one and answers it.
    static std::shared_ptr<ScriptedEngine> install();

  private:
    std::vector<std::shared_ptr<ScriptedPage>> pages_;
};

}  // namespace platform::web
