#pragma once
// The MIME type of a remote file by its name's extension, for services whose listings name
// none. "" for an extension the table does not know.

#include <string>
#include <string_view>

namespace platform::services {

std::string mimeTypeForFileName(std::string_view name);

}  // namespace platform::services
