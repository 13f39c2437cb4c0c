#pragma once
// The shell's calls into the file manager (the Files screen and the batch-job manager that
// holds the players for other screens), gathered in one place while that subsystem is not part
// of the program. The mini player bar and the audio player handed over are kept here, as the
// job manager keeps them; the calls meant for the Files screen reach the installed receiver
// (the screen, or a test), and do nothing while none is installed. Main thread only.

#include <memory>

#include "platform/foundation/URL.h"

namespace corvanella {

class AudioPlayerViewController;
class FileItem;
class GlobalMusicPlayer;

class FileManagerSeam {
  public:
    // The Files screen's side.
    class Receiver {
      public:
        virtual ~Receiver() = default;
        virtual void setAudioPlayerViewController(
            std::shared_ptr<AudioPlayerViewController> controller) = 0;
        virtual void revealItemShouldPopOut(std::shared_ptr<FileItem> item, bool popOut) = 0;
        virtual void executeFileAtURL(const platform::fnd::URL& url) = 0;
    };

    // Not owned; nullptr removes the receiver.
    static void install(Receiver* receiver);

    // What the job manager holds for other screens.
    static void setGlobalMusicPlayer(std::shared_ptr<GlobalMusicPlayer> player);
    static std::shared_ptr<GlobalMusicPlayer> globalMusicPlayer();
    static void setAudioPlayerViewController(std::shared_ptr<AudioPlayerViewController> player);
    static std::shared_ptr<AudioPlayerViewController> audioPlayerViewController();

    // The Files screen.
    static void setFilesScreenAudioPlayerViewController(
        std::shared_ptr<AudioPlayerViewController> player);
    static void revealItemShouldPopOut(std::shared_ptr<FileItem> item, bool popOut);
    static void executeFileAtURL(const platform::fnd::URL& url);
};

}  // namespace corvanella
