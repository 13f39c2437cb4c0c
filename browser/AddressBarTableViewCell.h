#pragma once
// A row of the address bar's history matches: the page's title above its address. Made from the
// interface file "AddressBarTableViewCell" (registered on first use). Main thread only.

#include <memory>

#include "platform/uikit/TableViewCell.h"

namespace platform::ui {
class Label;
}

namespace corvanella {

class AddressBarTableViewCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "AddressBarTableViewCell";

    AddressBarTableViewCell();
    // A new cell from the interface file.
    static std::shared_ptr<AddressBarTableViewCell> make();

    const std::shared_ptr<platform::ui::Label>& pageTitleLabel() const { return pageTitleLabel_; }
    const std::shared_ptr<platform::ui::Label>& linkLabel() const { return linkLabel_; }

  private:
    std::shared_ptr<platform::ui::Label> pageTitleLabel_;
    std::shared_ptr<platform::ui::Label> linkLabel_;
};

}  // namespace corvanella
