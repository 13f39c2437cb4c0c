#pragma once
// The application's home folder (the platform's NSHomeDirectory): Documents, Library/Settings,
// Library/Preferences, Library/Caches and tmp lie below it, on one file system.
// Chosen by --home (setHomeDirectory), else $CORVANELLA_HOME, else
// $XDG_DATA_HOME/corvanella, else ~/.local/share/corvanella.

#include <string>

namespace platform::fnd {

std::string homeDirectory();
void setHomeDirectory(std::string path);  // before anything asks for the home
std::string temporaryDirectory();         // the home's "tmp"

}  // namespace platform::fnd
