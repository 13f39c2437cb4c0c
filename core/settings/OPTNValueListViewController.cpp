/*
 * Shows a multiple-choice row's titles in a grouped table built in viewDidLoad. It checks the row
 * whose value equals the stored value, or the row's default when nothing is stored. A tap writes
 * the picked value through the shared settings store. The row and the store must be set before the
 * view appears; without a store nothing is read or written, and the default is the one checked.
 */
#include "core/settings/OPTNValueListViewController.h"

#include "core/names/SettingsKeys.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/View.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

constexpr const char* kValueCellIdentifier = "OPTNValueListCell";

}  // namespace

OPTNValueListViewController::OPTNValueListViewController()
    : ViewController("OPTNSpecifierValuesView") {}

// The table can outlive this controller through the shared pointer that tableView() hands out, so
// its data source and delegate are cleared here first.
OPTNValueListViewController::~OPTNValueListViewController() {
    if (tableView_) {
        tableView_->setDataSource(nullptr);
        tableView_->setDelegate(nullptr);
    }
}

void OPTNValueListViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    tableView_ = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Grouped);
    tableView_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth |
                                    ui::kViewAutoresizingFlexibleHeight);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    view()->addSubview(tableView_);
}

// Title and checkmarks are refreshed on every appearance, so a value changed elsewhere shows when
// the list comes back.
void OPTNValueListViewController::viewWillAppear(bool animated) {
    if (currentRow_) setTitle(currentRow_->title());
    if (tableView_) tableView_->reloadData();
    ViewController::viewWillAppear(animated);
}

fnd::Value OPTNValueListViewController::currentValue() const {
    fnd::Value stored =
        settingsStore_ ? settingsStore_->objectForKey(currentRow_->key()) : fnd::Value();
    // Example: nothing stored and a row default of "1" means the entry whose value is "1" gets the
    // checkmark.
    return stored.isNull() ? currentRow_->defaultValue() : stored;
}

std::size_t OPTNValueListViewController::tableViewNumberOfRowsInSection(ui::TableView&,
                                                                        std::size_t) {
    return currentRow_ ? currentRow_->multipleTitles().size() : 0;
}

std::shared_ptr<ui::TableViewCell> OPTNValueListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kValueCellIdentifier);
    if (!cell)
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default,
                                                   kValueCellIdentifier);
    const auto titles = currentRow_->multipleTitles();
    const auto values = currentRow_->multipleValues();
    cell->textLabel()->setText(titles[indexPath.row]);
    // Rows past the end of the value list never get a checkmark.
    const bool checked =
        indexPath.row < values.size() && isSameSettingValue(values[indexPath.row], currentValue());
    cell->setAccessoryType(checked ? ui::TableViewCellAccessoryType::Checkmark
                                   : ui::TableViewCellAccessoryType::None);
    return cell;
}

void OPTNValueListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                   const ui::IndexPath& indexPath) {
    table.deselectRowAtIndexPathAnimated(indexPath, true);
    const auto values = currentRow_->multipleValues();
    if (indexPath.row >= values.size() || !settingsStore_) return;
    const fnd::Value& picked = values[indexPath.row];
    // Tapping the checked row returns here, so nothing is written, synchronized or announced.
    if (isSameSettingValue(picked, currentValue())) return;
    const std::string key = currentRow_->key();
    settingsStore_->setObjectForKey(picked, key);
    settingsStore_->synchronize();
    table.reloadData();
    // The key goes out as the object and the key-to-value pair as the user info, which is the
    // shape SettingsManager::settingChangedNotification reads back.
    fnd::NotificationCenter::defaultCenter().postNotificationName(kAppSettingChangedNotification,
                                                                  key, {{key, picked}});
}

}  // namespace corvanella
