#pragma once
// A row of a cloud folder list: the item's icon, name and size, and, in edit mode, a selection
// mark to the left that shifts the labels to the right. Made as its interface file lays it
// out. Main thread only.

#include <memory>

#include "platform/uikit/TableViewCell.h"

namespace platform::services {
class CloudItemMetadata;
}

namespace platform::ui {
class Button;
class ImageView;
class Label;
class View;
}  // namespace platform::ui

namespace corvanella {

class CloudServicesFilesTableViewCell : public platform::ui::TableViewCell {
    struct PrivateTag {};

  public:
    static constexpr const char* kIdentifier = "CloudServicesFilesTableViewCell";
    static constexpr double kHeight = 60;

    static std::shared_ptr<CloudServicesFilesTableViewCell> make();
    explicit CloudServicesFilesTableViewCell(PrivateTag);

    // The item to show; none empties the labels.
    void setMetaDataItem(std::shared_ptr<platform::services::CloudItemMetadata> item);
    void setEditModeCellWidthAnimated(bool editing, double width, bool animated);

    const std::shared_ptr<platform::services::CloudItemMetadata>& item() const { return item_; }
    bool editFlag() const { return editFlag_; }
    const std::shared_ptr<platform::ui::View>& labelsContainerView() const {
        return labelsContainerView_;
    }
    const std::shared_ptr<platform::ui::Button>& editAccessoryButton() const {
        return editAccessoryButton_;
    }
    const std::shared_ptr<platform::ui::ImageView>& iconImageView() const { return iconImageView_; }
    const std::shared_ptr<platform::ui::ImageView>& selectionImageView() const {
        return selectionImageView_;
    }
    const std::shared_ptr<platform::ui::ImageView>& nowPlayingImageView() const {
        return nowPlayingImageView_;
    }
    const std::shared_ptr<platform::ui::Label>& fileNameLabel() const { return fileNameLabel_; }
    const std::shared_ptr<platform::ui::Label>& fileSizeLabel() const { return fileSizeLabel_; }

  private:
    std::shared_ptr<platform::ui::View> labelsContainerView_;
    std::shared_ptr<platform::ui::Button> editAccessoryButton_;
    std::shared_ptr<platform::ui::ImageView> iconImageView_;
    std::shared_ptr<platform::ui::ImageView> selectionImageView_;
    std::shared_ptr<platform::ui::ImageView> nowPlayingImageView_;
    std::shared_ptr<platform::ui::Label> fileNameLabel_;
    std::shared_ptr<platform::ui::Label> fileSizeLabel_;
    bool editFlag_ = false;
    std::shared_ptr<platform::services::CloudItemMetadata> item_;
};

}  // namespace corvanella
