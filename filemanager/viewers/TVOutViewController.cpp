/*
 * Shows a file in a full-size web view, driven by its navigation controller's will-show callback.
 * When this screen is about to show, the file loads. When any other screen is about to show, an
 * empty page replaces it. Once the screen is no longer in the stack, it gives up being the
 * delegate, as it also does on destruction.
 */
#include "filemanager/viewers/TVOutViewController.h"

#include <algorithm>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/URL.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

constexpr const char* kEmptyDocument = "<HTML> </HTML>";

// Compares raw pointers, so it tells whether this exact controller is still pushed.
bool isInStack(const ui::NavigationController& navigation, const ui::ViewController* controller) {
    const auto& stack = navigation.viewControllers();
    return std::any_of(stack.begin(), stack.end(),
                       [&](const auto& shown) { return shown.get() == controller; });
}

}  // namespace

TVOutViewController::TVOutViewController() : ViewController("TVOutViewController") {}

TVOutViewController::~TVOutViewController() {
    if (tvOutWebView_) tvOutWebView_->stopLoading();
    // The weak pointer is held as a Responder, so it is cast back, and nothing is done if the
    // controller has already gone.
    if (const auto navigation =
            std::dynamic_pointer_cast<ui::NavigationController>(navigation_.lock()))
        stopBeingDelegate(*navigation);
}

void TVOutViewController::stopBeingDelegate(ui::NavigationController& navigation) {
    // Only clears the delegate when it still points here, so a delegate set by another screen
    // stays.
    if (navigation.delegate() == this) navigation.setDelegate(nullptr);
}

void TVOutViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    tvOutWebView_ = platform::web::WebView::make(view()->bounds());
    // Showing the file is its job.
    tvOutWebView_->setLoadsLocalFiles(true);
    tvOutWebView_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth |
                                       ui::kViewAutoresizingFlexibleHeight);
    view()->addSubview(tvOutWebView_);
}

void TVOutViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (fileItem_) setTitle(fileItem_->name());
}

ui::InterfaceOrientationMask TVOutViewController::supportedInterfaceOrientations() const {
    return ui::kInterfaceOrientationMaskAll;
}

std::string TVOutViewController::fileAddress() const {
    if (!fileItem_) return {};
    if (fileItem_->remoteFileURL()) return *fileItem_->remoteFileURL();
    // A remote address is used as it is; otherwise the local path becomes a file URL. With no file
    // item the result is empty.
    return fnd::URL::fileURLWithPath(fileItem_->getRealFilePath()).absoluteString();
}

void TVOutViewController::reload() {
    // Forces the view to load so viewDidLoad has made the web view before it is used.
    view();  // the web view comes with the view
    tvOutWebView_->loadRequest(fnd::URLRequest(fileAddress()));
}

void TVOutViewController::navigationControllerWillShowViewControllerAnimated(
    ui::NavigationController& navigation, ui::ViewController& shown, bool) {
    // Kept so the destructor can find the controller again.
    navigation_ = navigation.weak_from_this();
    if (&shown == this) return reload();
    if (tvOutWebView_) {
        // Replaces the document, so nothing of the file stays on view.
        tvOutWebView_->stopLoading();
        tvOutWebView_->loadHTMLStringBaseURL(
            kEmptyDocument,
            fnd::URL::fileURLWithPath(fnd::Bundle::mainBundle().resourcePath()).absoluteString());
    }
    // The stack no longer holds this screen when it was popped.
    if (!isInStack(navigation, this)) stopBeingDelegate(navigation);
}

}  // namespace corvanella
