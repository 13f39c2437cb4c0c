#pragma once
// The row of the Files listing: a file, a folder, a playlist, a file a download still writes,
// or the parent-folder row, with its icon, name and a detail line chosen by the sort order. It
// lays itself out for edit mode with a selection mark, marks the song the audio player holds
// while it plays or pauses, and flashes twice when the listing reveals its record. Made with
// the interface file "FilesTableViewCell". Main thread only.

#include <cstdint>
#include <memory>
#include <optional>

#include "filemanager/FileRecords.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TableViewCell.h"

namespace corvanella {

class FilesViewController;

class FilesTableViewCell : public platform::ui::TableViewCell {
    struct PrivateTag {};

  public:
    static constexpr const char* kIdentifier = "FilesTableViewCell";
    // How far the labels move right in edit mode, and the room the now-playing mark takes.
    static constexpr double kEditIndent = 40;

    static std::shared_ptr<FilesTableViewCell> make();
    explicit FilesTableViewCell(PrivateTag);
    ~FilesTableViewCell() override;

    void setItemWithArrangeFilesByIndex(const std::optional<FileRecord>& item,
                                        std::int32_t arrangeFilesByIndex);
    void setEditModeCellWidthAnimated(bool on, double cellWidth, bool animated);
    // The two flashes of a revealed row; each step starts the next when its animation ends.
    void highLightCell();
    void deHighLightCell();
    void highLightCell2();
    void deHighLightCell2();
    void highLightCellComplete();

    const std::optional<FileRecord>& item() const { return item_; }
    std::int32_t cellIndex() const { return cellIndex_; }
    void setCellIndex(std::int32_t index) { cellIndex_ = index; }
    FilesViewController* delegate() const { return delegate_; }
    void setDelegate(FilesViewController* delegate) { delegate_ = delegate; }
    const std::shared_ptr<platform::ui::Button>& editAccessoryButton() const {
        return editAccessoryButton_;
    }
    bool editFlag() const { return editFlag_; }

    const std::shared_ptr<platform::ui::View>& labelsContainerView() const {
        return labelsContainerView_;
    }
    const std::shared_ptr<platform::ui::ImageView>& highLightView() const { return highLightView_; }
    const std::shared_ptr<platform::ui::ImageView>& iconImageView() const { return iconImageView_; }
    const std::shared_ptr<platform::ui::ImageView>& selectionImageView() const {
        return selectionImageView_;
    }
    const std::shared_ptr<platform::ui::ImageView>& nowPlayingImageView() const {
        return nowPlayingImageView_;
    }
    const std::shared_ptr<platform::ui::Label>& fileNameLabel() const { return fileNameLabel_; }
    const std::shared_ptr<platform::ui::Label>& fileSizeLabel() const { return fileSizeLabel_; }
    const std::shared_ptr<platform::ui::Label>& dateLabel() const { return dateLabel_; }

  private:
    bool isParentFolderRow() const;
    void clearLabels();
    void showParentFolderRow(double width);
    bool isNowPlaying() const;

    std::shared_ptr<platform::ui::View> labelsContainerView_;
    std::shared_ptr<platform::ui::ImageView> highLightView_;
    std::shared_ptr<platform::ui::Button> editAccessoryButton_;
    std::shared_ptr<platform::ui::ImageView> iconImageView_;
    std::shared_ptr<platform::ui::ImageView> selectionImageView_;
    std::shared_ptr<platform::ui::ImageView> nowPlayingImageView_;
    std::shared_ptr<platform::ui::Label> fileNameLabel_;
    std::shared_ptr<platform::ui::Label> fileSizeLabel_;
    std::shared_ptr<platform::ui::Label> dateLabel_;
    bool editFlag_ = false;
    std::optional<FileRecord> item_;
    std::int32_t cellIndex_ = 0;
    FilesViewController* delegate_ = nullptr;
};

// The row of a search result: the record with the folder it lies in.
class FilesSearchTableViewCell : public platform::ui::TableViewCell {
    struct PrivateTag {};

  public:
    static constexpr const char* kIdentifier = "FilesSearchTableViewCell";

    static std::shared_ptr<FilesSearchTableViewCell> make();
    explicit FilesSearchTableViewCell(PrivateTag);

    void setItem(const std::optional<FileRecord>& item);
    // The record shown; the results list owns it.
    std::optional<FileRecord> item() const;
    std::int32_t cellIndex() const { return cellIndex_; }
    void setCellIndex(std::int32_t index) { cellIndex_ = index; }
    FilesViewController* delegate() const { return delegate_; }
    void setDelegate(FilesViewController* delegate) { delegate_ = delegate; }

    const std::shared_ptr<platform::ui::ImageView>& iconImageView() const { return iconImageView_; }
    const std::shared_ptr<platform::ui::Label>& fileNameLabel() const { return fileNameLabel_; }
    const std::shared_ptr<platform::ui::Label>& sizeLabel() const { return sizeLabel_; }
    const std::shared_ptr<platform::ui::Label>& pathLabel() const { return pathLabel_; }

  private:
    std::shared_ptr<platform::ui::ImageView> iconImageView_;
    std::shared_ptr<platform::ui::Label> fileNameLabel_;
    std::shared_ptr<platform::ui::Label> sizeLabel_;
    std::shared_ptr<platform::ui::Label> pathLabel_;
    std::weak_ptr<FileItem> file_;
    std::weak_ptr<FolderItem> folder_;
    std::int32_t cellIndex_ = 0;
    FilesViewController* delegate_ = nullptr;
};

}  // namespace corvanella
