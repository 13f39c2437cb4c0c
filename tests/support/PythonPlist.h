#pragma once
// Python's plistlib as the outside reader and writer of the stores' files: runs a short script
// with the settings folder as its working folder and answers what it printed.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace corvanella::test {

inline std::string runPython(const std::filesystem::path& folder, const std::string& script) {
    const auto path = folder / "script.py";
    std::ofstream(path) << "import plistlib, datetime, json, sys\n" << script;
    const std::string command =
        "cd '" + folder.string() + "' && python3 '" + path.string() + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
    std::filesystem::remove(path);
    return out;
}

}  // namespace corvanella::test
