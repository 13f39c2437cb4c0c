#pragma once
// Stands in for the platform's shared print controller. This machine has no printer: a job
// presented here is "printed" by taking the formatter's PDF and writing it into the folder
// "Printed" under the home, named after the job (one safe component, a free name: nothing is
// replaced), and keeping it, with the job's settings and where its options were shown from
// ("screen", "rect" or "barButtonItem"), in the sharing kit's record (service "Print"), where
// the console and tests read it. A formatter that gives no PDF, or a file that
// cannot be written, ends the job uncompleted with an error. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/Geometry.h"

namespace platform::ui {
class BarButtonItem;
class View;
}  // namespace platform::ui

namespace platform::services {

enum class PrintInfoDuplex { None = 0, LongEdge = 1, ShortEdge = 2 };
enum class PrintInfoOutputType { General = 0, Photo = 1, Grayscale = 2 };

struct PrintInfo {
    std::string jobName;
    PrintInfoDuplex duplex = PrintInfoDuplex::None;
    PrintInfoOutputType outputType = PrintInfoOutputType::General;
};

class PrintInteractionController;

class PrintInteractionControllerDelegate {
  public:
    virtual ~PrintInteractionControllerDelegate() = default;
    virtual void printInteractionControllerDidDismissPrinterOptions(PrintInteractionController&) {}
};

class PrintInteractionController {
  public:
    // The job's end: whether it completed, and the error when it failed.
    using Completion =
        std::function<void(PrintInteractionController&, bool completed, const fnd::Error* error)>;
    // What is printed: the pages as PDF, or none when nothing can be formatted.
    using Formatter = std::function<std::optional<fnd::Value::Data>()>;

    static PrintInteractionController& sharedPrintController();
    static bool isPrintingAvailable() { return true; }
    static std::string printedFolderPath();

    void setDelegate(PrintInteractionControllerDelegate* delegate) { delegate_ = delegate; }
    void setPrintInfo(PrintInfo info) { printInfo_ = std::move(info); }
    const PrintInfo& printInfo() const { return printInfo_; }
    void setShowsPageRange(bool shows) { showsPageRange_ = shows; }
    bool showsPageRange() const { return showsPageRange_; }
    void setPrintFormatter(Formatter formatter) { formatter_ = std::move(formatter); }

    void presentAnimated(bool animated, Completion completion);
    void presentFromRectInViewAnimated(const ui::Rect& rect, const std::shared_ptr<ui::View>& view,
                                       bool animated, Completion completion);
    void presentFromBarButtonItemAnimated(const std::shared_ptr<ui::BarButtonItem>& item,
                                          bool animated, Completion completion);

  private:
    PrintInteractionController() = default;
    void print(Completion completion, const char* presentedFrom);

    PrintInteractionControllerDelegate* delegate_ = nullptr;
    PrintInfo printInfo_;
    bool showsPageRange_ = false;
    Formatter formatter_;
};

}  // namespace platform::services
