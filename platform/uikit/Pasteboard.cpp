#include "platform/uikit/Pasteboard.h"

namespace platform::ui {

// Answers the one process-wide pasteboard, built on first use.
Pasteboard& Pasteboard::generalPasteboard() {
    static Pasteboard pasteboard;
    return pasteboard;
}

}  // namespace platform::ui
