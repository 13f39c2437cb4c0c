/*
 * Builds the address bar's history row cells through the interface-file machinery: make registers
 * a factory under kNibName once, then asks UtilitiesManager for a cell made from it.
 */
#include "browser/AddressBarTableViewCell.h"

#include "core/util/UtilitiesManager.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"

namespace corvanella {

namespace ui = platform::ui;

// The link label starts at y 26, just below the title's 4 plus 22.
AddressBarTableViewCell::AddressBarTableViewCell()
    : TableViewCell(ui::TableViewCellStyle::Default, kNibName),
      pageTitleLabel_(std::make_shared<ui::Label>(ui::Rect{{10, 4}, {300, 22}})),
      linkLabel_(std::make_shared<ui::Label>(ui::Rect{{10, 26}, {300, 20}})) {}

std::shared_ptr<AddressBarTableViewCell> AddressBarTableViewCell::make() {
    if (!ui::Nib::isRegistered(kNibName)) {
        // The labels are added to the content view here and not in the constructor, so a cell
        // built directly shows neither.
        ui::Nib::registerFactory(kNibName, [](platform::fnd::Object*) {
            auto cell = std::make_shared<AddressBarTableViewCell>();
            cell->contentView()->addSubview(cell->pageTitleLabel_);
            cell->contentView()->addSubview(cell->linkLabel_);
            return ui::Nib::Objects{cell};
        });
    }
    return UtilitiesManager::createNewCellFromNibWithIdentifierAndNibNamedWithClass<
        AddressBarTableViewCell>(kNibName, kNibName);
}

}  // namespace corvanella
