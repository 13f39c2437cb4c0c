#pragma once
// Alerts and action sheets are listed process-wide while shown: what one case leaves on screen
// is closed before the next case of the same test program, as a person would close it.

#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/AlertView.h"

namespace corvanella::test {

inline void closeShownAlertsAndSheets() {
    for (const auto& sheet : platform::ui::ActionSheet::shownSheets())
        sheet->dismissWithClickedButtonIndexAnimated(-1, false);
    for (const auto& alert : platform::ui::AlertView::shownAlerts())
        alert->dismissWithClickedButtonIndexAnimated(-1, false);
}

}  // namespace corvanella::test
