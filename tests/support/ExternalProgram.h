#pragma once
// Runs a client program (litmus, cadaver, chromium) for a test: no shell, the arguments as
// given, standard input from a text, standard output and error collected, killed when it
// outlives its time.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace corvanella::test {

struct ProgramResult {
    int exitStatus = -1;  // -1 when it could not start or ran out of time
    std::string output;
};

inline ProgramResult runProgram(const std::vector<std::string>& arguments, const std::string& input,
                                const std::filesystem::path& workFolder, int timeoutSeconds) {
    const auto inputPath = workFolder / "program-input";
    const auto outputPath = workFolder / "program-output";
    std::ofstream(inputPath) << input;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inputPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, workFolder.c_str());
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    ProgramResult result;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return result;
    int status = 0;
    bool finished = false;
    for (int waited = 0; waited < timeoutSeconds * 100 && !finished; ++waited) {
        finished = ::waitpid(pid, &status, WNOHANG) == pid;
        if (!finished) ::usleep(10000);
    }
    if (!finished) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    } else if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    }
    std::ifstream in(outputPath);
    std::ostringstream text;
    text << in.rdbuf();
    result.output = text.str();
    return result;
}

}  // namespace corvanella::test
