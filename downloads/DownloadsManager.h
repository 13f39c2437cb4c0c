#pragma once
// The one owner of every download: the ordered list (kept in "downloads.plist"), the queue that
// lets at most "kSimDownloadsKey" transfers run at once (0 or none meaning 99999), the single
// operations of the Downloads screen, the launch-time resume of the previous run's downloads,
// the badges, the end of a download (its final name, the user's notice, the next in the queue)
// and the pages and images the browser saves.
//
// The order of the list is the order of service: earlier items start first, and a transfer
// under way keeps its slot ahead of any waiting item behind it.
//
// Main thread only, except isDownloadingInProgress, which the background keep-alive reads from
// its own thread. The shared instance may be asked for from any thread; its set-up (reading the
// list, resuming the paused downloads) runs on the main thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/util/SaveFailureNotice.h"
#include "platform/foundation/Value.h"

namespace platform::ui {
class Image;
class TabBarController;
}  // namespace platform::ui

namespace corvanella {

class BadgeIconView;
class DownloadItem;
class DownloadsViewController;
class URLCacheConnectionDelegate;

class DownloadsManager {
  public:
    using ItemRef = std::shared_ptr<DownloadItem>;

    static DownloadsManager& sharedManager();

    // While bytes flow the list is saved at most this often; a change of status saves it at once.
    static constexpr double kProgressSaveInterval = 5.0;

    // Writes the list when it changed; a failed write says so on the screen and is tried again
    // at the next save.
    void savePlistsToDisk();
    void loadPlistsFromDisk();
    // A transfer wrote bytes: the list is out of date and is saved kProgressSaveInterval later,
    // together with whatever else flows meanwhile.
    void savePlistsToDiskWhileBytesFlow();
    // A status changed: the list is saved as soon as the work queued now has run, once for all
    // the changes that come together.
    void savePlistsToDiskSoon();

    void addDownLoadItem(const ItemRef& item);
    void addDownLoadItemToQueue(const ItemRef& item);
    void startDownLoadForDownloadItem(const ItemRef& item);
    void startCloudDownLoadForDownloadItem(const ItemRef& item);
    // Despite its name, queues a new download of `url` into the Documents folder.
    void stopDownloading(const std::string& url);

    // The Downloads screen's buttons.
    void restartDownloadForDownloadItem(const ItemRef& item);
    void resumeDownloadForDownloadItem(const ItemRef& item);
    void pauseDownloadForDownloadItem(const ItemRef& item);
    void stopDownloadForDownloadItem(const ItemRef& item);
    // On termination, before the list is saved.
    void pauseAllActiveDownloads();
    // Every download at once.
    void pauseAllDownloads();
    void stopAllDownloads();

    void resumeAllDownloads();
    void refreshDownloadQueue();
    // Answers the number of downloads receiving data.
    int refreshDownloadTabBadges();

    // What a transfer reports.
    void downloadStartedForDownloadItem(const ItemRef& item);
    void downloadCompletedForDownloadItem(const ItemRef& item);
    void downloadFailedForDownloadItem(const ItemRef& item);

    // What the browser saves: stored at once as completed downloads.
    void saveWebPageWithData(const std::string& url, const platform::fnd::Value::Data& data);
    void saveImageWithDownloadItem(const std::shared_ptr<platform::ui::Image>& image,
                                   const ItemRef& item);

    const std::shared_ptr<DownloadsViewController>& downloadsViewController() const {
        return downloadsViewController_;
    }
    // The screen also becomes the delegate of every download and transfer that has none yet
    // (those started before it was handed over).
    void setDownloadsViewController(std::shared_ptr<DownloadsViewController> controller);
    const std::shared_ptr<platform::ui::TabBarController>& tabBarController() const {
        return tabBarController_;
    }
    void setTabBarController(std::shared_ptr<platform::ui::TabBarController> controller) {
        tabBarController_ = std::move(controller);
    }
    const std::vector<ItemRef>& downloadItemsArray() const { return downloadItemsArray_; }
    const std::shared_ptr<BadgeIconView>& badgeIconView() const { return badgeIconView_; }
    void setBadgeIconView(std::shared_ptr<BadgeIconView> view) { badgeIconView_ = std::move(view); }
    bool canSavePlistFlag() const { return canSavePlistFlag_; }
    void setCanSavePlistFlag(bool flag) { canSavePlistFlag_ = flag; }
    bool isDownloadingInProgress() const { return isDownloadingInProgress_.load(); }

    // The Downloads screen and the list's Delete and Clear take items out here.
    void removeDownloadItem(const ItemRef& item);
    void removeAllDownloadItems();

  private:
    DownloadsManager() = default;
    void setup();
    std::weak_ptr<URLCacheConnectionDelegate> screenDelegate() const;
    void finishWithFinalName(DownloadItem& item);
    void tellUserOfCompletion(const DownloadItem& item);
    void addSavedFile(const ItemRef& item);
    void showActivityNotice(const std::string& message, const std::string& name,
                            std::int32_t fileType, double delay);

    std::shared_ptr<DownloadsViewController> downloadsViewController_;
    std::shared_ptr<platform::ui::TabBarController> tabBarController_;
    std::vector<ItemRef> downloadItemsArray_;
    std::shared_ptr<BadgeIconView> badgeIconView_;
    bool canSavePlistFlag_ = false;
    std::atomic<bool> isDownloadingInProgress_{false};
    SaveFailureNotice saveFailureNotice_{"The download list"};
};

}  // namespace corvanella
