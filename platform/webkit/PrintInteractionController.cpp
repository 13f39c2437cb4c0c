/*
 * Prints a web view's page to a PDF file under the home. The engine renders the PDF, the folder is
 * created if needed and opened as a confined folder, and the file is created, written and
 * committed under the first free name. Every failure goes through one path that tells the
 * completion and answers no path.
 */
#include "platform/webkit/PrintInteractionController.h"

#include <cerrno>
#include <span>

#include "platform/foundation/ConfinedFolder.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/Strings.h"
#include "platform/webkit/WebView.h"

namespace platform::web {

std::string PrintInteractionController::printedFolderPath() {
    return fnd::homeDirectory() + "/Printed";
}

std::optional<std::string> PrintInteractionController::printWebView(WebView& view,
                                                                    const std::string& jobName,
                                                                    const Completion& completion) {
    const auto fail = [&](fnd::Error error) -> std::optional<std::string> {
        if (completion) completion(false, error);
        return std::nullopt;
    };
    const auto pdf = view.printToPDF();
    if (!pdf) return fail(fnd::Error::posix(EIO, "The page could not be printed."));
    fnd::Error error;
    const std::string folder = printedFolderPath();
    if (!fnd::FileManager::createDirectoryAtPath(folder, true, &error)) return fail(error);
    const auto printed = fnd::ConfinedFolder::open(folder, &error);
    if (!printed) return fail(error);
    // The job's name comes from the page: one safe component.
    std::string name = jobName.empty() ? "Untitled" : jobName;
    // Slashes and NUL bytes become underscores, and a leading dot gets an underscore before it, so
    // "a/b" becomes "a_b" and ".x" becomes "_.x".
    for (char& c : name)
        if (c == '/' || c == '\0') c = '_';
    if (name.starts_with(".")) name.insert(0, "_");
    // The first try is the bare name and later ones carry the copy number, as in "Report (1).pdf".
    // A commit failing with EEXIST means the name is taken and the next number is tried; any other
    // error ends the job.
    for (int copy = 0;; ++copy) {
        const std::string file =
            copy == 0 ? name + ".pdf" : fnd::formatString("%@ (%d).pdf", {name, copy});
        auto pending = printed->createFile(file, &error);
        if (!pending) return fail(error);
        if (auto failed = pending->write(std::span(*pdf))) return fail(*failed);
        const auto committed = pending->commit();
        if (!committed) {
            if (completion) completion(true, std::nullopt);
            return folder + "/" + file;
        }
        if (committed->code != EEXIST) return fail(*committed);
    }
}

}  // namespace platform::web
