/*
 * Shows a "Get Info" table of two grouped sections with one row each. viewWillAppear measures the
 * download's address, and that size then drives both the first row's height and its text view's
 * frame, so it must run before the table asks for rows. Every row reuses one cell type, whose
 * single non-editable text view is resized and refilled per section. The first section holds the
 * address. The second holds the destination folder's last component, or "Files" for the Documents
 * root. The destructor detaches the table's callbacks from the controller.
 */
#include "downloads/DownloadInfoViewController.h"

#include "core/filestore/FileItem.h"
#include "core/views/TableScreen.h"
#include "downloads/DownloadItem.h"
#include "platform/foundation/Path.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TextMetrics.h"
#include "platform/uikit/TextView.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// Fixed height of the folder row in section 1.
constexpr double kFolderRowHeight = 44;

}  // namespace

// Constructing through make is the only way to get a cell with its text view attached: outside
// code cannot name PrivateTag.
std::shared_ptr<DownloadInfoTablelViewCell> DownloadInfoTablelViewCell::make() {
    auto cell = std::make_shared<DownloadInfoTablelViewCell>(PrivateTag{});
    cell->contentView()->addSubview(cell->linkLabel_);
    return cell;
}

DownloadInfoTablelViewCell::DownloadInfoTablelViewCell(PrivateTag)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kIdentifier),
      linkLabel_(std::make_shared<ui::TextView>(ui::Rect{{10, 5}, {280, 34}})) {
    linkLabel_->setEditable(false);
}

DownloadInfoViewController::DownloadInfoViewController()
    : ui::ViewController("DownloadInfoViewController") {}

// Clears the table's pointers back to this controller, so that a table still held elsewhere cannot
// call into a destroyed object.
DownloadInfoViewController::~DownloadInfoViewController() {
    if (mainTableView_) {
        mainTableView_->setDataSource(nullptr);
        mainTableView_->setDelegate(nullptr);
    }
}

void DownloadInfoViewController::loadView() {
    mainTableView_ = loadTableScreenView(*this, this, this, ui::TableViewStyle::Grouped);
}

void DownloadInfoViewController::viewWillAppear(bool) {
    // Loads the view first, so mainTableView_ exists before it is reloaded below.
    view();
    setTitle(downloadItem_ ? downloadItem_->fileItem()->name() : std::string());
    if (ui::Device::currentDevice().userInterfaceIdiom() == ui::UserInterfaceIdiom::Tablet)
        setPreferredContentSize({320, 500});
    // Measured in bold 16-point text at kTextWidth with an effectively unbounded height. Without
    // an item the size is zero, which still gets the 10 added below.
    linkLabelSize_ = downloadItem_ ? ui::sizeOfTextConstrainedToSize(
                                         downloadItem_->urlString(),
                                         ui::Font::boldSystemFontOfSize(16), {kTextWidth, 9999})
                                   : ui::Size{};
    linkLabelSize_.height += 10;
    mainTableView_->reloadData();
}

void DownloadInfoViewController::viewWillDisappear(bool) {
    mainTableView_->reloadData();
}

ui::InterfaceOrientationMask DownloadInfoViewController::supportedInterfaceOrientations() const {
    return ui::kInterfaceOrientationMaskAll;
}

std::optional<double> DownloadInfoViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    // For example, a measured address 40 high is stored as 50, so the row is 65. The folder row is
    // always 44.
    return indexPath.section == 0 ? linkLabelSize_.height + 15 : kFolderRowHeight;
}

std::shared_ptr<ui::TableViewCell> DownloadInfoViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    // A dequeued cell of another type casts to null and is replaced, just like no cell at all.
    auto cell = std::dynamic_pointer_cast<DownloadInfoTablelViewCell>(
        table.dequeueReusableCellWithIdentifier(DownloadInfoTablelViewCell::kIdentifier));
    if (!cell) cell = DownloadInfoTablelViewCell::make();
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    const auto& link = cell->linkLabel();
    link->setTextColor(ui::Color::grayColor());
    // Keeps the origin and sets only the size, because a reused cell may carry the other section's
    // height.
    const ui::Point origin = link->frame().origin;
    if (indexPath.section == 0) {
        // Only the address row takes touches, so its text can be selected and copied.
        link->setUserInteractionEnabled(true);
        link->setFrame({origin, {kTextWidth, linkLabelSize_.height}});
        link->setText(downloadItem_ ? downloadItem_->urlString() : std::string());
    } else {
        link->setUserInteractionEnabled(false);
        link->setFrame({origin, {kTextWidth, 40}});
        const std::string folder =
            downloadItem_ ? downloadItem_->fileItem()->folderPath().value_or("") : std::string();
        // An empty folder path is the Documents root, shown as "Files".
        link->setText(folder.empty() ? "Files" : fnd::lastPathComponent(folder));
    }
    return cell;
}

}  // namespace corvanella
