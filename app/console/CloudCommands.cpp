/*
 * Two console commands. One looks among a table's direct subviews for its pull-to-refresh control
 * and fires a simulated pull. The other stores a string in the standard user defaults and
 * synchronizes at once. Both answer an empty outcome on success and a one-line error otherwise.
 */
#include "app/console/CloudCommands.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/services/PullToRefreshControl.h"
#include "platform/uikit/TableView.h"

namespace corvanella::console {

namespace {

namespace svc = platform::services;
namespace ui = platform::ui;

svc::PullToRefreshControl* refreshControlOf(ui::TableView& table) {
    for (const auto& subview : table.subviews())
        if (auto* control = dynamic_cast<svc::PullToRefreshControl*>(subview.get())) return control;
    return nullptr;
}

}  // namespace

CommandOutcome pullToRefresh(const Screen& screen) {
    // Tables are tried from the back of the list, so the front-most comes first; tables already
    // gone are skipped, but the first live one decides, with no fallback to the tables behind it.
    for (auto it = screen.tables.rbegin(); it != screen.tables.rend(); ++it) {
        const auto table = it->lock();
        if (!table) continue;
        auto* control = refreshControlOf(*table);
        if (!control) return {"the table on the screen does not refresh when pulled"};
        if (!control->enabled()) return {"the table's pull to refresh is disabled"};
        control->simulatePull();
        return {};
    }
    return {"nothing on the screen can be pulled"};
}

CommandOutcome writeDefault(const std::string& key, const std::string& text) {
    if (key.empty()) return {"a default needs a key"};
    auto& defaults = platform::fnd::UserDefaults::standardUserDefaults();
    if (!defaults.setStringForKey(text, key)) return {"the user defaults cannot hold that text"};
    if (!defaults.synchronize()) return {"the user defaults could not be written"};
    return {};
}

}  // namespace corvanella::console
