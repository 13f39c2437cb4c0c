#pragma once
// A small HTTP client for the server tests, over libcurl (the same client the command-line
// curl uses): one blocking request with chosen method, header fields, body or form parts, and
// the reply's status, fields and body. Also a raw socket writer for requests that a client
// library would not send (cut-off bodies). Loopback only; every call is bounded in time.

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/RealTimeWait.h"

namespace corvanella::test {

struct HttpReply {
    long status = 0;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;

    std::optional<std::string> header(const std::string& name) const {
        for (const auto& [key, value] : headers)
            if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
        return std::nullopt;
    }
};

struct FormPart {
    std::string name;
    std::optional<std::string> fileName;
    std::string data;
};

struct HttpOptions {
    std::string method = "GET";
    std::vector<std::string> headers = {};
    std::optional<std::string> body = std::nullopt;
    std::vector<FormPart> form = {};
    bool pathAsIs = false;  // send "/../" as written
};

inline HttpReply httpRequest(const std::string& url, const HttpOptions& options = {}) {
    HttpReply reply;
    CURL* curl = curl_easy_init();
    curl_slist* fields = nullptr;
    for (const auto& field : options.headers) fields = curl_slist_append(fields, field.c_str());
    curl_mime* mime = nullptr;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, fields);
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, options.pathAsIs ? 1L : 0L);
    if (options.method == "HEAD")
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    else if (options.method != "GET")
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, options.method.c_str());
    if (options.body) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, options.body->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(options.body->size()));
    }
    if (!options.form.empty()) {
        mime = curl_mime_init(curl);
        for (const auto& part : options.form) {
            curl_mimepart* field = curl_mime_addpart(mime);
            curl_mime_name(field, part.name.c_str());
            curl_mime_data(field, part.data.data(), part.data.size());
            if (part.fileName) curl_mime_filename(field, part.fileName->c_str());
        }
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
    }
    const auto onData = +[](char* data, size_t size, size_t count, void* out) {
        static_cast<std::string*>(out)->append(data, size * count);
        return size * count;
    };
    const auto onHeader = +[](char* data, size_t size, size_t count, void* out) {
        std::string line(data, size * count);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (const auto colon = line.find(':'); colon != std::string::npos) {
            auto value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            static_cast<HttpReply*>(out)->headers.emplace_back(line.substr(0, colon), value);
        }
        return size * count;
    };
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply);
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_mime_free(mime);
    curl_slist_free_all(fields);
    curl_easy_cleanup(curl);
    return reply;
}

// A raw connection to 127.0.0.1, for requests a client library would not send (bodies cut
// off halfway).
class RawConnection {
  public:
    explicit RawConnection(unsigned port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { ::close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool send(const std::string& text) {
        return connected_ &&
               ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size());
    }
    // What arrives until the server closes or `seconds` pass without data.
    std::string receive(int seconds) {
        std::string answer;
        receiveEach(seconds, [&](std::string_view piece) { answer.append(piece); });
        return answer;
    }
    // The same, handed to `each` piece by piece as it arrives.
    template <class Each>
    void receiveEach(int seconds, Each each) {
        timeval wait{seconds, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char buffer[65536];
        ssize_t got = 0;
        while ((got = ::recv(fd_, buffer, sizeof buffer, 0)) > 0)
            each(std::string_view(buffer, std::size_t(got)));
    }

  private:
    int fd_;
    bool connected_ = false;
};

}  // namespace corvanella::test
