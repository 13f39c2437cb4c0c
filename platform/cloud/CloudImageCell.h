#pragma once
// The cloud client's image cell: one row showing a service's logo (and its name, for readers
// that do not see images). Its reuse identifier is the class name. Main thread only.

#include <memory>

#include "platform/uikit/TableViewCell.h"

namespace platform::services {

class CloudImageCell : public ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "CloudImageCell";
    CloudImageCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kIdentifier) {}
};

}  // namespace platform::services
