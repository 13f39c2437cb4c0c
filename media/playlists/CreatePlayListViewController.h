/*
 * Declares the new-playlist screen and the interface it reports to. The screen is its own table
 * data source and delegate, a text field delegate and the folder picker's delegate, so the table,
 * the field and the picker all call back into this one object. The delegate is held by raw pointer
 * and is not owned, so whoever sets it must clear it before it goes away, as the playlist picker
 * does in its destructor.
 */
#pragma once
// The new-playlist screen: a name and a destination folder (chosen in the folder picker), and
// on the return key an empty playlist file of the kind the caller set. On success it pops
// itself and tells its delegate. Main thread only.

#include <memory>

#include "core/views/FolderPickerViewController.h"
#include "platform/uikit/TableViewDataSource.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/ViewController.h"

namespace platform::ui {
class TableView;
}

namespace corvanella {

class CreatePlayListViewController;
class FolderItem;
class PlayListItem;

// Receives the newly made playlist together with the screen that made it.
class CreatePlayListViewControllerDelegate {
  public:
    virtual ~CreatePlayListViewControllerDelegate() = default;
    virtual void createPlayListViewControllerNewPlayListCreated(
        CreatePlayListViewController& screen, const std::shared_ptr<PlayListItem>& playlist) = 0;
};

class CreatePlayListViewController : public platform::ui::ViewController,
                                     public platform::ui::TableViewDataSource,
                                     public platform::ui::TableViewDelegate,
                                     public platform::ui::TextFieldDelegate,
                                     public FolderPickerViewControllerDelegate {
  public:
    // The values setMode takes; mode_ starts as the audio one, and the playlist picker chooses one
    // from its own mode or from its Audio/Video switch.
    static constexpr int kAudioPlaylistMode = 1;
    static constexpr int kVideoPlaylistMode = 2;

    CreatePlayListViewController();
    ~CreatePlayListViewController() override;

    // The folder picker is made on first use.
    std::shared_ptr<FolderPickerViewController> folderPickerViewController();
    const std::shared_ptr<platform::ui::TableView>& mainTableView() const { return mainTableView_; }
    const std::shared_ptr<platform::ui::TextField>& nameTextField() const { return nameTextField_; }
    const std::shared_ptr<FolderItem>& folderItem() const { return folderItem_; }
    int playListType() const { return playListType_; }
    int mode() const { return mode_; }
    // 1: an audio playlist; 2: a video playlist.
    void setMode(int mode);
    CreatePlayListViewControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(CreatePlayListViewControllerDelegate* delegate) { delegate_ = delegate; }
    // Clears the name and reloads the table.
    void reload();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    platform::ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation) const override {
        return true;
    }

    // The table has two sections of one row each, and no row can be edited.
    std::size_t numberOfSectionsInTableView(platform::ui::TableView&) override { return 2; }
    std::size_t tableViewNumberOfRowsInSection(platform::ui::TableView&, std::size_t) override {
        return 1;
    }
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&,
                                        const platform::ui::IndexPath&) override {
        return false;
    }
    std::optional<platform::ui::IndexPath> tableViewWillSelectRowAtIndexPath(
        platform::ui::TableView&, const platform::ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                          const platform::ui::IndexPath& indexPath) override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    void folderPickerViewControllerFolderItemSelected(
        FolderPickerViewController& picker, const std::shared_ptr<FolderItem>& folder) override;

  private:
    std::shared_ptr<FolderPickerViewController> folderPickerViewController_;
    std::shared_ptr<platform::ui::TableView> mainTableView_;
    std::shared_ptr<platform::ui::TextField> nameTextField_;
    std::shared_ptr<FolderItem> folderItem_;
    int playListType_ = 0;
    int mode_ = kAudioPlaylistMode;
    // Not owned; nullptr until setDelegate is called.
    CreatePlayListViewControllerDelegate* delegate_ = nullptr;
};

}  // namespace corvanella
