#pragma once
// Stands in for the platform's full-screen photo browser: one photo at a time from what its
// delegate answers, with arrows to the previous and next photo, an optional slideshow step and
// a grid of thumbnails. Headless, it keeps the photo shown (its title reads "2 of 5") and its
// display settings; it decodes nothing. Main thread only.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/ViewController.h"

namespace platform::ui {

class PhotoBrowser;

// One photo: the file it is read from and the caption shown under it.
struct BrowserPhoto {
    std::string filePath;
    std::string caption;
};

class PhotoBrowserDelegate {
  public:
    virtual ~PhotoBrowserDelegate() = default;
    virtual std::size_t numberOfPhotosInPhotoBrowser(PhotoBrowser&) = 0;
    virtual std::optional<BrowserPhoto> photoBrowserPhotoAtIndex(PhotoBrowser&, std::size_t) = 0;
    virtual std::optional<BrowserPhoto> photoBrowserThumbPhotoAtIndex(PhotoBrowser& browser,
                                                                      std::size_t index) {
        return photoBrowserPhotoAtIndex(browser, index);
    }
    // A thumbnail of the grid was tapped: yes shows its photo.
    virtual bool photoBrowserShouldSelectThumbAtIndex(PhotoBrowser&, std::size_t) { return true; }
};

struct PhotoBrowserSettings {
    bool displayActionButton = false;
    bool displayNavArrows = false;
    bool displaySelectionButtons = false;
    bool zoomPhotosToFill = false;
    bool alwaysShowControls = false;
    bool enableGrid = true;
    bool startOnGrid = false;
    bool wantsFullScreenLayout = false;
};

class PhotoBrowser : public ViewController {
  public:
    // The browser's own slideshow step when none is set.
    static constexpr double kDefaultSlideshowStep = 3.0;

    explicit PhotoBrowser(PhotoBrowserDelegate* delegate);

    PhotoBrowserDelegate* delegate() const { return delegate_; }
    void setDelegate(PhotoBrowserDelegate* delegate) { delegate_ = delegate; }
    PhotoBrowserSettings& settings() { return settings_; }
    const PhotoBrowserSettings& settings() const { return settings_; }
    double slideshowStep() const { return slideshowStep_; }
    void setSlideshowStep(double seconds) { slideshowStep_ = seconds; }

    // Outside the photos, the index stays as it was.
    void setCurrentPhotoIndex(std::size_t index);
    std::size_t currentIndex() const { return currentIndex_; }
    // The photo shown, none when the delegate has none.
    std::optional<BrowserPhoto> currentPhoto();
    void reloadData();

    // The thumbnail grid: one button per photo, titled with its file's name; shown on appearing
    // when the browser starts on it.
    bool showingGrid() const { return showingGrid_; }
    // A tap on the thumbnail at `index`; answers whether its photo is now shown.
    bool simulateThumbTap(std::size_t index);

    // The arrows; each answers whether it moved.
    bool simulateNextPhoto();
    bool simulatePreviousPhoto();

    void viewWillAppear(bool animated) override;

  private:
    std::size_t count();
    void showCurrent();
    void showGrid();

    PhotoBrowserDelegate* delegate_;
    PhotoBrowserSettings settings_;
    double slideshowStep_ = kDefaultSlideshowStep;
    std::size_t currentIndex_ = 0;
    bool showingGrid_ = false;
};

}  // namespace platform::ui
