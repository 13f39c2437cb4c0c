#include "media/video/MoviePlayListViewController.h"

#include "core/filestore/FileItem.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TableViewCell.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

MoviePlayListViewController::MoviePlayListViewController()
    : ViewController("MoviePlayListViewController") {
    setTitle(ui::localizedString("Playlist"));
}

MoviePlayListViewController::~MoviePlayListViewController() {
    if (mainTableView_) {
        mainTableView_->setDataSource(nullptr);
        mainTableView_->setDelegate(nullptr);
    }
}

void MoviePlayListViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    mainTableView_ = std::make_shared<ui::TableView>(view()->bounds());
    mainTableView_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth |
                                        ui::kViewAutoresizingFlexibleHeight);
    mainTableView_->setDataSource(this);
    mainTableView_->setDelegate(this);
    view()->addSubview(mainTableView_);
    navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::withTitle(ui::localizedString("Done"), ui::BarButtonItemStyle::Done,
                                     [this](ui::BarButtonItem&) { doneButtonTapped(); }));
}

void MoviePlayListViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    reload();
}

void MoviePlayListViewController::reload() {
    if (mainTableView_) mainTableView_->reloadData();
}

void MoviePlayListViewController::doneButtonTapped() {
    if (delegate_) delegate_->moviePlayListViewControllerDoneButtonTapped(*this);
}

std::size_t MoviePlayListViewController::tableViewNumberOfRowsInSection(ui::TableView&,
                                                                        std::size_t) {
    return filesListArray_ ? filesListArray_->size() : 0;
}

std::shared_ptr<ui::TableViewCell> MoviePlayListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default,
                                                    "MoviePlayListTablelViewCell");
    const auto& item = (*filesListArray_)[indexPath.row];
    const bool playing = int(indexPath.row) == playingItemIndex_;
    const std::string number =
        playing ? std::string("▶") : fnd::formatString("%ld:", {long(indexPath.row + 1)});
    cell->textLabel()->setText(number + " " + fnd::stringByDeletingPathExtension(item->name()));
    cell->textLabel()->setTextColor(item->isCorruptFlag() ? ui::Color::redColor()
                                                          : ui::Color::blackColor());
    return cell;
}

void MoviePlayListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                   const ui::IndexPath& indexPath) {
    table.deselectRowAtIndexPathAnimated(indexPath, true);
    if (!filesListArray_ || indexPath.row >= filesListArray_->size() || !delegate_) return;
    delegate_->moviePlayListViewControllerDidSelectFileItem(*this,
                                                            (*filesListArray_)[indexPath.row]);
}

}  // namespace corvanella
