/*
 * Shows the file manager's one-button alerts, localizing title and message first and posting the
 * alert to the main run loop when called from another thread.
 */
#include "filemanager/FileAlerts.h"

#include <memory>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

void showFileAlert(std::string_view title, std::string_view message) {
    // The lambda holds localized string copies, so the caller's string_views need not outlive a
    // posted call.
    auto show = [title = ui::localizedString(title), message = ui::localizedString(message)] {
        std::make_shared<ui::AlertView>(title, message, nullptr, ui::localizedString("Ok"))->show();
    };
    if (fnd::RunLoop::main().isMainThread())
        show();
    else
        fnd::RunLoop::main().post(std::move(show));
}

void showFileErrorAlert(std::string_view reason) {
    showFileAlert("Error",
                  fnd::formatString("%@\n%@", {ui::localizedString("An error occurred"), reason}));
}

}  // namespace corvanella
