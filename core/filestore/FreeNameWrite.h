#pragma once
// Saving new bytes beside a person's files: a saved page or image takes the free name for the
// name it asks for ("image (1).jpeg" when "image.jpeg" is there) and never replaces a file,
// also one that another writer (a download, an upload, another save) puts there meanwhile.
// Any thread.

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/foundation/Error.h"

namespace corvanella {

// Writes `bytes` whole as a new file of the absolute `folder` under the free name for
// `fileName` (FileManager::getValidFileNameForFileNamePath): a name taken between the choice
// and the write is passed over for the next free one. The name written, or the failure (then
// nothing was written).
std::variant<std::string, platform::fnd::Error> writeFileUnderFreeName(
    const std::string& folder, std::string_view fileName, std::span<const unsigned char> bytes);

}  // namespace corvanella
