#pragma once
// The photo browser of the Files screen: the platform's browser with a timed slideshow (Play and
// Pause in its toolbar, steps on the main run loop's clock) and a "Delete" entry in its share
// sheet, which asks the delegate to delete the photo shown and then curls the picture away.
// The slideshow stops on the last photo, and when the grid or the share sheet opens. Main
// thread only.

#include <memory>

#include "platform/uikit/PhotoBrowser.h"

namespace platform::fnd {
class Timer;
}

namespace corvanella {

class FilesPhotoBrowser;

// The browser's delegate may also answer whether the photo at an index may go: yes when it
// deleted it, no when it is still there.
class FilesPhotoBrowserDelegate : public platform::ui::PhotoBrowserDelegate {
  public:
    virtual bool photoBrowserDeletePhotoAtIndex(FilesPhotoBrowser&, std::size_t) = 0;
};

// The share sheet's own activity.
struct PhotosDeleteActivity {
    static constexpr const char* kActivityType = "app.corvanella.activity.PhotoDelete";
    static constexpr const char* kActivityTitle = "Delete";
    static constexpr const char* kActivityImage = "PhotosDeleteActivityIcon.png";
};

class FilesPhotoBrowser : public platform::ui::PhotoBrowser {
  public:
    static constexpr long kPlayButtonTag = 101;
    static constexpr long kPauseButtonTag = 102;
    // Seconds the curl of a deleted photo lasts.
    static constexpr double kDeleteCurlDuration = 1.0;
    // The step of a slideshow whose interval was never set.
    static constexpr double kUnsetSlideshowInterval = 3.0;

    explicit FilesPhotoBrowser(FilesPhotoBrowserDelegate* delegate);
    ~FilesPhotoBrowser() override;

    double slideshowInterval() const { return slideshowInterval_; }
    void setSlideshowInterval(double seconds) { slideshowInterval_ = seconds; }
    bool isSlideshowRunning() const { return slideshowTimer_ != nullptr; }

    void slideShowPlayButtonPressed();
    void slideShowPauseButtonPressed();
    void slideshowTimerActionMethod();
    void replaceItemWithTagWithItem(long tag, std::shared_ptr<platform::ui::BarButtonItem> item);
    void deletePhoto();

  protected:
    void didMakeToolbarButtons() override;
    std::shared_ptr<platform::ui::BarButtonItem> middleToolbarItem() override;
    void willShowGridOrActions() override;
    std::vector<platform::ui::BrowserActivity> applicationActivities() override;
    void didCompleteActivity(const std::string& activityType) override;

  private:
    FilesPhotoBrowserDelegate* filesDelegate_;
    double slideshowInterval_ = 0;
    std::shared_ptr<platform::ui::BarButtonItem> slideShowPlayButton_;
    std::shared_ptr<platform::ui::BarButtonItem> slideShowPauseButton_;
    std::shared_ptr<platform::fnd::Timer> slideshowTimer_;
};

}  // namespace corvanella
