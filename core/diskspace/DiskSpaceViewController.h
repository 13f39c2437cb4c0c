#pragma once
// How the device's storage is used (interface file "DiskSpaceViewController"): total, free and
// used space, the space the application takes (its whole home folder), and a pie chart of the
// shares "Others", "Free" and "App". The application's share takes long to count, so a
// cancellable worker counts it each time the screen comes into view; the other figures show at
// once. A count whose screen went away, or that a newer count replaced, is never shown.
//
//   idle → appearing (application label "Calculating...", spinner, worker counting)
//        → values shown, or the screen disappears first and the count is dropped
//
// Main thread only; the worker reads the file system and hands its values over, waiting.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/diskspace/PieChartView.h"
#include "platform/foundation/Thread.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/ViewController.h"

namespace corvanella {

class DiskSpaceViewController : public platform::ui::ViewController {
  public:
    // The values one count hands over.
    struct Values {
        std::int64_t totalSpace = 0;
        std::int64_t freeSpace = 0;
        std::int64_t appSize = 0;
        float appShare = 0;
        float freeShare = 0;
    };

    DiskSpaceViewController();
    ~DiskSpaceViewController() override;

    // Outlets.
    const std::shared_ptr<platform::ui::ScrollView>& containerScrollView() const {
        return containerScrollView_;
    }
    const std::shared_ptr<platform::ui::View>& chartContainerView() const {
        return chartContainerView_;
    }
    const std::shared_ptr<platform::ui::ActivityIndicatorView>& activityIndicatorView() const {
        return activityIndicatorView_;
    }
    const std::shared_ptr<platform::ui::Label>& totalDiskSizeLabel() const {
        return totalDiskSizeLabel_;
    }
    const std::shared_ptr<platform::ui::Label>& freeDiskSizeLabel() const {
        return freeDiskSizeLabel_;
    }
    const std::shared_ptr<platform::ui::Label>& usedDiskSizeLabel() const {
        return usedDiskSizeLabel_;
    }
    const std::shared_ptr<platform::ui::Label>& CorvanellaDiskSizeLabel() const {
        return CorvanellaDiskSizeLabel_;
    }
    // The chart on view; replaced at every redraw.
    std::shared_ptr<PieChartView> pieChart() const { return pieChart_.lock(); }
    // The counting worker, or none.
    const std::shared_ptr<platform::fnd::Thread>& pieCreationThread() const {
        return pieCreationThread_;
    }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    platform::ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;

    // Main thread: shows a count.
    void setValues(const Values& values);

  private:
    void startCounting();
    void cancelCounting();
    // Worker.
    static void createPieChart(std::weak_ptr<DiskSpaceViewController> screen);
    void showFigures(std::int64_t total, std::int64_t free);
    void drawChart(double appShare, double freeShare);

    std::shared_ptr<platform::ui::ScrollView> containerScrollView_;
    std::shared_ptr<platform::ui::View> chartContainerView_;
    std::shared_ptr<platform::ui::ActivityIndicatorView> activityIndicatorView_;
    std::shared_ptr<platform::ui::Label> totalDiskSizeLabel_;
    std::shared_ptr<platform::ui::Label> freeDiskSizeLabel_;
    std::shared_ptr<platform::ui::Label> usedDiskSizeLabel_;
    std::shared_ptr<platform::ui::Label> CorvanellaDiskSizeLabel_;
    std::weak_ptr<PieChartView> pieChart_;
    std::vector<platform::ui::Color> colorsArray_;
    std::shared_ptr<platform::fnd::Thread> pieCreationThread_;
};

}  // namespace corvanella
