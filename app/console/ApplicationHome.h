#pragma once
// What the platform makes for an application before its first start: the home folder with
// Documents, Library, Library/Preferences, Library/Caches and tmp. Library/Settings is left to
// the application, which tells its first start by that folder's absence.

#include <string>

namespace corvanella::console {

// Makes what is missing; answers an empty string, or one line saying what failed.
std::string prepareApplicationHome(const std::string& home);

}  // namespace corvanella::console
