// Raw request bytes from outside sent over a socket to the Wi-Fi file server (web-page or
// WebDAV mode, chosen by the first byte) serving a scratch Documents folder: nothing outside
// that folder is written or removed (a link inside it points outside, for a request to try),
// and the server still answers a plain GET afterwards. Each input is bounded in time.

#include <arpa/inet.h>
#include <dirent.h>
#include <ftw.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "platform/foundation/Home.h"
#include "transfer/wifi/WifiFileServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// root is the temporary folder that holds everything; documents is root/home/Documents.
struct Sandbox {
    std::string root;
    std::string documents;
};

void writeFile(const std::string& path, std::string_view contents) {
    std::ofstream(path, std::ios::binary) << contents;
}

// Deletes children before their folder (FTW_DEPTH) and never follows links (FTW_PHYS), so a link
// is removed and its target is left untouched.
void removeTree(const std::string& path) {
    ::nftw(
        path.c_str(),
        [](const char* item, const struct stat*, int, struct FTW*) { return ::remove(item); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

// Documents as every input finds it: a file, a folder, and a link to the folder beside it.
// Documents itself stays: the server has no business removing its own root.
void resetDocuments(const Sandbox& sandbox) {
    struct stat info {};
    // lstat sees a link as itself, so Documents replaced by a link or a file aborts instead of
    // being reset through it.
    if (::lstat(sandbox.documents.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) std::abort();
    DIR* folder = ::opendir(sandbox.documents.c_str());
    if (!folder) std::abort();
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") removeTree(sandbox.documents + "/" + std::string(name));
    }
    ::closedir(folder);
    // The link is resolved from Documents, so "../../outside" reaches root/outside, which holds
    // victim.txt.
    if (::mkdir((sandbox.documents + "/sub").c_str(), 0700) != 0 ||
        ::symlink("../../outside", (sandbox.documents + "/escape").c_str()) != 0)
        std::abort();
    writeFile(sandbox.documents + "/a.txt", "hello");
    writeFile(sandbox.documents + "/sub/b.txt", "inner");
}

// Everything below the root but Documents: path -> kind, size and modification time.
std::map<std::string, std::string> outsideState(const Sandbox& sandbox) {
    // nftw takes a plain function pointer, so the captureless lambda reaches the result and the
    // skipped path through these statics.
    static std::map<std::string, std::string>* state;
    static const std::string* skip;
    std::map<std::string, std::string> result;
    state = &result;
    skip = &sandbox.documents;
    ::nftw(
        sandbox.root.c_str(),
        [](const char* item, const struct stat* info, int, struct FTW*) {
            const std::string_view path = item;
            // Skips Documents and each entry under it, but not a sibling such as "Documents2",
            // because the match must end at the name or at a slash.
            if (path.substr(0, skip->size()) == *skip &&
                (path.size() == skip->size() || path[skip->size()] == '/'))
                return 0;
            (*state)[std::string(path)] =
                std::to_string(info->st_mode) + " " + std::to_string(info->st_size) + " " +
                std::to_string(info->st_mtim.tv_sec) + "." + std::to_string(info->st_mtim.tv_nsec);
            return 0;
        },
        16, FTW_PHYS);
    return result;
}

// Sends `request`, half-closes, and reads the reply until the server closes or `limit` passes.
std::string exchange(std::uint16_t port, std::string_view request,
                     std::chrono::milliseconds limit) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) std::abort();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    // A failed connect leaves the reply empty; for the plain GET, that empty reply then aborts.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const auto deadline = Clock::now() + limit;
        std::size_t sent = 0;
        bool writing = true;
        // One loop interleaves sending and reading, so a server that answers early or stops
        // reading does not stall the exchange past the deadline.
        while (Clock::now() < deadline) {
            pollfd wait{fd, static_cast<short>(POLLIN | (writing ? POLLOUT : 0)), 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // The wait is at least 1 ms; a timeout or a poll error ends the exchange.
            if (::poll(&wait, 1, static_cast<int>(std::max<long>(left.count(), 1))) <= 0) break;
            if (writing && (wait.revents & POLLOUT)) {
                // MSG_NOSIGNAL turns a send on a closed connection into an error instead of
                // SIGPIPE.
                const ssize_t count =
                    ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
                if (count > 0) sent += static_cast<std::size_t>(count);
                // After an error or the last byte, including for an empty request, the write side
                // is shut so the server sees the end of the request while reading goes on.
                if (count < 0 || sent == request.size()) {
                    ::shutdown(fd, SHUT_WR);
                    writing = false;
                }
            }
            if (wait.revents & (POLLIN | POLLHUP | POLLERR)) {
                char buffer[16384];
                const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
                // Zero means the server closed; a read error also ends the exchange.
                if (count <= 0) break;
                reply.append(buffer, static_cast<std::size_t>(count));
            }
        }
    }
    ::close(fd);
    return reply;
}

// Both servers share one sandbox; outside holds the snapshot that every input must leave
// unchanged.
struct Servers {
    Sandbox sandbox;
    corvanella::WifiFileServer webPage;
    corvanella::WifiFileServer webDAV;
    std::map<std::string, std::string> outside;
};

Servers& servers() {
    // Built once per process; the atexit handler stops both servers and removes the sandbox.
    static Servers* running = [] {
        char pattern[] = "/tmp/corvanella-fuzz-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        auto* made = new Servers;
        made->sandbox.root = pattern;
        const std::string home = made->sandbox.root + "/home";
        made->sandbox.documents = home + "/Documents";
        for (const std::string folder : {home, made->sandbox.root + "/outside"})
            if (::mkdir(folder.c_str(), 0700) != 0) std::abort();
        writeFile(made->sandbox.root + "/outside/victim.txt", "outside");
        writeFile(home + "/secret.txt", "home");
        // Home is root/home, so secret.txt and root/outside both lie outside Documents.
        platform::fnd::setHomeDirectory(home);
        if (::mkdir(made->sandbox.documents.c_str(), 0700) != 0) std::abort();
        resetDocuments(made->sandbox);
        platform::net::HTTPServer::Limits limits;
        // One-second limits keep a stalled request from holding a server beyond the 1.5-second
        // exchange.
        limits.requestHeadSeconds = 1;
        limits.idleSeconds = 1;
        for (auto* server : {&made->webPage, &made->webDAV}) {
            server->setInterface("127.0.0.1");
            // Port 0 lets the system choose a free port, which listeningPort reports.
            server->setPort(0);
            server->setLimits(limits);
        }
        if (!made->webPage.start(corvanella::FileServer::Mode::WebPage) ||
            !made->webDAV.start(corvanella::FileServer::Mode::WebDAV))
            std::abort();
        // Taken after both servers have started, so only changes made while handling requests are
        // caught.
        made->outside = outsideState(made->sandbox);
        std::atexit([] {
            servers().webPage.stop();
            servers().webDAV.stop();
            removeTree(servers().sandbox.root);
        });
        return made;
    }();
    return *running;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Servers& all = servers();
    resetDocuments(all.sandbox);
    // The low bit of the first byte picks the mode, odd for web page and even for WebDAV; the
    // remaining bytes are sent as the raw request.
    corvanella::WifiFileServer& server = data[0] & 1 ? all.webPage : all.webDAV;
    const std::string_view request(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string answer =
        exchange(server.listeningPort(), request, std::chrono::milliseconds(1500));
    // FUZZ_SHOW_REPLY=1 shows what the server answered, when a seed is checked by hand.
    if (std::getenv("FUZZ_SHOW_REPLY")) std::fwrite(answer.data(), 1, answer.size(), stderr);
    // A fresh connection with Connection: close, so the reply ends when the server closes.
    // Whatever the request did, the server must still answer with a status line.
    const std::string reply = exchange(
        server.listeningPort(), "GET /a.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
        std::chrono::seconds(5));
    if (reply.rfind("HTTP/1.1 ", 0) != 0) std::abort();
    // Each path added, changed or removed outside Documents is printed before the abort.
    if (const auto now = outsideState(all.sandbox); now != all.outside) {
        for (const auto& [path, state] : now)
            if (all.outside.count(path) == 0 || all.outside.at(path) != state)
                std::fprintf(stderr, "changed outside Documents: %s\n", path.c_str());
        for (const auto& [path, state] : all.outside)
            if (now.count(path) == 0)
                std::fprintf(stderr, "removed outside Documents: %s\n", path.c_str());
        std::abort();
    }
    return 0;
}
