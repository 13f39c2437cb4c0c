#include "core/views/TableScreen.h"

#include "platform/uikit/Screen.h"
#include "platform/uikit/ViewController.h"

namespace corvanella {

namespace ui = platform::ui;

std::shared_ptr<ui::TableView> loadTableScreenView(ui::ViewController& screen,
                                                   ui::TableViewDataSource* dataSource,
                                                   ui::TableViewDelegate* delegate,
                                                   ui::TableViewStyle style) {
    auto root = std::make_shared<ui::View>(ui::Screen::mainScreen().bounds());
    auto table = std::make_shared<ui::TableView>(root->bounds(), style);
    // The root is placed between the bars: the table follows it, so its last rows can be reached.
    table->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth |
                               ui::kViewAutoresizingFlexibleHeight);
    table->setDataSource(dataSource);
    table->setDelegate(delegate);
    root->addSubview(table);
    screen.setView(root);
    return table;
}

}  // namespace corvanella
