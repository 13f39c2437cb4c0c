/*
 * Works out the application's home folder: a path given to setHomeDirectory wins, otherwise the
 * path is rebuilt from the environment on every call. One mutex guards the chosen path, and
 * temporaryDirectory appends "/tmp" to whatever homeDirectory answers.
 */
#include "platform/foundation/Home.h"

#include <cstdlib>
#include <mutex>

namespace platform::fnd {

namespace {

std::mutex homeMutex;
std::string chosenHome;

std::string fromEnvironment() {
    if (const char* home = std::getenv("CORVANELLA_HOME"); home && *home) return home;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::string(data) + "/corvanella";
    const char* user = std::getenv("HOME");
    return std::string(user && *user ? user : "/tmp") + "/.local/share/corvanella";
}

}  // namespace

std::string homeDirectory() {
    std::lock_guard lock(homeMutex);
    // An empty chosen path means none was set, so setHomeDirectory("") returns to the environment.
    return chosenHome.empty() ? fromEnvironment() : chosenHome;
}

void setHomeDirectory(std::string path) {
    std::lock_guard lock(homeMutex);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    chosenHome = std::move(path);
}

std::string temporaryDirectory() { return homeDirectory() + "/tmp"; }

}  // namespace platform::fnd
