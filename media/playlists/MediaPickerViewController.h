/*
 * Declares the media picker and the interface it reports its choice to. The static bucketing
 * helpers need no instance: bucketsForPaths runs each path's title through bucketForTitle and
 * gathers the results in a Buckets array, which viewDidLoad stores as itemsArray_. One object
 * serves as data source and delegate for both the main table and the search results table. It
 * tells them apart through isSearchTable and keeps a single selection list shared by both.
 */
#pragma once
// The media picker: every song (for an audio playlist) or video (for a video playlist) stored
// under Documents, filed in sections A to Z and # by the first word of its title, with a row
// that adds them all, a search and a count footer. Chosen files turn grey and cannot be
// un-chosen; Done hands their Documents-relative paths, in the order chosen, to the delegate.
// Main thread only.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/uikit/SearchDisplayController.h"
#include "platform/uikit/TableViewDataSource.h"
#include "platform/uikit/ViewController.h"

namespace platform::ui {
class BarButtonItem;
class Label;
class TableView;
class View;
}  // namespace platform::ui

namespace corvanella {

class FileItem;
class MediaPickerViewController;

// Gets the chosen paths when Done is tapped; once a delegate is set, the picker leaves its own
// dismissal to it.
class MediaPickerViewControllerDelegate {
  public:
    virtual ~MediaPickerViewControllerDelegate() = default;
    virtual void mediaPickerViewControllerWithSelectedItemsArray(
        MediaPickerViewController& picker, const std::vector<std::string>& paths) = 0;
};

class MediaPickerViewController : public platform::ui::ViewController,
                                  public platform::ui::TableViewDataSource,
                                  public platform::ui::TableViewDelegate,
                                  public platform::ui::SearchDisplayDelegate {
  public:
    static constexpr const char* kNibName = "MediaPickerViewController";
    // Indices 0 to 25 hold titles whose key word has a letter A to Z, in that order; kOtherBucket
    // holds titles keyed on a digit or with no such letter.
    static constexpr std::size_t kBucketCount = 28;
    static constexpr std::size_t kOtherBucket = 27;  // "#"
    using Buckets = std::array<std::vector<std::string>, kBucketCount>;

    MediaPickerViewController();
    ~MediaPickerViewController() override;

    // The bucket a title (a file name without extension) is filed under; none for an empty
    // title.
    static std::optional<std::size_t> bucketForTitle(std::string_view title);
    // Drops paths whose title is empty and files the rest by bucketForTitle.
    static Buckets bucketsForPaths(const std::vector<std::string>& paths);

    const std::shared_ptr<FileItem>& playlistFileItem() const { return playlistFileItem_; }
    void setPlaylistFileItem(std::shared_ptr<FileItem> item) {
        playlistFileItem_ = std::move(item);
    }
    MediaPickerViewControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(MediaPickerViewControllerDelegate* delegate) { delegate_ = delegate; }
    const std::shared_ptr<platform::ui::TableView>& mainTableView() const { return mainTableView_; }
    const std::shared_ptr<platform::ui::Label>& noMediaFoundLabel() const {
        return noMediaFoundLabel_;
    }
    const std::shared_ptr<platform::ui::Label>& totalItemsLabel() const { return totalItemsLabel_; }
    const std::shared_ptr<platform::ui::BarButtonItem>& doneBarButton() const {
        return doneBarButton_;
    }
    // Dereferences search_, which loadView creates, so this must not be called before the view is
    // loaded.
    platform::ui::SearchDisplayController& searchDisplayController() { return *search_; }
    const Buckets& itemsArray() const { return itemsArray_; }
    const std::vector<std::string>& searchItemsArray() const { return searchItemsArray_; }
    const std::vector<std::string>& selectedItemsArray() const { return selectedItemsArray_; }
    bool hasAddAllMediaButton() const { return hasAddAllMediaButton_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    platform::ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation) const override {
        return true;
    }

    std::size_t numberOfSectionsInTableView(platform::ui::TableView& table) override;
    std::size_t tableViewNumberOfRowsInSection(platform::ui::TableView& table,
                                               std::size_t section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(platform::ui::TableView& table,
                                                                std::size_t section) override;
    std::vector<std::string> sectionIndexTitlesForTableView(platform::ui::TableView&) override;
    bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&,
                                        const platform::ui::IndexPath&) override {
        return false;
    }
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                          const platform::ui::IndexPath& indexPath) override;
    bool searchDisplayControllerShouldReloadTableForSearchString(
        platform::ui::SearchDisplayController&, const std::string& text) override;
    void searchDisplayControllerDidEndSearch(platform::ui::SearchDisplayController&) override;

  private:
    bool isAudio() const;
    bool isSearchTable(const platform::ui::TableView& table) const;
    // The path a row shows; none for the add-all row.
    std::optional<std::string> pathAt(const platform::ui::TableView& table,
                                      const platform::ui::IndexPath& indexPath) const;
    void choose(const std::string& path);
    void doneButtonTapped();

    std::shared_ptr<platform::ui::TableView> mainTableView_;
    std::shared_ptr<platform::ui::View> totalItemsTableFooterView_;
    std::shared_ptr<platform::ui::Label> totalItemsLabel_;
    std::shared_ptr<platform::ui::Label> noMediaFoundLabel_;
    std::shared_ptr<platform::ui::BarButtonItem> doneBarButton_;
    std::unique_ptr<platform::ui::SearchDisplayController> search_;
    std::vector<std::string> searchItemsArray_;
    Buckets itemsArray_;
    // The number of files found, before any are dropped for an empty title; zero makes the main
    // table show no sections.
    std::size_t candidateCount_ = 0;
    // Each chosen path once, in the order chosen; add-all replaces the list with every bucketed
    // path.
    std::vector<std::string> selectedItemsArray_;
    // Read by viewDidLoad for the prompt and to choose between audio and video, so it must be set
    // before the view loads; with none set, the picker lists videos.
    std::shared_ptr<FileItem> playlistFileItem_;
    // True when at least two files were found; it adds a section 0 holding the add-all row and
    // shifts every bucket section up by one.
    bool hasAddAllMediaButton_ = false;
    MediaPickerViewControllerDelegate* delegate_ = nullptr;
};

}  // namespace corvanella
