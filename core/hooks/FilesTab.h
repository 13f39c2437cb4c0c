#pragma once
// The Files tab's screen as the code around it reaches it: the shell when it hands over a file or
// the audio player, and the screens that reveal a file in it. The shell installs the screen it
// shows (its tests stand in for it). Main thread only.

#include <memory>

#include "platform/foundation/URL.h"

namespace corvanella {

class AudioPlayerViewController;
class FileItem;

class FilesTab {
  public:
    virtual ~FilesTab() = default;
    virtual void setAudioPlayerViewController(
        std::shared_ptr<AudioPlayerViewController> controller) = 0;
    // Shows `item` in its folder and highlights its row.
    virtual void revealItemShouldPopOut(std::shared_ptr<FileItem> item, bool popOut) = 0;
    // Opens a file another application handed over.
    virtual void executeFileAtURL(const platform::fnd::URL& url) = 0;
};

}  // namespace corvanella
