#pragma once
// A pie chart on the headless screen: a view given its slice colours and then its slices, each a
// fraction of the whole with a name, drawn in the order given. Nothing is painted; the slices
// are kept for whoever reads the screen. Main thread only.

#include <string>
#include <vector>

#include "platform/uikit/Color.h"
#include "platform/uikit/View.h"

namespace corvanella {

class PieChartView : public platform::ui::View {
  public:
    struct Slice {
        double value;  // a fraction of the whole
        std::string name;
        platform::ui::Color color;
    };

    using View::View;

    // Slice i takes colour i (cycling through the list).
    void setColors(std::vector<platform::ui::Color> colors) { colors_ = std::move(colors); }
    void addSliceWithValueName(double value, std::string name);
    const std::vector<Slice>& slices() const { return slices_; }

  private:
    std::vector<platform::ui::Color> colors_;
    std::vector<Slice> slices_;
};

}  // namespace corvanella
