#pragma once
// One subtitle cue: when it shows, when it goes, and its text (lines joined by a line feed,
// markup removed).

#include <string>

namespace corvanella {

class VLSRTItem {
  public:
    VLSRTItem() { resetAllValuesToDefault(); }
    VLSRTItem(double start, double end, std::string text)
        : startTime(start), endTime(end), dialog(std::move(text)) {}

    void resetAllValuesToDefault() {
        startTime = 0;
        endTime = 0;
        dialog.clear();
    }
    void replaceDataByDataFromItem(const VLSRTItem& item) { *this = item; }

    double startTime;  // seconds from the start of the movie
    double endTime;
    std::string dialog;
};

}  // namespace corvanella
