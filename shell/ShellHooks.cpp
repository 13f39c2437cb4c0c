#include "shell/ShellHooks.h"

#include "browser/store/HistoryManager.h"
#include "core/hooks/BrowserHistory.h"
#include "core/hooks/CloudAccounts.h"
#include "core/hooks/Hook.h"
#include "core/hooks/SharingKit.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TabBarController.h"
#include "shell/DownloadsReceiver.h"
#include "transfer/cloud/TQFileServiceSessionListController.h"
#include "transfer/share/ShareActionSheet.h"
#include "transfer/wifi/WifiFileServer.h"

namespace corvanella {

namespace {

class History final : public BrowserHistory {
  public:
    void deleteHistory() override { HistoryManager::sharedManager().deleteHistory(); }
};

class Sharing final : public SharingKit {
  public:
    void initSelf() override { ShareActionSheet::initSelf(); }
    void logoutOfAllServices() override { ShareCenter::sharedCenter().logoutOfAllServices(); }
    void showTellAFriendSheet(TellAFriendMessage message,
                              platform::ui::NavigationController* navigation) override {
        // The tell-a-friend item takes the text, URL and title; the HTML body travels separately
        // under the custom key "body".
        ShareItem item = ShareItem::tellFriend(std::move(message.text), std::move(message.url),
                                               std::move(message.title));
        item.setCustomValueForKey(std::move(message.htmlBody), "body");
        // The share center gets the navigation controller before the sheet is made, even when it
        // is null.
        ShareCenter::sharedCenter().setRootViewController(navigation);
        auto sheet = std::make_shared<ShareActionSheet>(std::move(item));
        // A navigation controller inside a tab bar controller shows the sheet from the tab bar,
        // otherwise from its toolbar; with a null navigation neither branch runs and the sheet is
        // not shown.
        if (auto* tabs = navigation ? navigation->tabBarController() : nullptr)
            sheet->showFromTabBar(tabs->tabBar());
        else if (navigation)
            sheet->showFromToolbar(navigation->toolbar());
    }
    void showFileShareSheet(SharedFile file, platform::ui::ViewController& screen) override {
        ShareCenter::sharedCenter().setRootViewController(screen.navigationController());
        auto sheet = ShareActionSheet::actionSheetForItem(
            ShareItem::itemWithFile(std::move(file.data), std::move(file.fileName),
                                    std::move(file.mimeType), std::move(file.title)));
        sheet->showInView(screen.view());
    }
};

// Every method ignores its argument and does nothing, so callers of downloadEngine() need no null
// check.
class NoDownloadEngine final : public DownloadEngine {
  public:
    void setDownloadsViewController(std::shared_ptr<platform::ui::ViewController>) override {}
    void setTabBarController(std::shared_ptr<platform::ui::TabBarController>) override {}
    void refreshDownloadTabBadges() override {}
    void savePlistsToDisk() override {}
    void pauseAllActiveDownloads() override {}
};

}  // namespace

DownloadEngine& downloadEngine() {
    if (auto* engine = Hook<DownloadEngine>::installed()) return *engine;
    static NoDownloadEngine none;
    return none;
}

void installShellHooks() {
    // Kept to the end of the process: the hooks may be read until then.
    static DownloadsReceiver* const downloads = new DownloadsReceiver();
    static WifiSharingService* const wifi = new WifiSharingService();
    static History* const history = new History();
    static Sharing* const sharing = new Sharing();
    static SessionListMaker* const cloudAccounts = new SessionListMaker();
    // The statics above are built only on the first call, so calling this again allocates nothing
    // and installs the same five objects again.
    Hook<DownloadEngine>::install(downloads);
    Hook<WifiSharing>::install(wifi);
    Hook<BrowserHistory>::install(history);
    Hook<SharingKit>::install(sharing);
    Hook<CloudAccounts>::install(cloudAccounts);
}

}  // namespace corvanella
