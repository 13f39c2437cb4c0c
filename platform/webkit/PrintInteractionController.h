#pragma once
// Stands in for the platform's print controller with a web view's print formatter: there is no
// printer here, so a print job is printed to PDF by the engine and the file is put in the
// folder "Printed" under the home, named after the job (a free name: nothing is replaced). The
// completion is told whether the job completed, and the error when it failed. Main thread.

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"

namespace platform::web {

class WebView;

class PrintInteractionController {
  public:
    using Completion = std::function<void(bool completed, const std::optional<fnd::Error>&)>;

    static bool isPrintingAvailable() { return true; }
    static std::string printedFolderPath();
    // Prints `view`'s page as the job `jobName`; answers the PDF's path when it was written.
    static std::optional<std::string> printWebView(WebView& view, const std::string& jobName,
                                                   const Completion& completion);
};

}  // namespace platform::web
