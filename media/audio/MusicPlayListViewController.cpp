#include "media/audio/MusicPlayListViewController.h"

#include "core/filestore/FileItem.h"
#include "media/audio/MusicPlayListTablelViewCell.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/TableView.h"

namespace corvanella {

namespace ui = platform::ui;

MusicPlayListViewController::MusicPlayListViewController()
    : ViewController("MusicPlayListViewController") {
    setTitle(ui::localizedString("Now Playing"));
}

MusicPlayListViewController::~MusicPlayListViewController() {
    if (tableView_) {
        tableView_->setDataSource(nullptr);
        tableView_->setDelegate(nullptr);
    }
}

void MusicPlayListViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    tableView_ = std::make_shared<ui::TableView>(view()->bounds());
    tableView_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth |
                                    ui::kViewAutoresizingFlexibleHeight);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    view()->addSubview(tableView_);
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withSystemItem(
        ui::BarButtonSystemItem::Done, [this](ui::BarButtonItem&) {
            if (player_) player_->musicPlayListViewControllerDoneButtonTapped(*this);
        }));
}

void MusicPlayListViewController::reloadData() {
    if (tableView_) tableView_->reloadData();
}

std::size_t MusicPlayListViewController::tableViewNumberOfRowsInSection(ui::TableView&,
                                                                        std::size_t) {
    return filesListArray_ ? filesListArray_->size() : 0;
}

std::shared_ptr<ui::TableViewCell> MusicPlayListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    auto cell = MusicPlayListTablelViewCell::make();
    const auto& item = (*filesListArray_)[indexPath.row];
    cell->numberLabel()->setText(std::to_string(indexPath.row + 1));
    cell->nameLabel()->setText(item->name());
    cell->textLabel()->setText(item->name());
    const bool playing = long(indexPath.row) == playingItemIndex_;
    cell->playingImageView()->setHidden(!playing);
    if (playing) cell->setAccessoryType(ui::TableViewCellAccessoryType::Checkmark);
    return cell;
}

void MusicPlayListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&,
                                                                   const ui::IndexPath& indexPath) {
    if (!filesListArray_ || indexPath.row >= filesListArray_->size() || !player_) return;
    player_->musicPlayListViewControllerDidSelectFileItem(*this, (*filesListArray_)[indexPath.row]);
}

}  // namespace corvanella
