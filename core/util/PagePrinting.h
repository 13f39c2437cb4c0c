#pragma once
// What the browser and the document viewer hand the shared print controller for a web page:
// the page's PDF, taken when the job prints (none once the page is gone), and a completion that
// logs a failed job.

#include <memory>

#include "platform/services/PrintInteractionController.h"

namespace platform::web {
class WebView;
}

namespace corvanella {

platform::services::PrintInteractionController::Formatter webPagePDF(
    std::weak_ptr<platform::web::WebView> page);

platform::services::PrintInteractionController::Completion logPrintFailure();

}  // namespace corvanella
