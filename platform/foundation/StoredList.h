#pragma once
// The property lists the program keeps its state in (preferences, bookmarks, history, the
// download list...). One the program cannot read (damaged, truncated, nested too deeply, too
// large, of the wrong kind) is moved out of the way of the next save instead of being replaced
// by it, so that whoever can mend it still has it: "NAME (unreadable).EXT" in its folder,
// numbered "NAME (unreadable) (N).EXT" when that is taken. The log says which file, why, and
// where it is kept. Any thread.

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace platform::fnd {

// The list's root: nullopt when nothing is at `path`, and nullopt when what is there cannot be
// read as a list of that kind (it is then kept aside).
std::optional<Value::Array> readStoredArray(const std::string& path);
std::optional<Value::Dictionary> readStoredDictionary(const std::string& path);

// Answers the name the file is kept under, or nullopt when it could not be moved (the log says
// why then too). `reason` is why it cannot be read.
std::optional<std::string> keepDamagedFileAside(const std::string& path, const std::string& reason);

}  // namespace platform::fnd
