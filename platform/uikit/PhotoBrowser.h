#pragma once
// Stands in for the platform's full-screen photo browser: one photo at a time from what its
// delegate answers, with a toolbar (grid button, arrows to the previous and next photo, action
// button), a grid of thumbnails, and a share sheet of the application's own activities behind
// the action button. Headless, it keeps the photo shown (its title reads "2 of 5"; the picture,
// once shown, is named by its file, with the caption below it) and its display settings; a
// turned screen gets its grid laid out again for the new width. A photo's picture is read on a
// worker, made no larger than the screen shows it, and shown when it comes; a file too large to
// be a picture is not read, and a message says so in its place. A subclass adds to it through
// the hooks below. Main thread only.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/LatestWork.h"
#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/PictureFile.h"
#include "platform/uikit/ViewController.h"

namespace platform::ui {

class BarButtonItem;
class Image;
class ImageView;
class Label;
class PhotoBrowser;
class Toolbar;

// One of the application's own entries of the share sheet, shown by its title and image.
struct BrowserActivity {
    std::string activityType;
    std::string activityTitle;
    std::shared_ptr<Image> activityImage = nullptr;
};

// One photo: the file it is read from and the caption shown under it.
struct BrowserPhoto {
    std::string filePath;
    std::string caption;
};

// What the share sheet hands to the activity chosen: the picture shown and its caption (none
// when the photo has no caption).
struct SharedPhotoItems {
    std::shared_ptr<Image> image;
    std::optional<std::string> caption;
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

class PhotoBrowser : public ViewController, public ActionSheetDelegate {
  public:
    explicit PhotoBrowser(PhotoBrowserDelegate* delegate);
    // A share sheet still shown goes with the browser.
    ~PhotoBrowser() override;

    PhotoBrowserDelegate* delegate() const { return delegate_; }
    void setDelegate(PhotoBrowserDelegate* delegate) { delegate_ = delegate; }
    PhotoBrowserSettings& settings() { return settings_; }
    const PhotoBrowserSettings& settings() const { return settings_; }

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

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didRotateFromInterfaceOrientation(InterfaceOrientation from) override;

    const std::shared_ptr<Toolbar>& toolbar() const { return toolbar_; }
    // The picture shown (once shown, its accessibility label is the photo's file name) and its
    // caption.
    const std::shared_ptr<ImageView>& photoView() const { return photoView_; }
    const std::shared_ptr<Label>& captionLabel() const { return captionLabel_; }
    const std::shared_ptr<BarButtonItem>& gridButton() const { return gridButton_; }
    const std::shared_ptr<BarButtonItem>& actionButton() const { return actionButton_; }
    // The share sheet shown by the action button, none while none shows.
    const std::shared_ptr<ActionSheet>& activitySheet() const { return activitySheet_; }
    // The items of the share sheet shown, or of the last one.
    const SharedPhotoItems& activityItems() const { return activityItems_; }
    std::size_t numberOfPhotos() { return count(); }
    // Moves to the next photo, as the arrow does.
    bool showNextPhotoAnimated() { return simulateNextPhoto(); }
    // Whether the picture of the photo at `index` is shown.
    bool isPhotoLoadedAtIndex(std::size_t index) const;
    // The picture shown, as large as it is shown; none while it is read or when it cannot be.
    const std::shared_ptr<Image>& shownPicture() const { return shownPicture_; }
    // The picture of the photo shown is being read.
    bool loadingPhoto() const { return pictureLoad_.isRunning(); }
    // Over the picture, when it could not be shown.
    const std::shared_ptr<Label>& messageLabel() const { return messageLabel_; }

    void actionSheetDidDismissWithButtonIndex(ActionSheet& sheet, long buttonIndex) override;

  protected:
    // Hooks. After the browser's own buttons are made:
    virtual void didMakeToolbarButtons() {}
    // The item between the arrows, none by default.
    virtual std::shared_ptr<BarButtonItem> middleToolbarItem() { return nullptr; }
    // Before the grid shows or the share sheet opens.
    virtual void willShowGridOrActions() {}
    virtual std::vector<BrowserActivity> applicationActivities() { return {}; }
    // After the browser's own clean-up, when an activity of the sheet was chosen.
    virtual void didCompleteActivity(const std::string&) {}
    void layoutToolbar();

  private:
    std::size_t count();
    void showCurrent();
    void pictureRead(const std::string& path, PictureRead read);
    void showGrid();
    void layoutGrid();
    void showActions();

    PhotoBrowserDelegate* delegate_;
    PhotoBrowserSettings settings_;
    std::size_t currentIndex_ = 0;
    bool showingGrid_ = false;
    std::shared_ptr<Toolbar> toolbar_;
    std::shared_ptr<ImageView> photoView_;
    std::shared_ptr<Label> captionLabel_;
    std::shared_ptr<Label> messageLabel_;
    std::shared_ptr<Image> shownPicture_;
    fnd::LatestWork pictureLoad_;
    std::shared_ptr<BarButtonItem> gridButton_;
    std::shared_ptr<BarButtonItem> previousButton_;
    std::shared_ptr<BarButtonItem> nextButton_;
    std::shared_ptr<BarButtonItem> actionButton_;
    std::shared_ptr<ActionSheet> activitySheet_;
    std::vector<BrowserActivity> shownActivities_;
    SharedPhotoItems activityItems_;
};

}  // namespace platform::ui
