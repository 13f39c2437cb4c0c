/*
 * Gives view controllers a view built on first use and bar items, walks the parent chain to find
 * containers and the outermost container that presents, and drives modal presentation and
 * appearance transitions. Presenting and dismissing link the host and the presented controller
 * through presented_ and presenting_ at once, place or remove the presented view in the window,
 * and hand the leaving and coming controllers to runTransition. runTransition sends the begin
 * calls now and the end calls either at once or kTransitionDuration later.
 * beginAppearanceTransition and endAppearanceTransition keep each controller's state and pass each
 * step on to the children that follow its appearance.
 */
#include "platform/uikit/ViewController.h"

#include <algorithm>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/TabBarItem.h"
#include "platform/uikit/Window.h"

namespace platform::ui {

namespace {

using Controllers = std::vector<std::shared_ptr<ViewController>>;

// shared_from_this yields a pointer of the base type, which is cast back; the controller must
// already be held by a std::shared_ptr.
std::shared_ptr<ViewController> sharedOf(ViewController* controller) {
    return std::static_pointer_cast<ViewController>(controller->shared_from_this());
}

// The "will" calls now, the "did" calls and the completion at the end of the transition.
void runTransition(Controllers leaving, Controllers coming, bool animated,
                   std::function<void()> completion) {
    // Leaving controllers get their will-disappear before coming ones get will-appear, and finish
    // keeps that order for the did calls.
    for (const auto& c : leaving) c->beginAppearanceTransition(false, animated);
    for (const auto& c : coming) c->beginAppearanceTransition(true, animated);
    // finish holds copies of both lists, so every controller stays alive until its end call has
    // run.
    auto finish = [leaving, coming, completion = std::move(completion)] {
        for (const auto& c : leaving) c->endAppearanceTransition();
        for (const auto& c : coming) c->endAppearanceTransition();
        if (completion) completion();
    };
    if (animated)
        fnd::RunLoop::main().performBlockAfterDelay(kTransitionDuration, std::move(finish));
    else
        finish();
}

// On a phone every style covers the screen; elsewhere only the form and page sheets leave the
// presenter visible, so FullScreen and CurrentContext count as covering.
bool coversScreen(const ViewController& presented) {
    if (Device::currentDevice().userInterfaceIdiom() == UserInterfaceIdiom::Phone) return true;
    const auto style = presented.modalPresentationStyle();
    return style != ModalPresentationStyle::FormSheet && style != ModalPresentationStyle::PageSheet;
}

// Where a presented controller's view stands: the whole window, or a sheet in its middle.
Rect presentedFrame(const ViewController& presented, const Rect& windowBounds) {
    if (coversScreen(presented)) return windowBounds;
    // In window bounds of 1024×768 at the origin, a form sheet is 540×620 at (242, 74), and a page
    // sheet is 768×768 at (128, 0).
    const Size sheet = presented.modalPresentationStyle() == ModalPresentationStyle::FormSheet
                           ? Size{540, 620}
                           : Size{768, windowBounds.height()};
    return {{windowBounds.midX() - sheet.width / 2, windowBounds.midY() - sheet.height / 2}, sheet};
}

// How a presented controller's view follows the window when the interface turns: the whole
// window stays filled, a sheet stays in its middle (a page sheet as high as the window).
AutoresizingMask presentedResizing(const ViewController& presented) {
    if (coversScreen(presented))
        return kViewAutoresizingFlexibleWidth | kViewAutoresizingFlexibleHeight;
    // Flexible side margins share any change in width equally, which keeps the sheet centred; a
    // form sheet also keeps its height and centres vertically, while a page sheet stretches with
    // the window's height.
    const AutoresizingMask centred =
        kViewAutoresizingFlexibleLeftMargin | kViewAutoresizingFlexibleRightMargin;
    return presented.modalPresentationStyle() == ModalPresentationStyle::FormSheet
               ? centred | kViewAutoresizingFlexibleTopMargin |
                     kViewAutoresizingFlexibleBottomMargin
               : centred | kViewAutoresizingFlexibleHeight;
}

}  // namespace

ViewController::ViewController(std::string nibName) : nibName_(std::move(nibName)) {
    // The destructor removes this observer again, and the captured this is reached only through
    // that registration.
    fnd::NotificationCenter::defaultCenter().addObserver(
        this, kApplicationDidReceiveMemoryWarningNotification,
        [this](const fnd::Notification&) { didReceiveMemoryWarning(); });
}

ViewController::~ViewController() {
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    // The back pointer is cleared only if it still names this controller, because the view may
    // have been handed to another controller.
    if (view_ && view_->viewController() == this) view_->setViewController(nullptr);
    // The presented controller can outlive this one, so its presenting_ pointer must not dangle.
    if (presented_) presented_->presenting_ = nullptr;
}

std::shared_ptr<View> ViewController::view() {
    if (!view_) {
        // loadView may set view_ through the nib; if it sets none, a plain view the size of the
        // screen is made. Because view_ is set by the time viewDidLoad runs, later calls skip this
        // block, so viewDidLoad runs once per loaded view.
        loadView();
        if (!view_) setView(std::make_shared<View>(Screen::mainScreen().bounds()));
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
    // Detaches the old view only if it still points back here.
    if (view_ && view_->viewController() == this) view_->setViewController(nullptr);
    view_ = std::move(view);
    if (view_) view_->setViewController(this);
}

void ViewController::loadView() {
    // With an empty name nothing is loaded, and view() falls back to the plain view.
    if (!nibName_.empty()) Nib::load(nibName_, this);
}

void ViewController::setTitle(std::string title) {
    title_ = std::move(title);
    // Both getters create their item if it is absent, so setting a title builds both items.
    navigationItem()->setTitle(title_);
    tabBarItem()->setTitle(title_);
}

const std::shared_ptr<NavigationItem>& ViewController::navigationItem() {
    if (!navigationItem_) {
        navigationItem_ = std::make_shared<NavigationItem>();
        // A navigation item made after setTitle still gets the current title.
        navigationItem_->setTitle(title_);
    }
    return navigationItem_;
}

void ViewController::setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
    toolbarItems_ = std::move(items);
    // Only the controller on top of its navigation stack puts its items on the toolbar; any other
    // controller just stores them.
    if (auto* navigation = navigationController();
        navigation && navigation->topViewController().get() == this)
        navigation->toolbar()->setItems(toolbarItems_);
}

const std::shared_ptr<TabBarItem>& ViewController::tabBarItem() {
    if (!tabBarItem_) tabBarItem_ = std::make_shared<TabBarItem>(title_, "", 0);
    return tabBarItem_;
}

// The animated flag has no effect. Without an edit button only the flag changes, and
// editButtonItem later reads editing_ to pick its title and style.
void ViewController::setEditingAnimated(bool editing, bool) {
    editing_ = editing;
    if (!editButtonItem_) return;
    editButtonItem_->setTitle(editing ? "Done" : "Edit");
    editButtonItem_->setStyle(editing ? BarButtonItemStyle::Done : BarButtonItemStyle::Bordered);
}

const std::shared_ptr<BarButtonItem>& ViewController::editButtonItem() {
    if (!editButtonItem_) {
        editButtonItem_ = BarButtonItem::withTitle(
            editing_ ? "Done" : "Edit",
            editing_ ? BarButtonItemStyle::Done : BarButtonItemStyle::Bordered,
            [weak = weak_from_this()](BarButtonItem&) {
                if (const auto self = std::static_pointer_cast<ViewController>(weak.lock()))
                    self->setEditingAnimated(!self->editing_, true);
            });
    }
    return editButtonItem_;
}

NavigationController* ViewController::navigationController() const {
    // Finds the nearest enclosing navigation controller, skipping other containers, or returns
    // null when there is none.
    for (auto* c = parent_; c; c = c->parent_)
        if (auto* navigation = dynamic_cast<NavigationController*>(c)) return navigation;
    return nullptr;
}

TabBarController* ViewController::tabBarController() const {
    for (auto* c = parent_; c; c = c->parent_)
        if (auto* tabs = dynamic_cast<TabBarController*>(c)) return tabs;
    return nullptr;
}

ViewController* ViewController::presentationHost() {
    // Climbs to the root of the parent chain, so a controller without a parent is its own host.
    ViewController* host = this;
    while (host->parent_) host = host->parent_;
    return host;
}

const ViewController* ViewController::presentationHost() const {
    // The non-const walk changes nothing, so the const overload reuses it.
    return const_cast<ViewController*>(this)->presentationHost();
}

void ViewController::presentViewControllerAnimatedCompletion(
    std::shared_ptr<ViewController> controller, bool animated, std::function<void()> completion) {
    auto* host = presentationHost();
    // The request is refused if there is no controller, if it would present the host itself, if
    // the host already presents one, or if the controller is already presented or sits in a
    // container. In every refused case the completion is not called.
    if (!controller || controller.get() == host || host->presented_ || controller->presenting_ ||
        controller->parent_)
        return;
    // Links are set before any transition, so presentedViewController answers at once.
    host->presented_ = controller;
    controller->presenting_ = host;
    // A host still coming back (the screen it presented is animating away) is on screen too.
    const bool onScreen = host->appearanceState_ == AppearanceState::Appeared ||
                          host->appearanceState_ == AppearanceState::Appearing;
    // The view is loaded and placed only when the host's view is in a window; otherwise only the
    // links are made.
    if (auto* window = host->view_ ? host->view_->window() : nullptr) {
        const auto view = controller->view();
        view->setFrame(presentedFrame(*controller, window->bounds()));
        view->setAutoresizingMask(presentedResizing(*controller));
        window->addSubview(view);
    }
    // An off-screen host gets no appearance calls, and the completion runs before this returns.
    if (!onScreen) {
        if (completion) completion();
        return;
    }
    Controllers leaving;
    const bool fullScreen = coversScreen(*controller);
    // Only a covering style makes the host disappear; a tablet sheet leaves the host Appeared.
    if (fullScreen) leaving.push_back(sharedOf(host));
    runTransition(std::move(leaving), {controller}, animated, std::move(completion));
    // Asks the application to re-check the allowed orientations now that a covering controller is
    // on top.
    if (fullScreen) Application::sharedApplication().attemptRotationToAllowedOrientation();
}

void ViewController::dismissViewControllerAnimatedCompletion(bool animated,
                                                             std::function<void()> completion) {
    auto* host = presentationHost();
    // If the host presents something, that is dismissed; otherwise the host itself is dismissed
    // from its presenter. With neither, nothing happens and the completion is not called.
    ViewController* presenter = host->presented_ ? host : host->presenting_;
    if (!presenter) return;
    // The dismissed controller and everything presented above it, top first.
    Controllers chain;
    // If the presenter presents A and A presents B, the chain is [B, A], so B's calls come before
    // A's.
    for (auto c = presenter->presented_; c; c = c->presented_) chain.insert(chain.begin(), c);
    // All links are cut at once, so the new state holds before the transition ends.
    for (const auto& c : chain) {
        c->presenting_ = nullptr;
        c->presented_.reset();
    }
    presenter->presented_.reset();
    Controllers leaving;
    // Only Appeared controllers get disappear calls; one still appearing, or never shown, gets
    // none.
    for (const auto& c : chain)
        if (c->appearanceState_ == AppearanceState::Appeared) leaving.push_back(c);
    Controllers coming;
    const bool presenterInWindow = presenter->view_ && presenter->view_->window();
    // The presenter comes back only if something visible leaves, its view is in a window and it
    // had disappeared; a presenter beneath a tablet sheet stayed Appeared and gets no calls.
    if (!leaving.empty() && presenterInWindow &&
        presenter->appearanceState_ == AppearanceState::Disappeared)
        coming.push_back(sharedOf(presenter));
    const bool fullScreen =
        std::any_of(chain.begin(), chain.end(), [](const auto& c) { return coversScreen(*c); });
    runTransition(std::move(leaving), std::move(coming), animated,
                  [chain, completion = std::move(completion)] {
                      for (const auto& c : chain)
                          if (c->view_) c->view_->removeFromSuperview();
                      if (completion) completion();
                  });
    if (fullScreen) Application::sharedApplication().attemptRotationToAllowedOrientation();
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const {
    // Asking through the host makes a child inside a container report its container's
    // presentation.
    return presentationHost()->presented_;
}

ViewController* ViewController::presentingViewController() const {
    return presentationHost()->presenting_;
}

InterfaceOrientationMask ViewController::supportedInterfaceOrientations() const {
    return Device::currentDevice().userInterfaceIdiom() == UserInterfaceIdiom::Tablet
               ? kInterfaceOrientationMaskAll
               : kInterfaceOrientationMaskAllButUpsideDown;
}

InterfaceOrientation ViewController::interfaceOrientation() const {
    return Application::sharedApplication().statusBarOrientation();
}

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    const auto wanted = isAppearing ? AppearanceState::Appearing : AppearanceState::Disappearing;
    const auto settled = isAppearing ? AppearanceState::Appeared : AppearanceState::Disappeared;
    // A repeated request, or one for the state already reached, returns at once; a Disappearing
    // controller may still start to appear, and an Appearing one may start to disappear.
    if (appearanceState_ == wanted || appearanceState_ == settled) return;
    // Loads the view so that viewWillAppear can use it.
    if (isAppearing) view();
    appearanceState_ = wanted;
    // Saved because endAppearanceTransition takes no animated flag but passes it to the did calls.
    appearanceAnimated_ = animated;
    appearanceTransitionWillBegin(isAppearing, animated);
    if (isAppearing)
        viewWillAppear(animated);
    else
        viewWillDisappear(animated);
    for (const auto& child : childViewControllersForAppearance())
        child->beginAppearanceTransition(isAppearing, animated);
}

void ViewController::endAppearanceTransition() {
    // From a settled state nothing happens, not even in the children, so an extra end call does
    // nothing.
    const bool appeared = appearanceState_ == AppearanceState::Appearing;
    if (appeared) {
        appearanceState_ = AppearanceState::Appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearanceState_ == AppearanceState::Disappearing) {
        appearanceState_ = AppearanceState::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        return;
    }
    // Children finish before appearanceTransitionDidEnd, as the header's hook requires.
    for (const auto& child : childViewControllersForAppearance()) child->endAppearanceTransition();
    appearanceTransitionDidEnd(appeared, appearanceAnimated_);
}

void ViewController::transitionChildren(const std::shared_ptr<ViewController>& leaving,
                                        const std::shared_ptr<ViewController>& coming,
                                        bool animated, std::function<void()> completion) {
    switch (appearanceState_) {
        case AppearanceState::Appeared: {
            Controllers out, in;
            if (leaving) out.push_back(leaving);
            if (coming) in.push_back(coming);
            // The completion goes to runTransition, and returning here keeps it from running a
            // second time below.
            return runTransition(std::move(out), std::move(in), animated, std::move(completion));
        }
        case AppearanceState::Appearing:
            // This container's own end of transition will finish the coming child.
            if (leaving) {
                // The leaving child is taken through a whole disappearance at once rather than
                // being left half way.
                leaving->beginAppearanceTransition(false, animated);
                leaving->endAppearanceTransition();
            }
            if (coming) coming->beginAppearanceTransition(true, animated);
            break;
        // A container that has disappeared or is disappearing sends no calls, and its completion
        // runs at once.
        default:
            break;
    }
    if (completion) completion();
}

void ViewController::forEachVisibleController(const std::function<void(ViewController&)>& visit) {
    // Visits in pre-order: this controller, then the children it shows, then whatever chain it
    // presents.
    visit(*this);
    for (const auto& child : childViewControllersForAppearance())
        child->forEachVisibleController(visit);
    if (presented_) presented_->forEachVisibleController(visit);
}

Window* ViewController::responderWindow() const {
    return view_ ? view_->window() : nullptr;
}

Responder* ViewController::nextResponder() const {
    // A controller whose view is not loaded has no next responder.
    return view_ ? view_->superview().get() : nullptr;
}

}  // namespace platform::ui
