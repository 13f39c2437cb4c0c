#include "platform/webkit/DevToolsPipe.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string_view>

namespace platform::web {

namespace {

constexpr int kCommandFd = 3;
constexpr int kAnswerFd = 4;
// Above the two the child expects, so that moving them into place never overwrites one.
constexpr int kFirstHighFd = 10;

int moveHigh(int fd) {
    if (fd < 0) return fd;
    const int high = fcntl(fd, F_DUPFD_CLOEXEC, kFirstHighFd);
    close(fd);
    return high;
}

bool waitForExit(pid_t pid, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        const pid_t done = waitpid(pid, nullptr, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD)) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        usleep(10'000);
    }
}

}  // namespace

std::unique_ptr<DevToolsPipe> DevToolsPipe::start(const std::vector<std::string>& argv,
                                                  const std::vector<std::string>& environment,
                                                  const std::string& logPath,
                                                  MessageHandler onMessage, ClosedHandler onClosed,
                                                  fnd::Error* error) {
    int commands[2];
    int answers[2];
    if (pipe2(commands, O_CLOEXEC) != 0) {
        if (error) *error = fnd::Error::posix(errno, "The web engine's pipe could not be made.");
        return nullptr;
    }
    if (pipe2(answers, O_CLOEXEC) != 0) {
        if (error) *error = fnd::Error::posix(errno, "The web engine's pipe could not be made.");
        close(commands[0]);
        close(commands[1]);
        return nullptr;
    }
    for (int* fd : {&commands[0], &commands[1], &answers[0], &answers[1]}) *fd = moveHigh(*fd);
    // A command written after the engine died must fail with EPIPE, not end the program.
    static std::once_flag ignorePipeSignal;
    std::call_once(ignorePipeSignal, [] { signal(SIGPIPE, SIG_IGN); });

    // Everything the child needs is made before fork: between fork and exec only
    // async-signal-safe calls run.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view variable(*entry);
        const auto named = [&](const std::string& set) {
            const auto name = set.substr(0, set.find('=') + 1);
            return variable.starts_with(name);
        };
        if (std::none_of(environment.begin(), environment.end(), named))
            variables.push_back(*entry);
    }
    for (const auto& set : environment) variables.push_back(const_cast<char*>(set.c_str()));
    variables.push_back(nullptr);
    // Above the standard descriptors too: when the runner left one of them closed, a dup2 onto
    // the same number would keep its close-on-exec flag.
    const int devNull = moveHigh(open("/dev/null", O_RDWR | O_CLOEXEC));
    // The engine's output goes to a file: with its output on /dev/null the engine was seen not
    // to answer at all under the test runner.
    int log = moveHigh(open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (log < 0) log = devNull;

    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        setpgid(0, 0);
        signal(SIGPIPE, SIG_DFL);
        dup2(commands[0], kCommandFd);
        dup2(answers[1], kAnswerFd);
        if (devNull >= 0) {
            dup2(devNull, STDIN_FILENO);
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        close_range(kAnswerFd + 1, ~0U, 0);
        execvpe(args[0], args.data(), variables.data());
        _exit(127);
    }
    const int forkErrno = errno;
    if (log >= 0 && log != devNull) close(log);
    if (devNull >= 0) close(devNull);
    close(commands[0]);
    close(answers[1]);
    if (pid < 0) {
        if (error) *error = fnd::Error::posix(forkErrno, "The web engine could not be started.");
        close(commands[1]);
        close(answers[0]);
        return nullptr;
    }
    // The parent sets the group too, so that a stop right after the start finds it.
    setpgid(pid, pid);

    std::unique_ptr<DevToolsPipe> result(new DevToolsPipe());
    result->pid_ = pid;
    result->writeFd_ = commands[1];
    result->readFd_ = answers[0];
    result->onMessage_ = std::move(onMessage);
    result->onClosed_ = std::move(onClosed);
    result->reader_ = std::thread([self = result.get(), fd = answers[0]] { self->readLoop(fd); });
    return result;
}

DevToolsPipe::~DevToolsPipe() {
    stop(2.0);
}

bool DevToolsPipe::send(const std::string& message) {
    std::lock_guard lock(writeMutex_);
    if (writeFd_ < 0) return false;
    std::string framed = message;
    framed.push_back('\0');
    std::size_t written = 0;
    while (written < framed.size()) {
        const ssize_t n = write(writeFd_, framed.data() + written, framed.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

void DevToolsPipe::readLoop(int fd) {
    std::string pending;
    char buffer[64 * 1024];
    while (true) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find('\0', start)) != std::string::npos;
             start = end + 1) {
            onMessage_(pending.substr(start, end - start));
        }
        pending.erase(0, start);
    }
    if (onClosed_) onClosed_();
}

void DevToolsPipe::stop(double graceSeconds) {
    {
        std::lock_guard lock(writeMutex_);
        if (stopped_) return;
        stopped_ = true;
        if (writeFd_ >= 0) close(writeFd_);
        writeFd_ = -1;
    }
    if (pid_ > 0) {
        if (!waitForExit(pid_, graceSeconds)) {
            kill(-pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        // Helpers the browser left behind in its group go too; the stop returns once the
        // group is gone (its members reaped), so no engine process outlives it.
        kill(-pid_, SIGKILL);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (kill(-pid_, 0) == 0 && std::chrono::steady_clock::now() < end) usleep(5'000);
    }
    if (reader_.joinable()) reader_.join();
    if (readFd_ >= 0) close(readFd_);
    readFd_ = -1;
}

}  // namespace platform::web
