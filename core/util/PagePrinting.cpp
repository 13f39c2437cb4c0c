/*
 * Makes the print job's two callbacks for a web page: a formatter that asks the page for its PDF
 * only when called, and a completion that logs a failed job.
 */
#include "core/util/PagePrinting.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Strings.h"
#include "platform/webkit/WebView.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace services = platform::services;

services::PrintInteractionController::Formatter webPagePDF(
    std::weak_ptr<platform::web::WebView> page) {
    return [page = std::move(page)]() -> std::optional<fnd::Value::Data> {
        const auto held = page.lock();
        // A page freed before the job prints gives no data.
        if (!held) return std::nullopt;
        return held->printToPDF();
    };
}

services::PrintInteractionController::Completion logPrintFailure() {
    return [](services::PrintInteractionController&, bool completed, const fnd::Error* error) {
        // A job that ends uncompleted but without an error logs nothing.
        if (!completed && error)
            fnd::logLine(fnd::formatString("Print failed - domain: %@ error code %ld",
                                           {error->domain, static_cast<long long>(error->code)}));
    };
}

}  // namespace corvanella
