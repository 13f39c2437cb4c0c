#pragma once
// The song info screen: the tags of the MP3 the audio player is playing, in a table of rows with
// a web-search button each; in edit mode seven text tags, the lyrics and the album art can be
// changed and are written back into the file by the tag service. The player keeps it loaded with
// the current song while it is hidden (a file's tags are read on a worker, as a tag can be huge),
// takes the title, artist, album, lyrics and art from it, and shows it by flipping it over the
// player. The album-art menu and its picture sources are in SongInfoAlbumArt.cpp. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/tags/EditID3TagTableViewCell.h"
#include "media/tags/MP3UtilsManager.h"
#include "media/tags/SongInfoTablelViewCell.h"
#include "platform/foundation/LatestWork.h"
#include "platform/foundation/Value.h"
#include "platform/services/ImagePickerController.h"
#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Orientation.h"
#include "platform/uikit/PhotoBrowser.h"
#include "platform/uikit/PictureFile.h"
#include "platform/uikit/TableViewDataSource.h"
#include "platform/uikit/TextView.h"
#include "platform/uikit/ViewController.h"

namespace platform::ui {
class BarButtonItem;
class Button;
class Image;
class ImageView;
class Label;
class NavigationController;
class PopoverController;
class TabBarController;
class TableView;
class Toolbar;
}  // namespace platform::ui

namespace corvanella {

class FileItem;

class SongInfoViewController : public platform::ui::ViewController,
                               public platform::ui::TableViewDataSource,
                               public platform::ui::TableViewDelegate,
                               public platform::ui::TextViewDelegate,
                               public platform::ui::ActionSheetDelegate,
                               public platform::ui::PhotoBrowserDelegate,
                               public platform::services::ImagePickerControllerDelegate,
                               public SongInfoTablelViewCellDelegate,
                               public EditID3TagTableViewCellDelegate {
  public:
    // The keys the screen edits, in the order of the edit rows (lyrics last).
    static const std::vector<std::string>& editedKeys();
    // A value is measured at most this high.
    static constexpr double kLargestValueHeight = 70;

    SongInfoViewController();
    ~SongInfoViewController() override;

    // --- For the host ---
    const std::shared_ptr<FileItem>& fileItem() const { return fileItem_; }
    // Without an item nothing of the last song's tags is left.
    void setFileItem(std::shared_ptr<FileItem> item);
    // Reads the file's tags and art on a worker; an edit in progress is dropped at once. Until
    // they arrive the screen shows the file's name and no rows.
    void parseID3Tags();
    bool isReadingTags() const { return readingTags_; }
    // Called on the main thread once the tags read by parseID3Tags are shown.
    void setTagsReadAction(std::function<void()> action) { tagsReadAction_ = std::move(action); }
    void reload();
    std::optional<std::string> getSongTitle() const { return valueOf("title"); }
    std::optional<std::string> getArtistName() const { return valueOf("artist"); }
    std::optional<std::string> getAlbumTitle() const { return valueOf("album"); }
    std::optional<std::string> getLyrics() const { return valueOf("lyrics"); }
    const std::shared_ptr<platform::ui::ImageView>& albumArtImageView() const {
        return albumArtImageView_;
    }
    const std::shared_ptr<platform::ui::Label>& songTitleLabel() const { return songTitleLabel_; }
    const std::shared_ptr<platform::ui::Image>& defualtAlbumArtImage() const {
        return defualtAlbumArtImage_;
    }
    bool editMode() const { return editMode_; }
    void setTabBarController(std::weak_ptr<platform::ui::TabBarController> controller) {
        tabBarController_ = std::move(controller);
    }
    void setRootNavigationController(std::weak_ptr<platform::ui::NavigationController> n) {
        rootNavigationController_ = std::move(n);
    }
    // On a phone the picture sources are presented by this controller (the audio player), or by
    // the screen itself when there is none.
    void setModalPresenter(std::weak_ptr<platform::ui::ViewController> presenter) {
        modalPresenter_ = std::move(presenter);
    }
    // The host answers the Done/Cancel button; it then sends doneButtonTapped.
    void setDoneAction(std::function<void()> action) { doneAction_ = std::move(action); }
    // Drops the edit; changed art goes back to what was shown before.
    void doneButtonTapped();
    void editBarButtonTapped();
    const platform::fnd::Value::Dictionary& id3Dictionary() const { return id3Dictionary_; }
    // The keys in the order the view-mode rows show them.
    const std::vector<std::string>& id3DictionaryKeys() const { return id3DictionaryKeys_; }
    const std::shared_ptr<platform::ui::TableView>& mainTableView() const { return mainTableView_; }
    const std::shared_ptr<platform::ui::View>& tableFooterView() const { return tableFooterView_; }
    const std::shared_ptr<platform::ui::BarButtonItem>& doneBarButton() const {
        return doneBarButton_;
    }
    const std::shared_ptr<platform::ui::BarButtonItem>& editBarButton() const {
        return editBarButton_;
    }
    const std::shared_ptr<platform::ui::Button>& editAlbumArtButton() const {
        return editAlbumArtButton_;
    }
    bool albumArtWasChanged() const { return albumArtWasChanged_; }

    // --- Life cycle and layout ---
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(
        platform::ui::InterfaceOrientation orientation) const override;
    void shouldAutorotateToInterfaceOrientationAfterDelay();
    void applicationWillEnterBackground();

    // --- Table ---
    std::size_t numberOfSectionsInTableView(platform::ui::TableView&) override;
    std::size_t tableViewNumberOfRowsInSection(platform::ui::TableView&, std::size_t) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView&, const platform::ui::IndexPath&) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(platform::ui::TableView&,
                                                                std::size_t) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(platform::ui::TableView&,
                                                           const platform::ui::IndexPath&) override;
    void tableViewWillDisplayCellForRowAtIndexPath(platform::ui::TableView&,
                                                   platform::ui::TableViewCell&,
                                                   const platform::ui::IndexPath&) override;
    std::optional<platform::ui::IndexPath> tableViewWillSelectRowAtIndexPath(
        platform::ui::TableView&, const platform::ui::IndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&,
                                          const platform::ui::IndexPath&) override;

    // --- Fields ---
    std::optional<bool> editID3TagTableViewCellTextFieldShouldBeginEditing(
        EditID3TagTableViewCell&, platform::ui::TextField&) override;
    std::optional<bool> editID3TagTableViewCellTextFieldShouldEndEditing(
        EditID3TagTableViewCell&, platform::ui::TextField&) override;
    std::optional<bool> editID3TagTableViewCellTextFieldShouldReturn(
        EditID3TagTableViewCell&, platform::ui::TextField&) override;
    std::optional<bool>
    editID3TagTableViewCellTextFieldShouldChangeCharactersInRangeReplacementString(
        EditID3TagTableViewCell&, platform::ui::TextField&, platform::ui::TextRange,
        const std::string&) override;
    bool textViewShouldBeginEditing(platform::ui::TextView&) override;
    void textViewDidEndEditing(platform::ui::TextView&) override;

    // --- Web search ---
    void searchButtonTappedForSongInfoTablelViewCell(SongInfoTablelViewCell& cell) override;
    void searchSongInfo(const std::string& text);

    // --- Album art (SongInfoAlbumArt.cpp) ---
    void albumArtEditButtonTapped();
    void showActionSheet(const std::shared_ptr<platform::ui::ActionSheet>& sheet);
    void actionSheetDidDismissWithButtonIndex(platform::ui::ActionSheet& sheet,
                                              long buttonIndex) override;
    void setNewAlbumArtWork(const std::shared_ptr<platform::ui::Image>& image);
    // New art is being made of a picture.
    bool takingNewArt() const { return artLoad_.isRunning(); }
    void showCameraRollPhotosViewController();
    void showFilesPhotosViewController();
    void imagePickerControllerDidFinishPickingMediaWithInfo(
        platform::services::ImagePickerController&,
        const platform::services::PickedMedia&) override;
    void imagePickerControllerDidCancel(platform::services::ImagePickerController&) override;
    std::size_t numberOfPhotosInPhotoBrowser(platform::ui::PhotoBrowser&) override;
    std::optional<platform::ui::BrowserPhoto> photoBrowserPhotoAtIndex(platform::ui::PhotoBrowser&,
                                                                       std::size_t index) override;
    bool photoBrowserShouldSelectThumbAtIndex(platform::ui::PhotoBrowser&,
                                              std::size_t index) override;
    const std::shared_ptr<platform::ui::ActionSheet>& actionSheet() const { return actionSheet_; }

  private:
    std::optional<std::string> valueOf(const std::string& key) const;
    void showReadTags(ID3TagData read);
    // The value as a view-mode row shows it.
    std::string shownValueOf(const std::string& key) const;
    void setUpCellWidths();
    void saveCurrentSongsID3Tags();
    void showModeOfBarButtons();
    void setFooterHeight(double height);
    void beginEditingInput(platform::ui::View& input, platform::ui::TableViewCell* cell);
    void forgetEditedView() { selectedTextInputView_.reset(); }
    void endEditingOfEditedView();
    void commitField(EditID3TagTableViewCell& cell);
    void setTempArtworkImage(std::shared_ptr<platform::ui::Image> image) {
        tempArtworkImage_ = std::move(image);
    }
    bool showsDefaultArt() const;
    void takeNewArt(std::function<platform::ui::PictureRead()> read);
    // New art that comes after this is dropped: the edit it was for has ended.
    void dropNewArtUnderWay() { ++artEdits_; }
    void closePicker();
    void presentPicker(std::shared_ptr<platform::ui::ViewController> picker);
    platform::ui::ViewController& modalPresenter();

    std::weak_ptr<platform::ui::TabBarController> tabBarController_;
    std::weak_ptr<platform::ui::NavigationController> rootNavigationController_;
    std::shared_ptr<platform::ui::PopoverController> imagePickerPopoverController_;
    std::shared_ptr<platform::ui::TableViewCell> lyricsTableViewCell_;
    std::shared_ptr<platform::ui::TextView> lyricsTextView_;
    std::shared_ptr<platform::ui::View> parentView_;
    std::shared_ptr<platform::ui::View> tableFooterView_;
    std::shared_ptr<platform::ui::TableView> mainTableView_;
    std::shared_ptr<platform::ui::ImageView> albumArtImageView_;
    std::shared_ptr<platform::ui::Label> songTitleLabel_;
    std::shared_ptr<platform::ui::Button> editAlbumArtButton_;
    std::shared_ptr<platform::ui::Toolbar> toolbar_;
    std::shared_ptr<platform::ui::BarButtonItem> doneBarButton_;
    std::shared_ptr<platform::ui::BarButtonItem> editBarButton_;
    std::weak_ptr<platform::ui::Responder> selectedTextInputView_;
    std::shared_ptr<FileItem> fileItem_;
    std::shared_ptr<platform::ui::ActionSheet> actionSheet_;
    std::shared_ptr<platform::ui::Image> tempArtworkImage_;
    std::shared_ptr<platform::ui::Image> defualtAlbumArtImage_;
    platform::ui::Font valueTextAreaFont_ = platform::ui::Font::fontWithNameSize("Helvetica", 16);
    std::vector<platform::ui::BrowserPhoto> photosArray_;
    std::shared_ptr<platform::ui::ViewController> presentedPicker_;
    std::weak_ptr<platform::ui::ViewController> modalPresenter_;
    // Per orientation, per view-mode row: the value's measured height + 10 and its width.
    struct RowSizes {
        std::vector<double> height, width;
    };
    RowSizes portraitSizeDictionary_, landscapeSizeDictionary_;
    const RowSizes* currentSizeDictionary_ = &portraitSizeDictionary_;
    platform::fnd::Value::Dictionary id3Dictionary_;
    std::vector<std::string> id3DictionaryKeys_;
    platform::fnd::Value::Dictionary id3EditTagsDictionary_;
    bool editMode_ = false;
    bool skipViewDidDissappear_ = false;
    bool albumArtWasChanged_ = false;
    mutable platform::ui::InterfaceOrientation currentOrientation_ =
        platform::ui::InterfaceOrientation::Portrait;
    std::function<void()> doneAction_;
    std::function<void()> tagsReadAction_;
    // Only the answer of the last read started, while still awaited, is shown.
    std::uint64_t tagReads_ = 0;
    bool readingTags_ = false;
    platform::fnd::LatestWork artLoad_;
    std::uint64_t artEdits_ = 0;
};

}  // namespace corvanella
