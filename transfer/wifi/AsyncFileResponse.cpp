/*
 * Opens the file at the path and wraps it together with the download flag; it returns nullptr when
 * the file cannot be opened.
 */
#include "transfer/wifi/AsyncFileResponse.h"

namespace corvanella {

std::shared_ptr<AsyncFileResponse> AsyncFileResponse::initWithFilePathDownload(
    const std::string& path, bool downloadFlag) {
    auto file = platform::net::OpenedFile::open(path);
    if (!file) return nullptr;
    return std::make_shared<AsyncFileResponse>(std::move(*file), downloadFlag);
}

}  // namespace corvanella
