#pragma once
// The value list of a multiple-choice settings row (interface file "OPTNSpecifierValuesView"):
// one row per title, the current value checked. Picking another value stores it, synchronizes
// the store and announces it with "kAppSettingChanged"; picking the checked one changes nothing.
// Main thread only.

#include <memory>
#include <optional>

#include "core/settings/OPTNSchemaRow.h"
#include "core/settings/OPTNSettingsStore.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/ViewController.h"

namespace corvanella {

class OPTNValueListViewController : public platform::ui::ViewController,
                                    public platform::ui::TableViewDataSource,
                                    public platform::ui::TableViewDelegate {
  public:
    OPTNValueListViewController();
    ~OPTNValueListViewController() override;

    void setCurrentRow(OPTNSchemaRow row) { currentRow_ = std::move(row); }
    void setSettingsStore(std::shared_ptr<OPTNSettingsStore> store) {
        settingsStore_ = std::move(store);
    }
    const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    std::size_t tableViewNumberOfRowsInSection(platform::ui::TableView&, std::size_t) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                          const platform::ui::IndexPath& indexPath) override;

  private:
    platform::fnd::Value currentValue() const;

    std::optional<OPTNSchemaRow> currentRow_;
    std::shared_ptr<OPTNSettingsStore> settingsStore_;
    std::shared_ptr<platform::ui::TableView> tableView_;
};

}  // namespace corvanella
