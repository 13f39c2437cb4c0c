#include "platform/services/PrintInteractionController.h"

#include "platform/services/ShareServices.h"

namespace platform::services {

PrintInteractionController& PrintInteractionController::sharedPrintController() {
    static PrintInteractionController controller;
    return controller;
}

void PrintInteractionController::presentAnimated(bool, Completion completion) {
    print(std::move(completion));
}

void PrintInteractionController::presentFromRectInViewAnimated(const ui::Rect&,
                                                               const std::shared_ptr<ui::View>&,
                                                               bool, Completion completion) {
    print(std::move(completion));
}

void PrintInteractionController::print(Completion completion) {
    auto pdf = formatter_ ? formatter_() : std::nullopt;
    if (delegate_) delegate_->printInteractionControllerDidDismissPrinterOptions(*this);
    if (!pdf || pdf->empty()) {
        fnd::Error error;
        error.domain = "UIPrintErrorDomain";
        error.code = 3;  // no content
        error.localizedDescription = "The item could not be printed.";
        if (completion) completion(*this, false, &error);
        return;
    }
    ShareServices::shared().record(
        {"Print",
         "print",
         {{"jobName", printInfo_.jobName},
          {"duplex", static_cast<std::int64_t>(printInfo_.duplex)},
          {"outputType", static_cast<std::int64_t>(printInfo_.outputType)},
          {"showsPageRange", showsPageRange_},
          {"pdf", std::move(*pdf)}}});
    if (completion) completion(*this, true, nullptr);
}

}  // namespace platform::services
