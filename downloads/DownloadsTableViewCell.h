#pragma once
// One row of the Downloads screen: the file's icon and name, a status line, a progress bar and
// two buttons, stop/restart and pause/resume, whose selected state is the second meaning. The
// row draws the download it is given; its buttons go to its delegate, the screen.
// Main thread only.

#include <memory>

#include "platform/uikit/TableViewCell.h"

namespace platform::ui {
class Button;
class ImageView;
class Label;
class ProgressView;
}  // namespace platform::ui

namespace corvanella {

class DownloadItem;
class DownloadsTableViewCell;

// The screen answers all four; they are sent without asking.
class DownloadsTableViewCellDelegate {
  public:
    virtual ~DownloadsTableViewCellDelegate() = default;
    virtual void startButtonTappedForDownloadsTableViewCell(DownloadsTableViewCell& cell) = 0;
    virtual void stopButtonTappedForDownloadsTableViewCell(DownloadsTableViewCell& cell) = 0;
    virtual void pauseButtonTappedForDownloadsTableViewCell(DownloadsTableViewCell& cell) = 0;
    virtual void resumeButtonTappedForDownloadsTableViewCell(DownloadsTableViewCell& cell) = 0;
};

class DownloadsTableViewCell : public platform::ui::TableViewCell {
    struct PrivateTag {};

  public:
    static constexpr const char* kIdentifier = "DownloadsTableViewCell";

    // The cell as its interface file lays it out.
    static std::shared_ptr<DownloadsTableViewCell> make();
    explicit DownloadsTableViewCell(PrivateTag);

    const std::shared_ptr<platform::ui::ImageView>& iconImageView() const { return iconImageView_; }
    const std::shared_ptr<platform::ui::Label>& fileNameLabel() const { return fileNameLabel_; }
    const std::shared_ptr<platform::ui::Label>& statusLabel() const { return statusLabel_; }
    const std::shared_ptr<platform::ui::Button>& stopButton() const { return stopButton_; }
    const std::shared_ptr<platform::ui::Button>& pauseButton() const { return pauseButton_; }
    const std::shared_ptr<platform::ui::ProgressView>& progressBar() const { return progressBar_; }

    const std::shared_ptr<DownloadItem>& downloadItem() const { return downloadItem_; }
    DownloadsTableViewCellDelegate* delegate() const { return delegate_; }
    void setDelegate(DownloadsTableViewCellDelegate* delegate) { delegate_ = delegate; }

    // Keeps the item and draws the row; none empties the row.
    void setDownloadItem1(const std::shared_ptr<DownloadItem>& item);
    // Keeps the item and shows the icon of its file's type.
    void setIconImageForDownloadItem(const std::shared_ptr<DownloadItem>& item);

  private:
    void stopButtonTapped();
    void pauseButtonTapped();

    std::shared_ptr<platform::ui::ImageView> iconImageView_;
    std::shared_ptr<platform::ui::Label> fileNameLabel_;
    std::shared_ptr<platform::ui::Label> statusLabel_;
    std::shared_ptr<platform::ui::Button> stopButton_;
    std::shared_ptr<platform::ui::Button> pauseButton_;
    std::shared_ptr<platform::ui::ProgressView> progressBar_;
    std::shared_ptr<DownloadItem> downloadItem_;
    DownloadsTableViewCellDelegate* delegate_ = nullptr;
};

}  // namespace corvanella
