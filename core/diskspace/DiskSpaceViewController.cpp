/*
 * Lays out the storage screen in code, shows total, free and used space at once with a placeholder
 * chart, then on each appearance starts a detached worker that measures the application's folder.
 * The screen keeps a handle to its current worker; the worker posts its values to the main loop,
 * where they are shown only if that worker is still current and not cancelled. Disappearing or
 * destruction cancels and forgets the worker.
 */
#include "core/diskspace/DiskSpaceViewController.h"

#include "core/filestore/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

constexpr ui::Rect kChartFrame{{10, 0}, {280, 280}};
// The application's share before the count arrives: a hair-thin slice.
constexpr double kPlaceholderAppShare = 0.00001;

// Each figure sits right of the caption that says which it is.
constexpr double kCaptionWidth = 100;

// Figure labels start at x 110 and are 200 points wide, on the same row y as their caption.
std::shared_ptr<ui::Label> figureLabel(double y) {
    return std::make_shared<ui::Label>(
        ui::Rect{{10 + kCaptionWidth, y}, {300 - kCaptionWidth, 21}});
}

std::shared_ptr<ui::Label> captionLabel(const char* caption, double y) {
    auto label = std::make_shared<ui::Label>(ui::Rect{{10, y}, {kCaptionWidth, 21}});
    label->setText(ui::localizedString(caption));
    return label;
}

}  // namespace

DiskSpaceViewController::DiskSpaceViewController() : ViewController("DiskSpaceViewController") {
    setHidesBottomBarWhenPushed(true);
}

DiskSpaceViewController::~DiskSpaceViewController() {
    cancelCounting();
}

void DiskSpaceViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle(ui::localizedString("Disk Space"));
    containerScrollView_ = std::make_shared<ui::ScrollView>(view()->bounds());
    chartContainerView_ = std::make_shared<ui::View>(ui::Rect{{0, 130}, {300, 280}});
    activityIndicatorView_ =
        std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    totalDiskSizeLabel_ = figureLabel(10);
    freeDiskSizeLabel_ = figureLabel(40);
    usedDiskSizeLabel_ = figureLabel(70);
    CorvanellaDiskSizeLabel_ = figureLabel(100);
    for (const auto& subview : std::initializer_list<std::shared_ptr<ui::View>>{
             captionLabel("Total", 10), totalDiskSizeLabel_, captionLabel("Free", 40),
             freeDiskSizeLabel_, captionLabel("Used", 70), usedDiskSizeLabel_,
             captionLabel("App", 100), CorvanellaDiskSizeLabel_, chartContainerView_,
             activityIndicatorView_})
        containerScrollView_->addSubview(subview);
    view()->addSubview(containerScrollView_);

    colorsArray_ = {ui::Color{169 / 255.0, 169 / 255.0, 169 / 255.0, 1},
                    ui::Color{245 / 255.0, 245 / 255.0, 245 / 255.0, 1},
                    ui::Color{0, 191 / 255.0, 1, 1}};
    const std::int64_t total = FileManager::getTotalDiskSpaceInBytes();
    const std::int64_t free = FileManager::getTotalFreeDiskSpaceInBytes();
    showFigures(total, free);
    // Before the count, free over total gives the Free slice, e.g. 40 GB free of 128 GB is 0.3125,
    // and Others gets 1 - (0.00001 + 0.3125) = 0.68749.
    drawChart(kPlaceholderAppShare, double(free) / double(total));
    // The count starts as the screen appears, which always follows.
}

void DiskSpaceViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Cancelling first means a count left from an earlier appearance can never overwrite this one.
    cancelCounting();
    CorvanellaDiskSizeLabel_->setText(ui::localizedString("Calculating..."));
    startCounting();
}

void DiskSpaceViewController::viewDidDisappear(bool animated) {
    cancelCounting();
    activityIndicatorView_->stopAnimating();
    ViewController::viewDidDisappear(animated);
}

ui::InterfaceOrientationMask DiskSpaceViewController::supportedInterfaceOrientations() const {
    return ui::kInterfaceOrientationMaskAll;
}

void DiskSpaceViewController::showFigures(std::int64_t total, std::int64_t free) {
    totalDiskSizeLabel_->setText(FileManager::convertBytesToString(total));
    freeDiskSizeLabel_->setText(FileManager::convertBytesToString(free));
    usedDiskSizeLabel_->setText(FileManager::convertBytesToString(total - free));
}

// The first chart shows `appShare` as the placeholder; "Others" is what is left of the whole.
void DiskSpaceViewController::drawChart(double appShare, double freeShare) {
    // pieChart_ is weak, so the container's subviews are what keep the chart alive; removing the
    // old one first leaves one chart on view.
    if (auto old = pieChart_.lock()) old->removeFromSuperview();
    auto chart = std::make_shared<PieChartView>(kChartFrame);
    chart->setColors(colorsArray_);
    // Slices are added Others, Free, App; with app 0.05 and free 0.30 they are 0.65, 0.30 and
    // 0.05.
    chart->addSliceWithValueName(1 - (appShare + freeShare), "Others");
    chart->addSliceWithValueName(freeShare, "Free");
    chart->addSliceWithValueName(appShare, "App");
    chartContainerView_->addSubview(chart);
    pieChart_ = chart;
}

void DiskSpaceViewController::setValues(const Values& values) {
    showFigures(values.totalSpace, values.freeSpace);
    CorvanellaDiskSizeLabel_->setText(FileManager::convertBytesToString(values.appSize));
    drawChart(values.appShare, values.freeShare);
    // Stops the spinner that the worker's first post started.
    activityIndicatorView_->stopAnimating();
}

void DiskSpaceViewController::startCounting() {
    std::weak_ptr<DiskSpaceViewController> weak =
        std::static_pointer_cast<DiskSpaceViewController>(shared_from_this());
    // The worker gets only a weak pointer, so a running count does not keep the screen alive; the
    // returned handle is what identifies the current count.
    pieCreationThread_ = fnd::Thread::detach([weak] { createPieChart(weak); }, "createPieChart");
}

// Cancel only raises the worker's flag; resetting the handle also makes the worker's later posts
// fail the identity check.
void DiskSpaceViewController::cancelCounting() {
    if (pieCreationThread_) pieCreationThread_->cancel();
    pieCreationThread_.reset();
}

void DiskSpaceViewController::createPieChart(std::weak_ptr<DiskSpaceViewController> screen) {
    fnd::Thread& self = fnd::Thread::current();
    // The worker's own address is its identity; the posted steps compare it with
    // pieCreationThread_ on the main thread.
    const fnd::Thread* const me = &self;
    auto& loop = fnd::RunLoop::main();
    // Posted without waiting, so the spinner starts on the main thread while counting goes on
    // here, and only if this worker is still current.
    loop.post([screen, me] {
        auto alive = screen.lock();
        if (alive && alive->pieCreationThread_.get() == me)
            alive->activityIndicatorView_->startAnimating();
    });
    Values values;
    values.totalSpace = FileManager::getTotalDiskSpaceInBytes();
    values.freeSpace = FileManager::getTotalFreeDiskSpaceInBytes();
    values.appSize = FileManager::folderSize(FileManager::getRootFolderPath());
    values.appShare = float(double(values.appSize) / double(values.totalSpace));
    values.freeShare = float(double(values.freeSpace) / double(values.totalSpace));
    // A count cancelled while measuring returns without handing anything over.
    if (self.isCancelled()) return;
    // The screen may have let this worker go while the values travelled.
    loop.postAndWait([&] {
        auto alive = screen.lock();
        // The checks are repeated on the main thread because cancellation can land between the
        // check above and this step.
        if (alive && alive->pieCreationThread_.get() == &self && !self.isCancelled())
            alive->setValues(values);
    });
}

}  // namespace corvanella
