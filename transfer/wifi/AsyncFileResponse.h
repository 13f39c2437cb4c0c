#pragma once
// The file server's streamed file reply, marked when the listing page asked for the file as a
// download (its "<download>?" command): such a reply gets the forced-download header fields.

#include <memory>
#include <string>

#include "platform/net/HTTPResponse.h"

namespace corvanella {

class AsyncFileResponse : public platform::net::HTTPFileResponse {
  public:
    // nullptr when the file cannot be opened.
    static std::shared_ptr<AsyncFileResponse> initWithFilePathDownload(const std::string& path,
                                                                       bool downloadFlag);
    AsyncFileResponse(platform::net::OpenedFile file, bool downloadFlag)
        : HTTPFileResponse(std::move(file)), downloadFlag_(downloadFlag) {}

    bool download() const { return downloadFlag_; }

  private:
    const bool downloadFlag_;
};

}  // namespace corvanella
