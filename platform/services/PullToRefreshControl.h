#pragma once
// Pull-to-refresh for a table: a control laid above the table's rows. Pulling the table down
// (or a trigger from the code) shows it refreshing and sends "value changed" to its actions;
// the owner stops it when the refresh has ended. Main thread only.

#include <memory>

#include "platform/uikit/Control.h"

namespace platform::ui {
class TableView;
}

namespace platform::services {

class PullToRefreshControl : public ui::Control {
  public:
    static constexpr double kHeight = 60;

    // A control added to `table`, above its first row.
    static std::shared_ptr<PullToRefreshControl> addToTable(ui::TableView& table);

    bool refreshing() const { return refreshing_; }
    // Starts a refresh as a pull would; nothing while one runs.
    void triggerRefresh();
    void stopAnimating() { refreshing_ = false; }

    // A finger pulling the table down.
    void simulatePull() { triggerRefresh(); }

    using ui::Control::Control;

  private:
    bool refreshing_ = false;
};

}  // namespace platform::services
