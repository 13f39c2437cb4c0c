#pragma once
// Fills the hooks through which the code below the shell reaches the code above it (see
// core/hooks): the download engine, Wi-Fi sharing, the browser's history, the sharing kit and
// the cloud account list. The program calls it once before the application starts; the Files tab
// is installed by the main interface file that makes it and the mini player bar by the
// application delegate (each taken out again when the delegate goes). Main thread only.

namespace corvanella {

class DownloadEngine;

void installShellHooks();

// The installed download engine, or one that does nothing while none is installed.
DownloadEngine& downloadEngine();

}  // namespace corvanella
