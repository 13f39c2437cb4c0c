/*
 * Shows one alert per run of failed writes, naming what the store holds and giving the error's own
 * description; a successful write ends the run.
 */
#include "core/util/SaveFailureNotice.h"

#include <memory>

#include "platform/foundation/Strings.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace ui = platform::ui;

void SaveFailureNotice::written(const std::optional<platform::fnd::Error>& failure) {
    if (!failure) {
        told_ = false;
        return;
    }
    // Example: the writes fail, fail, succeed, fail show an alert on the first and the fourth
    // only.
    if (told_) return;
    told_ = true;
    std::make_shared<ui::AlertView>(
        ui::localizedString("Not Saved"),
        platform::fnd::formatString(
            ui::localizedString("%@ could not be saved: %@.\nAnother try is made with the next "
                                "change."),
            {ui::localizedString(what_), failure->localizedDescription}),
        nullptr, ui::localizedString("Ok"))
        ->show();
}

}  // namespace corvanella
