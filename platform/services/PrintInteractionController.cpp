/*
 * Carries out a print job with no device. print asks the formatter for PDF bytes and tells the
 * delegate the options were dismissed. It then writes the PDF into the Printed folder and records
 * the job with the sharing services. The three present methods differ only in the origin label
 * they pass along. The completion is called synchronously, with an error for missing content or a
 * failed write.
 */
#include "platform/services/PrintInteractionController.h"

#include <cerrno>
#include <span>

#include "platform/foundation/ConfinedFolder.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/Strings.h"
#include "platform/services/ShareServices.h"

namespace platform::services {

namespace {

// Writes the PDF into `folder` as "<job>.pdf", or "<job> (N).pdf" when that name is taken.
std::optional<fnd::Error> writePrinted(const std::string& folder, const std::string& jobName,
                                       const fnd::Value::Data& pdf) {
    fnd::Error error;
    if (!fnd::FileManager::createDirectoryAtPath(folder, true, &error)) return error;
    const auto printed = fnd::ConfinedFolder::open(folder, &error);
    if (!printed) return error;
    // The job's name comes from a page: one safe component.
    std::string name = jobName.empty() ? "Untitled" : jobName;
    // Slashes and NULs would split or cut the file name, so they become underscores.
    for (char& c : name)
        if (c == '/' || c == '\0') c = '_';
    // A leading dot gets a prefix, so ".hidden" becomes "_.hidden".
    if (name.starts_with(".")) name.insert(0, "_");
    for (int copy = 0;; ++copy) {
        // Job "Report" tries "Report.pdf", then "Report (1).pdf", "Report (2).pdf" and so on while
        // each commit reports EEXIST.
        const std::string file =
            copy == 0 ? name + ".pdf" : fnd::formatString("%@ (%d).pdf", {name, copy});
        auto pending = printed->createFile(file, &error);
        if (!pending) return error;
        if (auto failed = pending->write(std::span(pdf))) return failed;
        const auto committed = pending->commit();
        // No error from the commit means the file is in place.
        if (!committed) return std::nullopt;
        if (committed->code != EEXIST) return committed;
    }
}

}  // namespace

std::string PrintInteractionController::printedFolderPath() {
    return fnd::homeDirectory() + "/Printed";
}

PrintInteractionController& PrintInteractionController::sharedPrintController() {
    // One instance per process, made on first use; the constructor is private.
    static PrintInteractionController controller;
    return controller;
}

void PrintInteractionController::presentAnimated(bool, Completion completion) {
    print(std::move(completion), "screen");
}

void PrintInteractionController::presentFromRectInViewAnimated(const ui::Rect&,
                                                               const std::shared_ptr<ui::View>&,
                                                               bool, Completion completion) {
    print(std::move(completion), "rect");
}

void PrintInteractionController::presentFromBarButtonItemAnimated(
    const std::shared_ptr<ui::BarButtonItem>&, bool, Completion completion) {
    print(std::move(completion), "barButtonItem");
}

void PrintInteractionController::print(Completion completion, const char* presentedFrom) {
    // An unset formatter counts as no content.
    auto pdf = formatter_ ? formatter_() : std::nullopt;
    // The delegate hears that the options were dismissed before the outcome, on success and
    // failure alike.
    if (delegate_) delegate_->printInteractionControllerDidDismissPrinterOptions(*this);
    if (!pdf || pdf->empty()) {
        fnd::Error error;
        error.domain = "UIPrintErrorDomain";
        error.code = 3;  // no content
        error.localizedDescription = "The item could not be printed.";
        if (completion) completion(*this, false, &error);
        return;
    }
    if (auto failed = writePrinted(printedFolderPath(), printInfo_.jobName, *pdf)) {
        if (completion) completion(*this, false, &*failed);
        return;
    }
    // The PDF bytes are moved into the record, and the local copy is not used afterwards.
    ShareServices::shared().record(
        {"Print",
         "print",
         {{"jobName", printInfo_.jobName},
          {"duplex", static_cast<std::int64_t>(printInfo_.duplex)},
          {"outputType", static_cast<std::int64_t>(printInfo_.outputType)},
          {"showsPageRange", showsPageRange_},
          {"presentedFrom", std::string(presentedFrom)},
          {"pdf", std::move(*pdf)}}});
    if (completion) completion(*this, true, nullptr);
}

}  // namespace platform::services
