/*
 * Builds and drives one row of a cloud folder list. make() lays out the subviews against the main
 * screen's width, and setMetaDataItem fills in the icon, name and size.
 * setEditModeCellWidthAnimated shows or hides the selection mark and slides the labels container
 * right by the mark's width. Both methods read item_, so the item must be set before edit mode can
 * show a mark.
 */
#include "transfer/cloud/CloudServicesFilesTableViewCell.h"

#include "core/filestore/FileManager.h"
#include "core/util/UtilitiesManager.h"
#include "platform/cloud/CloudItemMetadata.h"
#include "platform/foundation/Path.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/Screen.h"

namespace corvanella {

namespace ui = platform::ui;

namespace {

// In edit mode the labels container moves right by this many points, which clears the 24-point
// mark drawn from x 8.
constexpr double kSelectionWidth = 40;
// Folders have no size line, so their name moves down near the middle of the row (19 + 21/2 ≈ 30
// of 60); files keep the name above the size.
constexpr double kFolderNameY = 19;
constexpr double kFileNameY = 10;
constexpr double kShiftDuration = 0.2;

void moveLabelToY(ui::Label& label, double y) {
    ui::Rect frame = label.frame();
    frame.origin.y = y;
    label.setFrame(frame);
}

}  // namespace

// The cell takes the full screen width. The labels start at x 60 and span width minus 70, leaving
// 10 points on the right. The edit button is made here but becomes the accessory only in edit
// mode.
std::shared_ptr<CloudServicesFilesTableViewCell> CloudServicesFilesTableViewCell::make() {
    auto cell = std::make_shared<CloudServicesFilesTableViewCell>(PrivateTag{});
    const double width = ui::Screen::mainScreen().bounds().size.width;
    cell->setFrame({{0, 0}, {width, kHeight}});
    cell->labelsContainerView_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {width, kHeight}});
    cell->iconImageView_ = std::make_shared<ui::ImageView>(ui::Rect{{10, 10}, {40, 40}});
    cell->fileNameLabel_ =
        std::make_shared<ui::Label>(ui::Rect{{60, kFileNameY}, {width - 70, 21}});
    cell->fileSizeLabel_ = std::make_shared<ui::Label>(ui::Rect{{60, 33}, {width - 70, 18}});
    cell->labelsContainerView_->addSubview(cell->iconImageView_);
    cell->labelsContainerView_->addSubview(cell->fileNameLabel_);
    cell->labelsContainerView_->addSubview(cell->fileSizeLabel_);
    cell->selectionImageView_ = std::make_shared<ui::ImageView>(ui::Rect{{8, 18}, {24, 24}});
    cell->selectionImageView_->setHidden(true);
    cell->nowPlayingImageView_ =
        std::make_shared<ui::ImageView>(ui::Rect{{width - 30, 22}, {16, 16}});
    cell->editAccessoryButton_ =
        std::make_shared<ui::Button>(ui::ButtonType::DetailDisclosure, ui::Rect{{0, 0}, {30, 30}});
    cell->contentView()->addSubview(cell->selectionImageView_);
    cell->contentView()->addSubview(cell->labelsContainerView_);
    cell->contentView()->addSubview(cell->nowPlayingImageView_);
    return cell;
}

CloudServicesFilesTableViewCell::CloudServicesFilesTableViewCell(PrivateTag)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kIdentifier) {}

void CloudServicesFilesTableViewCell::setMetaDataItem(
    std::shared_ptr<platform::services::CloudItemMetadata> item) {
    item_ = std::move(item);
    // A null item clears only the labels; the icon and the images keep what they showed before.
    if (!item_) {
        fileNameLabel_->setText("");
        fileSizeLabel_->setText("");
        return;
    }
    nowPlayingImageView_->setHidden(true);
    fileNameLabel_->setText(item_->filename());
    fileNameLabel_->setTextColor(ui::Color::blackColor());
    if (item_->isDirectory()) {
        iconImageView_->setImage(FileManager::sharedInstance().folderImage());
        fileSizeLabel_->setText("");
        moveLabelToY(*fileNameLabel_, kFolderNameY);
        return;
    }
    // Only file rows set the blue selection style here; folder rows return earlier and keep their
    // previous style.
    setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
    fileSizeLabel_->setText(FileManager::convertBytesToString(item_->size()));
    iconImageView_->setImage(FileManager::sharedInstance().getIconImageForExtension(
        platform::fnd::pathExtension(item_->filename())));
    moveLabelToY(*fileNameLabel_, kFileNameY);
}

void CloudServicesFilesTableViewCell::setEditModeCellWidthAnimated(bool editing, double cellWidth,
                                                                   bool animated) {
    if (!item_) {
        fileNameLabel_->setText("");
        fileSizeLabel_->setText("");
        selectionImageView_->setHidden(true);
        return;
    }
    nowPlayingImageView_->setHidden(true);
    const double contentWidth = contentView()->frame().size.width;
    // The content view's width is preferred. The caller's width is used only while the content
    // view has no width yet.
    const double width = contentWidth > 0 ? contentWidth : cellWidth;
    editFlag_ = editing;
    if (editing) {
        setAccessoryView(editAccessoryButton_);
        // On entering edit mode the button starts at alpha 0 and shift raises it to 1, so an
        // animated call fades it in. On leaving, it is removed as the accessory at once.
        editAccessoryButton_->setAlpha(0);
    } else {
        setAccessoryView(nullptr);
        editAccessoryButton_->setAlpha(1);
    }
    const auto shift = [this, editing, width] {
        const auto& utilities = UtilitiesManager::sharedInstance();
        selectionImageView_->setHidden(false);
        selectionImageView_->setImage(item_->selected() ? utilities.cellSelectedImage()
                                                        : utilities.cellUnSelectedImage());
        // Read out (and printed by the console) as the Files tab's rows are.
        selectionImageView_->setAccessibilityLabel(
            ui::localizedString(item_->selected() ? "Selected" : "Not Selected"));
        const double height = frame().size.height;
        if (editing) {
            // For example, a width of 320 puts the container at x 40 with width 280 while editing,
            // and at x 0 with width 320 otherwise.
            labelsContainerView_->setFrame(
                {{kSelectionWidth, 0}, {width - kSelectionWidth, height}});
            editAccessoryButton_->setAlpha(1);
        } else {
            labelsContainerView_->setFrame({{0, 0}, {width, height}});
            editAccessoryButton_->setAlpha(0);
        }
        fileNameLabel_->setOpaque(false);
        if (!editing) selectionImageView_->setHidden(true);
    };
    if (animated)
        ui::View::animateWithDuration(kShiftDuration, shift);
    else
        shift();
    // Rows show no highlight while editing and go back to blue afterward, folders included.
    setSelectionStyle(editing ? ui::TableViewCellSelectionStyle::None
                              : ui::TableViewCellSelectionStyle::Blue);
}

}  // namespace corvanella
