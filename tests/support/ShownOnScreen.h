#pragma once
// Alerts, action sheets and popovers are listed process-wide while shown: what one case leaves on
// screen is closed before the next case of the same test program, as a person would close it.

#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/PopoverController.h"

namespace corvanella::test {

inline void closeShownOverlays() {
    for (const auto& sheet : platform::ui::ActionSheet::shownSheets())
        sheet->dismissWithClickedButtonIndexAnimated(-1, false);
    for (const auto& alert : platform::ui::AlertView::shownAlerts())
        alert->dismissWithClickedButtonIndexAnimated(-1, false);
    for (const auto& popover : platform::ui::PopoverController::visiblePopovers())
        popover->dismissPopoverAnimated(false);
}

}  // namespace corvanella::test
