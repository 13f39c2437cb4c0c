// The browser screen's side of a movie a page plays: the platform's player takes it over and
// tells its address; the screen prompts for it and offers its movie download button, whose probe
// transfer turns the movie's first response into a queued download.

#include <algorithm>

#include "browser/BrowserViewController.h"
#include "browser/ShortenedText.h"
#include "core/filestore/FileItem.h"
#include "core/util/UtilitiesManager.h"
#include "downloads/DownloadItem.h"
#include "downloads/DownloadsManager.h"
#include "downloads/DownloadsViewController.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLConnection.h"
#include "platform/media/WebPageMovies.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

constexpr std::size_t kSheetTitleLimit = 43;
constexpr std::size_t kSheetTitleKeep = 20;
// Before the player's items became current ones, a movie's controls had 5 s to come up first.
constexpr double kPromptDelayWithControls = 5.0;
constexpr double kMovieButtonSide = 40;

// A movie's address as the download engine fetches it: the same movie, however it was offered.
std::string downloadAddress(const std::string& address) {
    return UtilitiesManager::fixAndEscapeURLByReplacingRFC3875PercentEscapes(address).value_or(
        address);
}

bool isFinished(DownloadStatus status) {
    return status == DownloadStatus::Completed || status == DownloadStatus::Failed ||
           status == DownloadStatus::Cancelled;
}

}  // namespace

// The platform's player reports every movie it takes over from a page. The older systems'
// full-screen controls, which carried the button, are no part of this platform: the button is
// laid over the page that plays the movie instead.
void BrowserViewController::testMethod6() {
    if (!UtilitiesManager::sharedInstance().isIOS_7()) return;
    platform::media::takeOverWebPageMovies();
    fnd::NotificationCenter::defaultCenter().addObserver(
        this, platform::media::kAVPlayerItemBecameCurrentNotification,
        [this](const fnd::Notification& n) { testMethod5(n); });
}

void BrowserViewController::loadMovieDownloadButton() {
    dmButton_ = std::make_shared<ui::Button>(
        ui::ButtonType::Custom, isTablet() ? ui::Rect{5, 5, 40, 40} : ui::Rect{20, 8, 40, 40});
    dmButton_->setTitleForState(ui::localizedString(kMovieDownloadButtonTitle),
                                ui::kControlStateNormal);
    dmButton_->setEnabled(false);
    const std::weak_ptr<BrowserViewController> weak = self();
    dmButton_->addTargetActionForControlEvents(
        this,
        [weak](ui::Control&) {
            if (const auto screen = weak.lock()) screen->dmButtonTapped();
        },
        ui::kControlEventTouchUpInside);
}

// Over the page's top left corner, while the browser shows; it goes when the browser does.
void BrowserViewController::layMovieDownloadButton() {
    if (!dmButton_ || !isViewVisibleFlag_) return;
    const auto page = pageFrame();
    const ui::Point inset = isTablet() ? ui::Point{5, 5} : ui::Point{20, 8};
    dmButton_->setFrame({{page.origin.x + inset.x, page.origin.y + inset.y},
                         {kMovieButtonSide * 3, kMovieButtonSide}});
    view()->addSubview(dmButton_);
    view()->bringSubviewToFront(dmButton_.get());
}

void BrowserViewController::takeMovieDownloadButtonAway() {
    movieDialogPending_ = false;
    if (dmButton_) dmButton_->removeFromSuperview();
}

void BrowserViewController::browserWebViewLoadStartLoad(BrowserWebView& page) {
    if (&page == frontWebView_) takeMovieDownloadButtonAway();
}

bool BrowserViewController::frontPagePlaysMovie(const std::string& address) {
    if (!frontWebView_) return false;
    // Frames of other sites keep their videos to themselves.
    const std::string script = R"js((function(address) {
  function plays(d) {
    try {
      return Array.prototype.some.call(d.querySelectorAll('video'), function(v) {
        return v.currentSrc === address;
      }) || Array.prototype.some.call(d.querySelectorAll('iframe,frame'), function(f) {
        return f.contentDocument && plays(f.contentDocument);
      });
    } catch (e) { return false; }
  }
  return plays(document);
}))js" + std::string("(") + fnd::jsonString(fnd::Value(address)) +
                               ")";
    return frontWebView_->stringByEvaluatingJavaScriptFromString(script) == "true";
}

void BrowserViewController::testMethod5(const fnd::Notification& notification) {
    const auto* address = notification.object[platform::media::kPlayerItemAssetURLKey].string();
    testMethod3(address ? std::optional<std::string>(*address) : std::nullopt);
}

void BrowserViewController::testMethod3(const std::optional<std::string>& address) {
    if (dmButton_) dmButton_->setSelected(false);
    if (!address || address->empty()) return;
    if (UtilitiesManager::sharedInstance().checkPath(address)) {
        if (dmButton_) dmButton_->setEnabled(false);
        return;
    }
    // A movie of a tab behind is not offered over the page in front.
    if (!frontPagePlaysMovie(*address)) return;
    if (dmButton_) dmButton_->setEnabled(true);
    caughtMovieAddress_ = *address;
    // A movie caught again while its download runs keeps its button selected.
    showMovieDownloadState();
    layMovieDownloadButton();
    if (UtilitiesManager::sharedInstance().isIOS_7()) {
        movieDialogPending_ = isViewVisibleFlag_;
        after("testMethod", 0, [](BrowserViewController& screen) { screen.testMethod(); });
    } else {
        movieDialogPending_ = true;
        after("testMethod", kPromptDelayWithControls,
              [](BrowserViewController& screen) { screen.testMethod(); });
    }
}

void BrowserViewController::testMethod() {
    // On the tablet a movie that is the page itself needs no prompt.
    if (isTablet() && frontWebView_ && caughtMovieAddress_ &&
        frontWebView_->urlString() == *caughtMovieAddress_)
        movieDialogPending_ = false;
    if (movieDialogPending_ && caughtMovieAddress_) testMethod2();
    movieDialogPending_ = false;
}

void BrowserViewController::testMethod2() {
    if (!caughtMovieAddress_) return;
    dismissCurrentSheet();
    if (frontWebView_) frontWebView_->setTempURLString(*caughtMovieAddress_);
    actionSheet_ = std::make_shared<ui::ActionSheet>(
        shortenedText(*caughtMovieAddress_, kSheetTitleLimit, kSheetTitleKeep), this,
        ui::localizedString("Cancel"), std::nullopt,
        std::vector<std::string>{ui::localizedString("Copy"), ui::localizedString(kDownloadEntry),
                                 ui::localizedString(kDownloadAsEntry)});
    showActionSheet(actionSheet_);
}

bool BrowserViewController::movieDownloadRuns(const std::string& address) const {
    const std::string fetched = downloadAddress(address);
    if (movieProbe_ && movieProbeAddress_ == fetched) return true;
    const auto kept = movieDownloads_.find(fetched);
    const auto item = kept == movieDownloads_.end() ? nullptr : kept->second.lock();
    if (!item || isFinished(item->downloadStatus())) return false;
    const auto& listed = DownloadsManager::sharedManager().downloadItemsArray();
    return std::find(listed.begin(), listed.end(), item) != listed.end();
}

void BrowserViewController::keepMovieDownload(const std::string& address,
                                              const std::shared_ptr<DownloadItem>& item) {
    std::erase_if(movieDownloads_, [](const auto& kept) {
        const auto earlier = kept.second.lock();
        return !earlier || isFinished(earlier->downloadStatus());
    });
    movieDownloads_[downloadAddress(address)] = item;
}

// The caught movie's prompt starts the download its button would: the button then shows it, and
// neither control adds a second one while it runs.
void BrowserViewController::startDownloadUnlessMovieRuns(
    const std::shared_ptr<DownloadItem>& item) {
    if (movieDownloadRuns(item->urlString())) return;
    const bool caught =
        caughtMovieAddress_ && downloadAddress(*caughtMovieAddress_) == item->urlString();
    DownloadsManager::sharedManager().startDownLoadForDownloadItem(item);
    if (!caught) return;
    keepMovieDownload(*caughtMovieAddress_, item);
    showMovieDownloadState();
}

void BrowserViewController::showMovieDownloadState() {
    if (dmButton_ && caughtMovieAddress_)
        dmButton_->setSelected(movieDownloadRuns(*caughtMovieAddress_));
}

void BrowserViewController::dmButtonTapped() {
    if (!dmButton_ || dmButton_->selected() || !caughtMovieAddress_) return;
    // Started from the movie's prompt meanwhile: that download is this button's.
    showMovieDownloadState();
    if (dmButton_->selected()) return;
    movieProbeAddress_ = downloadAddress(*caughtMovieAddress_);
    fnd::URLRequest request(*caughtMovieAddress_, URLCacheConnection::kRequestTimeout);
    movieProbe_ = URLCacheConnection::initWithRequestDelegateWithDownloadItem(
        std::move(request), std::static_pointer_cast<URLCacheConnectionDelegate>(self()), nullptr);
    dmButton_->setEnabled(false);
}

bool BrowserViewController::URLCacheConnectionConnectionDidReceiveResponse(
    URLCacheConnection& transfer, fnd::URLConnection&, const fnd::URLResponse& response) {
    auto item = std::make_shared<DownloadItem>();
    item->setUrlString(response.URL());
    item->fileItem()->setName(fnd::lastPathComponent(response.URL()));
    item->fileItem()->setFolderPath("");
    item->setDownloadStatusValue(DownloadStatus::Starting);
    transfer.setDownloadItem(item);
    item->setConnection(transfer.shared_from_this());
    auto& manager = DownloadsManager::sharedManager();
    transfer.setDelegate(
        std::static_pointer_cast<URLCacheConnectionDelegate>(manager.downloadsViewController()));
    manager.addDownLoadItem(item);
    // The item holds its transfer from now on.
    if (movieProbe_.get() == &transfer) {
        keepMovieDownload(movieProbeAddress_, item);
        movieProbe_.reset();
    }
    if (dmButton_) {
        dmButton_->setSelected(true);
        dmButton_->setEnabled(true);
    }
    return true;
}

void BrowserViewController::connectionDidFailWithDownloadItem(
    URLCacheConnection* transfer, const std::shared_ptr<DownloadItem>&) {
    fnd::logLine("BrowserViewController connectionDidFail");
    if (transfer && movieProbe_.get() == transfer) movieProbe_.reset();
}

}  // namespace corvanella
