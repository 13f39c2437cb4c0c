/*
 * Appends a slice whose colour is picked by the slice's index modulo the colour list, or gray when
 * no colours were set.
 */
#include "core/diskspace/PieChartView.h"

namespace corvanella {

void PieChartView::addSliceWithValueName(double value, std::string name) {
    const platform::ui::Color color = colors_.empty() ? platform::ui::Color::grayColor()
                                                      : colors_[slices_.size() % colors_.size()];
    slices_.push_back({value, std::move(name), color});
}

}  // namespace corvanella
