// The browser screen's actions on the page shown and on the element under a finger: the
// page-action sheet behind the action button, the menu a long press on a link or an image opens
// (and the second menu that asks whether the link or its image is meant), the "Share" of the
// text-selection menu, and the one dispatch by button title that every choice of these menus and
// of the file sheets ends in.

#include "browser/BrowserViewController.h"
#include "browser/ShortenedText.h"
#include "core/names/SettingsKeys.h"
#include "core/settings/RemoteOptions.h"
#include "core/settings/SettingsManager.h"
#include "core/util/AlertAdditions.h"
#include "core/util/PagePrinting.h"
#include "core/util/UtilitiesManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/PrintInteractionController.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/MenuController.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/TabBarItem.h"
#include "transfer/share/ShareActionSheet.h"
#include "transfer/share/ShareItem.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;
namespace web = platform::web;
namespace services = platform::services;

namespace {

// A sheet title over 43 characters keeps 20 characters at each end, so a 60-character address
// becomes 20 + "..." + 20 = 43 characters.
constexpr std::size_t kSheetTitleLimit = 43;
constexpr std::size_t kSheetTitleKeep = 20;
// The browser tab is the tab whose item carries this tag; long presses are dropped while any other
// tab is selected.
constexpr long kBrowserTabTag = 0;
// Delay handed to after() before the link-or-image menu is shown.
constexpr double kSecondMenuDelay = 0.1;
// Searched for anywhere in the link with find, not only at its start.
constexpr const char* kJavaScriptScheme = "javascript:";
constexpr const char* kTitleScript = "document.title";
// An empty result means nothing is selected, and the Share item is then withheld.
constexpr const char* kSelectionScript = "window.getSelection().toString()";
// The same action string names the menu item and is matched in respondsToAction,
// canPerformActionWithSender and performActionWithSender, so all four places must agree.
constexpr const char* kShareMenuItemAction = "shareMenuItemTapped:";

fnd::UserDefaults& defaults() {
    return fnd::UserDefaults::standardUserDefaults();
}

// A missing key, or a value that is not a string, gives an empty string, which every caller treats
// as no address.
std::string entry(const fnd::Value& element, const char* key) {
    const auto* text = element[key].string();
    return text ? *text : std::string();
}

// Empty input stays empty, and input that does not parse as a URL comes back unchanged.
std::string absoluteAddress(const std::string& address) {
    if (address.empty()) return address;
    const auto url = fnd::URL::fromString(address);
    return url ? url->absoluteString() : address;
}

// A long address in a menu's title: its first and last `keep` characters around "...".
std::string shortened(const std::string& address, std::size_t limit, std::size_t keep) {
    return shortenedText(address, limit, keep);
}

// Compares against the localized text, so titles match in any language as long as the sheets were
// built with the same localizedString keys.
bool is(const std::string& title, const char* name) {
    return title == ui::localizedString(name);
}

}  // namespace

// --- The page-action sheet ---

void BrowserViewController::actionButtonTapped() {
    try {
        // On a tablet the keyboard is put away before the popover appears.
        if (isTablet()) hideKeyBoard();
        // Any open sheet is dismissed first, and actionSheet_ is then replaced, so only one sheet
        // is up at a time.
        dismissCurrentSheet();
        std::vector<std::string> titles;
        for (const char* title :
             {"Make it my Home Page", "Add Bookmark", "Save Current Page", "Share Page", "Print"})
            titles.push_back(ui::localizedString(title));
        // Added only when the remote option is on. Its label shows the opposite of the current
        // setting, and the dispatch then writes true for Enable and false for Disable.
        if (SettingsManager::logevent(RemoteOptions::kAutoRenameAction))
            titles.push_back(ui::localizedString(defaults().boolForKey(kAutoRenameKey)
                                                     ? "Disable Auto File Rename"
                                                     : "Enable Auto File Rename"));
        // With no bar the title is the empty address.
        const std::string address = navigationBarItem_ ? navigationBarItem_->fullUrlString() : "";
        actionSheet_ = std::make_shared<ui::ActionSheet>(
            shortened(address, kSheetTitleLimit, kSheetTitleKeep), this,
            ui::localizedString("Cancel"), std::nullopt, std::move(titles));
        // The popover is anchored to the action button's frame after moving it down by
        // statusBarHeight_.
        if (isTablet() && actionButton_) {
            auto frame = actionButton_->frame();
            frame.origin.y += statusBarHeight_;
            actionSheet_->showFromRectInViewAnimated(frame, view(), true);
        } else {
            showActionSheet(actionSheet_);
        }
    } catch (const std::exception& exception) {
        // Any std::exception ends as an alert instead of leaving the method.
        showAnErrorOccurredAlert(exception.what());
    }
}

// --- The link menu ---

void BrowserViewController::browserWebViewHasArrayDocumentTouchPoint(
    BrowserWebView&, const std::vector<ui::Point>& points, ui::Point documentPoint) {
    // Presses are ignored while the screen is not visible.
    if (!isViewVisibleFlag_) return;
    const auto* tabs = tabBarController();
    const auto selected = tabs ? tabs->selectedViewController() : nullptr;
    // Without a tab controller the press goes on. With one, it goes on only when the selected
    // controller has a tab item tagged kBrowserTabTag.
    if (tabs &&
        (!selected || !selected->tabBarItem() || selected->tabBarItem()->tag() != kBrowserTabTag))
        return;
    // No menu opens while either field of the bar is being edited.
    if (navigationBarItem_ && (navigationBarItem_->isAddressBarActiveFlag() ||
                               navigationBarItem_->isSearchBarActiveFlag()))
        return;
    // Saved for the tablet popover, which makeChangesAt anchors at this document point.
    point1_ = documentPoint;
    makeChangesAt(points);
}

void BrowserViewController::makeChangesAt(const std::vector<ui::Point>& points) {
    // Dismisses any open sheet before the menu for this press replaces it.
    dismissCurrentSheet();
    const auto page = pageViewFor(frontWebView_);
    if (!page) return;
    fnd::Value element;
    std::string link;
    std::string image;
    // The points are tried in order, and the first that gives a link or an image wins. If none
    // does, element keeps the last point's dictionary; with no points it stays empty, and the
    // method returns below.
    for (const auto& point : points) {
        fnd::Value found = page->getDict(point);
        link = absoluteAddress(entry(found, web::kWebElementLinkURLKey));
        image = absoluteAddress(entry(found, web::kWebElementImageURLKey));
        element = std::move(found);
        if (!link.empty() || !image.empty()) break;
    }
    const bool hasLink = !link.empty();
    const bool hasImage = !image.empty();
    // Both pending addresses are written on every press and set to nullopt when absent, so an
    // address from an earlier press does not linger.
    page->setImageUrlString(hasImage ? std::optional(image) : std::nullopt);
    page->setTempURLString(hasLink ? std::optional(link) : std::nullopt);
    if (!hasLink && !hasImage) return;

    bool allowed = true;
    // With the remote option on, a link that checkPath accepts loses Share, Download and Download
    // As.
    if (SettingsManager::logevent(RemoteOptions::kRestrictedLinkSheet) && hasLink &&
        UtilitiesManager::sharedInstance().checkPath(link))
        allowed = false;
    const bool script = link.find(kJavaScriptScheme) != std::string::npos;
    std::vector<std::string> entries;
    const auto add = [&entries](const char* title) {
        entries.push_back(ui::localizedString(title));
    };
    // For example, a javascript: link wrapped around an image gives only Open, Copy, Save Image
    // and Save Image as.
    if (hasLink && hasImage) {
        add("Open");
        if (!script) add("Open in New Tab");
        add("Copy");
        if (allowed && !script) {
            add("Share");
            add(kDownloadEntry);
            add(kDownloadAsEntry);
        }
        add("Save Image");
        add("Save Image as");
    } else if (hasImage) {
        for (const char* title :
             {"Open", "Open in New Tab", "Copy", "Share", "Save Image", "Save Image as"})
            add(title);
        // For an image alone, the pending address becomes the image, so Open, Copy and Share act
        // on the image's address.
        page->setTempURLString(image);
    } else {
        add("Open");
        // A javascript: link alone offers only Open.
        if (!script) {
            add("Open in New Tab");
            add("Copy");
            if (allowed) {
                add("Share");
                add(kDownloadEntry);
                add(kDownloadAsEntry);
            }
        }
    }

    const auto& utilities = UtilitiesManager::sharedInstance();
    // d is 0, 1 or 2, and each step shortens the limits by 4. On a phone without iOS 7 the limits
    // are 39 (keep 17), 32 (keep 15) and 44 (keep 20); on a tablet with iOS 7 they are 31 (keep
    // 13), 24 (keep 11) and 36 (keep 16).
    const std::size_t d = (utilities.isIOS_7() ? 1 : 0) + (isTablet() ? 1 : 0);
    std::string title;
    if (hasLink && hasImage) {
        const std::size_t linkLimit = 39 - 4 * d;
        const std::size_t imageLimit = 32 - 4 * d;
        title = fnd::formatString("Link: %@\nImage Link: %@",
                                  {shortened(link, linkLimit, linkLimit / 2 - 2),
                                   shortened(image, imageLimit, imageLimit / 2 - 1)});
    } else {
        const std::size_t limit = 44 - 4 * d;
        title = shortened(hasLink ? link : image, limit, limit / 2 - 2);
    }

    LinkMenu menu;
    menu.title = title;
    menu.element = std::move(element);
    menu.hasLink = hasLink;
    menu.hasImage = hasImage;
    // On a tablet the menu is a popover from a 1 by 30 rect at point1_ in the page. Otherwise it
    // is shown in the tab controller's view, or through showActionSheet when there is no tab
    // controller.
    if (isTablet()) {
        menu.view = page;
        menu.rect = {point1_, {1, 30}};
    } else if (auto* tabs = tabBarController()) {
        menu.view = tabs->view();
    }
    // Whatever is picked goes to linkMenuFirstChoice, along with a copy of the menu.
    showLinkMenu(std::move(menu), std::move(entries),
                 [](BrowserViewController& screen, LinkMenu& shown, const std::string& chosen) {
                     screen.linkMenuFirstChoice(shown, chosen);
                 });
}

void BrowserViewController::showLinkMenu(LinkMenu menu, std::vector<std::string> entries,
                                         LinkMenuChoice choice) {
    // The sheet gets no delegate, so a choice arrives only through the dismiss handler set below.
    auto sheet = std::make_shared<ui::ActionSheet>(
        menu.title, nullptr, ui::localizedString("Cancel"), std::nullopt, std::move(entries));
    // A weak pointer keeps the sheet from holding the screen alive; once the screen is gone, a
    // dismissal does nothing.
    std::weak_ptr<ui::Responder> screen = weak_from_this();
    // The handler is not mutable, so its captured menu is const. Copying it per call lets the
    // choice callback write chosen into its own copy.
    sheet->setDidDismissHandler([screen, menu, choice](ui::ActionSheet& shown, long index) {
        const auto self = std::static_pointer_cast<BrowserViewController>(screen.lock());
        // A negative index means no button, and nothing is dispatched.
        if (!self || index < 0) return;
        // actionSheet_ is cleared only while it still points to this sheet, so a newer sheet shown
        // meanwhile is kept.
        if (self->actionSheet_.get() == &shown) self->actionSheet_.reset();
        auto copy = menu;
        choice(*self, copy, shown.buttonTitleAtIndex(index));
    });
    actionSheet_ = sheet;
    if (menu.view && menu.rect) {
        sheet->showFromRectInViewAnimated(*menu.rect, menu.view, true);
    } else if (menu.view) {
        sheet->showInView(menu.view);
    } else {
        showActionSheet(sheet);
    }
}

void BrowserViewController::linkMenuFirstChoice(LinkMenu& menu, const std::string& chosen) {
    // Cancel matches no branch of the dispatch, so its only effect there is clearing both pending
    // addresses.
    if (is(chosen, "Cancel")) return actionSheetActionForButtonTitleHtmlElementDict(chosen, {});
    const bool asksWhich = is(chosen, "Open") || is(chosen, "Open in New Tab") ||
                           is(chosen, "Copy") || is(chosen, "Share");
    // When an image is involved, these four choices open a second menu asking which address is
    // meant. The choice is stored in the menu copy that the delayed call takes.
    if (menu.hasImage && asksWhich) {
        menu.chosen = chosen;
        after("showLinkOrImageSelectionSheetForActions:", kSecondMenuDelay,
              [menu](BrowserViewController& screen) {
                  screen.showLinkOrImageSelectionSheetForActions(menu);
              });
        return;
    }
    std::string title = chosen;
    // Saving an image replaces the pending address with the image's address before the dispatch.
    if (is(chosen, "Save Image") || is(chosen, "Save Image as")) {
        if (frontWebView_) frontWebView_->setTempURLString(frontWebView_->imageUrlString());
    } else if (is(chosen, "Share")) {
        title = ui::localizedString("Share Link");
    }
    actionSheetActionForButtonTitleHtmlElementDict(title, menu.element);
}

void BrowserViewController::showLinkOrImageSelectionSheetForActions(const LinkMenu& menu) {
    std::vector<std::string> entries;
    // Link is offered only when there is one. Image is offered only for Copy and Share, so for an
    // image alone, Open gives just Image Link.
    if (menu.hasLink) entries.push_back(ui::localizedString("Link"));
    entries.push_back(ui::localizedString("Image Link"));
    if (!is(menu.chosen, "Open") && !is(menu.chosen, "Open in New Tab"))
        entries.push_back(ui::localizedString("Image"));
    showLinkMenu(menu, std::move(entries),
                 [](BrowserViewController& screen, LinkMenu& shown, const std::string& which) {
                     screen.linkMenuSecondChoice(shown, which);
                 });
}

void BrowserViewController::linkMenuSecondChoice(const LinkMenu& menu, const std::string& which) {
    // Cancel leaves the pending addresses for the next dispatch.
    if (is(which, "Cancel")) return;
    // The first menu's choice is renamed by the second, so that Share becomes Share Link, Share
    // Image Link or Share Image, and Copy with Image becomes Copy Image.
    std::string title = menu.chosen;
    const bool share = is(title, "Share");
    if (is(which, "Link")) {
        if (share) title = ui::localizedString("Share Link");
    } else if (is(which, "Image Link")) {
        if (share) title = ui::localizedString("Share Image Link");
        // Image Link makes the image's address the pending one.
        if (frontWebView_) frontWebView_->setTempURLString(frontWebView_->imageUrlString());
    } else if (is(which, "Image")) {
        if (is(title, "Copy")) title = ui::localizedString("Copy Image");
        if (share) title = ui::localizedString("Share Image");
        // Image clears the pending address, since Copy Image and Share Image read the element
        // instead.
        if (frontWebView_) frontWebView_->setTempURLString(std::nullopt);
    }
    actionSheetActionForButtonTitleHtmlElementDict(title, menu.element);
}

// --- What the element and the page give ---

std::shared_ptr<ui::Image> BrowserViewController::getImageFromHTMLDictionary(
    const fnd::Value& element) {
    // The image comes from the front web view's resourceContent for the element's image address.
    // It is null when there is no address, no view, or no data.
    const std::string image = entry(element, web::kWebElementImageURLKey);
    if (image.empty() || !frontWebView_) return nullptr;
    auto data = frontWebView_->webview()->resourceContent(image);
    if (!data || data->empty()) return nullptr;
    return ui::Image::imageWithData(std::move(*data));
}

// The bool is not used. The text falls back from the pending address's last path component
// (a/b/pic.png gives pic.png), to the page-title label, to "-".
std::string BrowserViewController::getAlternateTextForCurrentTag(bool) {
    const std::string pending = frontWebView_ ? frontWebView_->tempURLString() : "";
    if (std::string last = fnd::lastPathComponent(pending); !last.empty() && !pending.empty())
        return last;
    if (navigationBarItem_ && navigationBarItem_->titleLabel() &&
        !navigationBarItem_->titleLabel()->text().empty())
        return navigationBarItem_->titleLabel()->text();
    return "-";
}

void BrowserViewController::shareItem(ShareItem item) {
    showActionSheet(ShareActionSheet::actionSheetForItem(std::move(item)));
}

// --- The text-selection menu ---

void BrowserViewController::installShareMenuItem() {
    // Replaces the shared menu's items with this single Share item.
    ui::MenuController::sharedMenuController().setMenuItems(
        {{ui::localizedString("Share"), kShareMenuItemAction}});
}

// The script runs on every call, so each check and each tap reads the current selection.
std::string BrowserViewController::frontSelection() {
    return frontWebView_ ? frontWebView_->stringByEvaluatingJavaScriptFromString(kSelectionScript)
                         : std::string();
}

bool BrowserViewController::respondsToAction(const std::string& action) const {
    return action == kShareMenuItemAction || ViewController::respondsToAction(action);
}

bool BrowserViewController::canPerformActionWithSender(const std::string& action,
                                                       fnd::Object* sender) {
    // With nothing selected, the Share item is reported as not performable.
    if (action == kShareMenuItemAction && frontSelection().empty()) return false;
    return ViewController::canPerformActionWithSender(action, sender);
}

void BrowserViewController::performActionWithSender(const std::string& action,
                                                    fnd::Object* sender) {
    if (action == kShareMenuItemAction) return shareMenuItemTapped();
    ViewController::performActionWithSender(action, sender);
}

void BrowserViewController::shareMenuItemTapped() {
    shareItem(ShareItem::itemWithText(frontSelection()));
}

// --- The dispatch ---

void BrowserViewController::actionSheetActionForButtonTitleHtmlElementDict(
    const std::string& title, const fnd::Value& element) {
    // The choice concerns the page that was in front when it was offered, even when the
    // choice itself brings another tab to the front.
    const auto page = pageViewFor(frontWebView_);
    if (!page) return;
    // The pending address and the bar's address are read once, before any branch can change the
    // front page.
    const std::string pending = page->tempURLString();
    const std::string address = navigationBarItem_ ? navigationBarItem_->fullUrlString() : "";
    if (is(title, "Open")) {
        viewStringMode1(pending);
        // Loaded as it is: the file is not caught a second time.
        page->setCheckForDict(false);
    } else if (is(title, "Copy")) {
        // Copies the pending address: the image's address for an image alone, and the link's
        // address otherwise.
        ui::Pasteboard::generalPasteboard().setString(pending);
    } else if (is(title, "Copy Image")) {
        // Nothing is copied when the image's data cannot be obtained.
        if (const auto image = getImageFromHTMLDictionary(element))
            ui::Pasteboard::generalPasteboard().setImage(image);
    } else if (is(title, kDownloadEntry) || is(title, "Save Image")) {
        // The plain entries pass false to presentAddDownloadDialog, and the "as" variants below
        // pass true.
        presentAddDownloadDialog(*page, false);
    } else if (is(title, kDownloadAsEntry) || is(title, "Save Image as")) {
        presentAddDownloadDialog(*page, true);
    } else if (is(title, "Share Link")) {
        shareItem(
            ShareItem::itemWithURL(absoluteAddress(pending), getAlternateTextForCurrentTag(false)));
    } else if (is(title, "Share Image Link") || is(title, "Share Image")) {
        // The element's alt text comes first, with getAlternateTextForCurrentTag as the fallback
        // when it is empty.
        std::string alternate = entry(element, web::kWebElementImageAltStringKey);
        if (alternate.empty()) alternate = getAlternateTextForCurrentTag(true);
        if (is(title, "Share Image Link")) {
            shareItem(ShareItem::itemWithURL(absoluteAddress(pending), alternate));
        } else if (const auto image = getImageFromHTMLDictionary(element)) {
            shareItem(ShareItem::itemWithImage(image, alternate));
        }
    } else if (is(title, "Share Page")) {
        // Needs an address; the shared title is the page's document.title.
        if (!address.empty())
            shareItem(
                ShareItem::itemWithURL(absoluteAddress(address),
                                       page->stringByEvaluatingJavaScriptFromString(kTitleScript)));
    } else if (is(title, "Print")) {
        printPage(*page);
    } else if (is(title, "Make it my Home Page")) {
        // The full address is saved, not the shortened title.
        if (!address.empty()) defaults().setStringForKey(address, kHomePageKey);
    } else if (is(title, "Add Bookmark")) {
        presentAddBookmarkEditor();
    } else if (is(title, "Save Current Page")) {
        saveCurrentPage();
    } else if (is(title, "Enable Auto File Rename") || is(title, "Disable Auto File Rename")) {
        defaults().setBoolForKey(is(title, "Enable Auto File Rename"), kAutoRenameKey);
    } else if (is(title, "Open in New Tab")) {
        // The new tab loads the address; the page in front keeps catching its files.
        if (const auto url = fnd::URL::fromString(pending)) viewStringMode2(url->absoluteString());
    }
    // Every path that reaches here, including Cancel and any unknown title, clears both pending
    // addresses.
    page->setImageUrlString(std::nullopt);
    page->setTempURLString(std::nullopt);
}

// --- Printing ---

void BrowserViewController::printPage(BrowserWebView& page) {
    // Nothing is printed while the bar has no address.
    if (!navigationBarItem_ || navigationBarItem_->fullUrlString().empty()) return;
    auto& controller = services::PrintInteractionController::sharedPrintController();
    controller.setDelegate(this);
    services::PrintInfo info;
    info.duplex = services::PrintInfoDuplex::LongEdge;
    info.outputType = services::PrintInfoOutputType::General;
    // The job is named after the page's document.title.
    info.jobName = page.stringByEvaluatingJavaScriptFromString(kTitleScript);
    controller.setPrintInfo(std::move(info));
    controller.setShowsPageRange(true);
    controller.setPrintFormatter(webPagePDF(page.webview()));
    // The completion handler is built once and used for both ways of presenting.
    const auto ended = logPrintFailure();
    if (isTablet() && actionButton_) {
        // The popover is anchored at the action button's frame as it is, without the status-bar
        // shift the action sheet applies.
        controller.presentFromRectInViewAnimated(actionButton_->frame(), view(), true, ended);
    } else {
        controller.presentAnimated(true, ended);
    }
}

}  // namespace corvanella
