#pragma once
// The file info screen that a listing row's accessory button opens: the record's name and, for
// a file, the actions of its type group: mail it, hand it to another application, save it to
// the photo album, or show it on the TV-out screen. A folder shows its name only. Made with the
// interface file "FileDetailViewController" and pushed by the Files screen. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "filemanager/FileRecords.h"
#include "media/playlists/PlayListPickerViewController.h"
#include "platform/services/DocumentInteractionController.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/TableViewDataSource.h"
#include "platform/uikit/ViewController.h"

namespace platform::ui {
class BarButtonItem;
class NavigationController;
class TabBarController;
class TableView;
}  // namespace platform::ui

namespace corvanella {

class AudioPlayerViewController;

class FileDetailsTablelViewCell : public platform::ui::TableViewCell {
    struct PrivateTag {};

  public:
    static constexpr const char* kIdentifier = "FileDetailsTablelViewCell";
    static std::shared_ptr<FileDetailsTablelViewCell> make();
    explicit FileDetailsTablelViewCell(PrivateTag);

    const std::shared_ptr<platform::ui::Label>& nameLabel() const { return nameLabel_; }

  private:
    std::shared_ptr<platform::ui::Label> nameLabel_;
};

class FileDetailViewController : public platform::ui::ViewController,
                                 public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate,
                                 public platform::services::MailComposeViewControllerDelegate,
                                 public platform::services::DocumentInteractionControllerDelegate,
                                 public PlayListPickerViewControllerDelegate {
  public:
    static constexpr const char* kNibName = "FileDetailViewController";
    // Attachments from this size on are refused: the size read from the file itself when it is
    // read, not the listing's, which may be out of date.
    static constexpr std::int64_t kMaximumAttachmentBytes = 15'000'000;

    FileDetailViewController();
    ~FileDetailViewController() override;

    std::shared_ptr<platform::ui::TabBarController> tabBarController() const {
        return tabBarController_.lock();
    }
    void setTabBarController(std::weak_ptr<platform::ui::TabBarController> controller) {
        tabBarController_ = std::move(controller);
    }
    std::shared_ptr<platform::ui::NavigationController> rootNavigationController() const {
        return rootNavigationController_.lock();
    }
    void setRootNavigationController(std::weak_ptr<platform::ui::NavigationController> c) {
        rootNavigationController_ = std::move(c);
    }
    const std::optional<FileRecord>& item() const { return item_; }
    void setItem(std::optional<FileRecord> item) { item_ = std::move(item); }
    const std::vector<std::vector<std::string>>& fileDetailOptionsArray() const {
        return fileDetailOptionsArray_;
    }
    platform::ui::Size fileNameLabelSize() const { return fileNameLabelSize_; }
    const std::shared_ptr<platform::ui::TableView>& mainTableView() const { return mainTableView_; }
    // The hand-over in progress, until it is done or its menu closed.
    const std::shared_ptr<platform::services::DocumentInteractionController>&
    documentInteractionController() const {
        return documentInteractionController_;
    }

    void reloadData();
    void calculateNewLabelSize();
    void emailFileItem();
    // The navigation bar's action button of a file: its share sheet.
    void shareFileItem();
    const std::shared_ptr<platform::ui::BarButtonItem>& shareBarButton() const {
        return shareBarButton_;
    }
    // The orientation the screen lays its name row out for (the rotation question's answer).
    void setCurrentOrientation(platform::ui::InterfaceOrientation orientation);

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation) const override {
        return true;
    }
    void willRotateToInterfaceOrientationDuration(platform::ui::InterfaceOrientation orientation,
                                                  double) override;

    std::size_t numberOfSectionsInTableView(platform::ui::TableView&) override { return 3; }
    std::size_t tableViewNumberOfRowsInSection(platform::ui::TableView&,
                                               std::size_t section) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(
        platform::ui::TableView&, const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
    std::optional<platform::ui::IndexPath> tableViewWillSelectRowAtIndexPath(
        platform::ui::TableView&, const platform::ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                          const platform::ui::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&,
                                        const platform::ui::IndexPath&) override {
        return false;
    }

    void mailComposeControllerDidFinishWithResultError(
        platform::services::MailComposeViewController& controller,
        platform::services::MailComposeResult result,
        const std::optional<platform::fnd::Error>& error) override;
    void documentInteractionControllerWillBeginSendingToApplication(
        platform::services::DocumentInteractionController&, const std::string&) override;
    void documentInteractionControllerDidEndSendingToApplication(
        platform::services::DocumentInteractionController&, const std::string&) override;
    void documentInteractionControllerDidDismissOptionsMenu(
        platform::services::DocumentInteractionController&) override;
    // Appends the file to the chosen playlist and closes the picker.
    void playListPickerViewControllerPlaylistSelected(
        PlayListPickerViewController& picker,
        const std::shared_ptr<PlayListItem>& playlist) override;

  private:
    bool isTablet() const;
    void showPlaylistPicker(std::int32_t type);
    void openWithTVOut(const std::shared_ptr<FileItem>& file);
    void openIn(const FileItem& file);
    void addToPhotos(const FileItem& file);
    void addVideoToPhotos(const FileItem& file);

    std::weak_ptr<platform::ui::TabBarController> tabBarController_;
    std::weak_ptr<platform::ui::NavigationController> rootNavigationController_;
    std::shared_ptr<platform::ui::TableView> mainTableView_;
    std::shared_ptr<platform::ui::BarButtonItem> shareBarButton_;
    std::vector<std::vector<std::string>> fileDetailOptionsArray_;
    std::optional<FileRecord> item_;
    platform::ui::Size fileNameLabelSize_;
    platform::ui::InterfaceOrientation currentOrientation_ =
        platform::ui::InterfaceOrientation::Portrait;
    std::shared_ptr<platform::services::DocumentInteractionController>
        documentInteractionController_;
    std::shared_ptr<PlayListPickerViewController> playListPickerViewController_;
};

}  // namespace corvanella
