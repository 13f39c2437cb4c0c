#pragma once
// The view every table screen of the engine loads, as their interface files lay it out: a view
// as large as the screen, filled by one table whose data source and delegate is the screen.

#include <memory>

#include "platform/uikit/TableView.h"

namespace platform::ui {
class ViewController;
}

namespace corvanella {

// Gives `screen` its view and answers the table in it.
std::shared_ptr<platform::ui::TableView> loadTableScreenView(
    platform::ui::ViewController& screen, platform::ui::TableViewDataSource* dataSource,
    platform::ui::TableViewDelegate* delegate,
    platform::ui::TableViewStyle style = platform::ui::TableViewStyle::Plain);

}  // namespace corvanella
