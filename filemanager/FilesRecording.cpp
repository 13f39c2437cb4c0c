// Sound recordings: "%@.caf" in the folder shown, from the voice-recording overlay. A title that
// names a file there already gets a free name ("Memo (1).caf"): a recording never replaces a
// file. The folder is listed again when the overlay ends, whether it recorded or was cancelled.
#include "filemanager/FileAlerts.h"
#include "filemanager/FilesViewController.h"
#include "filemanager/FolderListing.h"
#include "platform/foundation/Strings.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace media = platform::media;

void FilesViewController::startSoundRecording(const std::string& title) {
    const auto name = FileManager::safeFileName(fnd::formatString("%@.caf", {title}));
    if (!name || name->front() == '.')
        return showFileAlert("Error", "Please enter a valid file name");
    const std::string folder = folderlisting::absolutePath(folderShown());
    const std::string path =
        folder + "/" + FileManager::getValidFileNameForFileNamePath(*name, folder);
    auto overlay = media::VoiceRecordingOverlay::make(view()->bounds(), "Speak Now", this);
    view()->addSubview(overlay);
    if (!overlay->startForFilePath(path)) showFileAlert("Error", "An error occurred");
}

void FilesViewController::voiceRecordingOverlayDidFinishRecording(media::VoiceRecordingOverlay&,
                                                                  const std::string&) {
    refreshFileManager();
}

void FilesViewController::voiceRecordingOverlayDidCancel(media::VoiceRecordingOverlay&) {
    refreshFileManager();
}

}  // namespace corvanella
