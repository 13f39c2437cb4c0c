#pragma once
// Writes a whole file so that readers see the old contents or the new, never a part: the bytes
// go to a temporary file in the same folder, are flushed, and the file is renamed into place.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/foundation/Error.h"

namespace platform::fnd {

enum class ExistingFile { Replace, Keep };

// nullopt on success; the error otherwise (the target is then untouched). `mode` is the new
// file's permission bits (0600 for secrets). With ExistingFile::Keep a file already at `path`
// stays and the write fails with EEXIST.
std::optional<Error> writeFileAtomically(const std::string& path,
                                         std::span<const unsigned char> bytes, unsigned mode = 0644,
                                         ExistingFile existing = ExistingFile::Replace);
std::optional<Error> writeFileAtomically(const std::string& path, std::string_view text,
                                         unsigned mode = 0644);

}  // namespace platform::fnd
