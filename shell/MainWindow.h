#pragma once
// The main interface file: the application delegate with the window, the root navigation
// controller and its root, the tab bar controller with its five tabs (item tags 0 browser,
// 1 downloads, 2 files, 6 settings, 3 cloud accounts), the mini player bar and the audio player,
// all connected as the delegate expects; the Files screen becomes the FilesTab hook. The
// application loads it by name at start
// (Application::startWithMainInterfaceFile(kMainInterfaceFile)) and makes the delegate its own;
// the delegate is then kept to the end of the process.

namespace corvanella {

inline constexpr const char* kMainInterfaceFile = "MainWindow";
inline constexpr long kCloudTabTag = 3;

// Registers the file's factory under kMainInterfaceFile; call once before the start.
void registerMainInterfaceFile();

}  // namespace corvanella
