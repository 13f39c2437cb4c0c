// The phone's scroll-away address bar: pinned at the top of the page view while a page loads,
// inside the web view's scroll content just above the document after the load, so that it
// scrolls out of sight with the page.

#include "browser/BrowserNavigationItem.h"
#include "browser/BrowserWebView.h"
#include "platform/foundation/RunLoop.h"

namespace corvanella {

namespace ui = platform::ui;
using platform::fnd::RunLoop;

// Zero when there is no bar, which makes every offset and inset computed from it zero as well.
double BrowserWebView::barHeight() const {
    return navigationBarItem_ ? navigationBarItem_->frame().height() : 0;
}

void BrowserWebView::setIndicatorTopInset(double top) {
    if (webScroller_) webScroller_->setScrollIndicatorInsets({top, 0, 0, 0});
}

// Pins the bar at the top of the page view, outside the scroll content.
// navBarIsAddedToWebViewFlag_ records where the bar lives, and vlcrWebViewDidScroll chooses its
// path from it.
void BrowserWebView::removeNavigationBarFromWebView() {
    if (!barStepsApply() || !navigationBarItem_) return;
    setIndicatorTopInset(0);
    navigationBarItem_->removeFromSuperview();
    navigationBarItem_->setFrame({{0, 0}, navigationBarItem_->frame().size});
    addSubview(navigationBarItem_);
    navBarIsAddedToWebViewFlag_ = false;
}

// Places the bar inside the scroll content at y = -h, at the current horizontal offset, so it sits
// just above the document. The delayed scrollWebViewToTop then scrolls to y = -h to show it: with
// h = 44, the bar is at -44 and the offset becomes -44.
void BrowserWebView::addNavigationBarToWebView() {
    if (!barStepsApply() || !navigationBarItem_) return;
    const double h = barHeight();
    setIndicatorTopInset(h);
    navigationBarItem_->setFrame(
        {{webScroller_->contentOffset().x, -h}, {navigationBarItem_->frame().width(), h}});
    webScroller_->addSubview(navigationBarItem_);
    navBarIsAddedToWebViewFlag_ = true;
    after("scrollWebViewToTop", 0.01, &BrowserWebView::scrollWebViewToTop);
}

void BrowserWebView::scrollWebViewToTop() {
    if (!webScroller_) return;
    webScroller_->setContentOffset({webScroller_->contentOffset().x, -barHeight()});
}

// Acts only on a document taller than the page view. It scrolls to (0, 0), which puts a bar
// sitting at -h out of sight.
void BrowserWebView::scrollWebViewToTop2() {
    if (!webScroller_ || !webBrowserView_) return;
    if (webBrowserView_->frame().height() > bounds().height())
        webScroller_->setContentOffset({0, 0});
}

// Pins the bar now and, 0.5 s later, slides it up and finishes the load. The weak pointer makes
// the delayed step do nothing once the page is gone or has lost its bar.
void BrowserWebView::doScrollWasNotAtTopAnimation() {
    if (!isWebscrollerAvailable_) return;
    removeNavigationBarFromWebView();
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    RunLoop::main().performAfterDelay(this, "doScrollWasNotAtTopAnimation_part2", 0.5, [weak] {
        auto self = std::static_pointer_cast<BrowserWebView>(weak.lock());
        if (!self || !self->navigationBarItem_) return;
        self->slideBarUpThenFinishLoad();
    });
}

// A hidden page skips the animation and just finishes after 0.25 s. On a phone, about:blank
// finishes at once. Otherwise the bar is pinned and then slid out of view.
void BrowserWebView::doWebPageLoadCompletedAnimation() {
    if (viewHasBeenReleased_) return;
    if (!visible_) {
        after("webPageWasLoadedAnimationDidFinish", 0.25,
              &BrowserWebView::webPageWasLoadedAnimationDidFinish);
        return;
    }
    if (isPhone() && getCurrentDocumentURLString() == "about:blank")
        return webPageWasLoadedAnimationDidFinish();
    if (!navigationBarItem_) return webPageWasLoadedAnimationDidFinish();
    navigationBarItem_->removeFromSuperview();
    addSubview(navigationBarItem_);
    navBarIsAddedToWebViewFlag_ = false;
    slideBarUpThenFinishLoad();
}

// Requires navigationBarItem_ to be set. It moves the bar to y = -height over 0.25 s, and the
// completion reaches the page only through a weak pointer.
void BrowserWebView::slideBarUpThenFinishLoad() {
    auto bar = navigationBarItem_;
    const auto size = bar->frame().size;
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    View::animateWithDuration(
        0.25,
        [&] {
            bar->setFrame({{0, -size.height}, size});
        },
        [weak](bool) {
            if (auto page = std::static_pointer_cast<BrowserWebView>(weak.lock()))
                page->webPageWasLoadedAnimationDidFinish();
        });
}

void BrowserWebView::loadStartBarStep() {
    if (!barStepsApply() || !navigationBarItem_) return;
    // Only a page that is not pulled down (offset y >= 0) has its bar pinned, at x = 0. In every
    // case scrollWebViewToTop2 runs 0.5 s later.
    if (!webScroller_ || webScroller_->contentOffset().y >= 0) {
        auto frame = navigationBarItem_->frame();
        navigationBarItem_->setFrame({{0, frame.origin.y}, frame.size});
        View::animateWithDuration(0.15, [this] { removeNavigationBarFromWebView(); });
    }
    after("scrollWebViewToTop2", 0.5, &BrowserWebView::scrollWebViewToTop2);
}

void BrowserWebView::loadEndBarStep() {
    // With a document taller than the view: offset -80 scrolls to the top and animates 0.25 s
    // later, while offset 0 animates at once. Offset -30, or a short document, finishes without
    // animation.
    const double y = webScroller_ ? webScroller_->contentOffset().y : 0;
    const bool tall = webBrowserView_ && webBrowserView_->frame().height() > bounds().height();
    if (y <= -60 && tall) {
        scrollWebViewToTop2();
        after("doWebPageLoadCompletedAnimation", 0.25,
              &BrowserWebView::doWebPageLoadCompletedAnimation);
    } else if (y >= 0 && tall) {
        doWebPageLoadCompletedAnimation();
    } else {
        webPageWasLoadedAnimationDidFinish();
    }
}

// Requires webScroller_ to be set.
void BrowserWebView::backIntoContentBarStep() {
    if (!navigationBarItem_) return;
    const double h = barHeight();
    // For about:blank, the pending scrollWebViewToTop2 is cancelled so it cannot undo the scroll
    // to -h. An empty body gets a content height of bounds - h: 480 - 44 = 436.
    if (getCurrentDocumentURLString() == "about:blank") {
        RunLoop::main().cancelPreviousPerformRequests(this, "scrollWebViewToTop2");
        addNavigationBarToWebView();
        scrollWebViewToTop();
        if (stringByEvaluatingJavaScriptFromString("document.body.innerHTML").empty())
            webScroller_->setContentSize({bounds().width(), bounds().height() - h});
        return;
    }
    setIndicatorTopInset(h);
    navigationBarItem_->setFrame(
        {{webScroller_->contentOffset().x, -h}, {navigationBarItem_->frame().width(), h}});
    webScroller_->addSubview(navigationBarItem_);
    navBarIsAddedToWebViewFlag_ = true;
}

// Without a scroller, the bar is simply pinned at the top. With one: while loading it is pinned;
// at or above the top it goes into the content; when scrolled down it is pinned and then slid
// away.
void BrowserWebView::tabSwitchBarStep() {
    if (!navigationBarItem_) return;
    if (!isWebscrollerAvailable_) {
        navigationBarItem_->setFrame({{0, 0}, navigationBarItem_->frame().size});
        addSubview(navigationBarItem_);
        return;
    }
    if (loading_) {
        removeNavigationBarFromWebView();
    } else if (!webScroller_ || webScroller_->contentOffset().y <= 0) {
        addNavigationBarToWebView();
    } else {
        doScrollWasNotAtTopAnimation();
    }
}

void BrowserWebView::vlcrWebViewDidScroll(VLCRWebView&) {
    if (!visible_ || !isWebscrollerAvailable_ || !canScroll_ || !navigationBarItem_) return;
    const auto offset = webScroller_->contentOffset();
    const double h = barHeight();
    auto frame = navigationBarItem_->frame();
    // Inside the content, the bar follows horizontal scrolling, clamped between the document's x
    // and its width - 320. With x = 0 and a width of 980, offset 700 gives x = 660.
    if (navBarIsAddedToWebViewFlag_) {
        const double b = webBrowserView_->frame().origin.x;
        const double d = webBrowserView_->frame().width();
        const double x = offset.x <= b ? b : offset.x >= d - 320 ? d - 320 : offset.x;
        navigationBarItem_->setFrame({{x, -h}, frame.size});
    } else {
        if (!loading_) addNavigationBarToWebView();
        navigationBarItem_->setFrame({{0, 0}, navigationBarItem_->frame().size});
    }
    // A pull past 60 while loading moves the bar into the content, and the indicators then start
    // at the pull's depth, -offset.y. Otherwise a loading page's bar returns to the top of the
    // page view, and the inset is the bar's height.
    if (offset.y < -60) {
        if (!navBarIsAddedToWebViewFlag_ && loading_) {
            navigationBarItem_->setFrame({{0, -h}, navigationBarItem_->frame().size});
            webScroller_->addSubview(navigationBarItem_);
            navBarIsAddedToWebViewFlag_ = true;
        }
        setIndicatorTopInset(-offset.y);
    } else {
        if (navBarIsAddedToWebViewFlag_ && loading_) {
            navigationBarItem_->setFrame({{0, 0}, navigationBarItem_->frame().size});
            addSubview(navigationBarItem_);
            navBarIsAddedToWebViewFlag_ = false;
        }
        setIndicatorTopInset(h);
    }
}

}  // namespace corvanella
