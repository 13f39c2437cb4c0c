#pragma once
// The place below the output folder where an archive entry goes. Entry names come from outside:
// "../x", "/tmp/x", "C:\x" and names with ".." inside are made to land inside the output folder
// by dropping what would lead elsewhere (leading "/" and drive letters, "." and ".."
// components); "\" counts as a separator, as archives made on other systems use it. The
// kernel-checked writes of ConfinedFolder guard the same rule a second time.

#include <optional>
#include <string>
#include <string_view>

namespace corvanella {

// The relative path ("a/b/c.txt", no trailing "/"), or nothing when no component is left or
// the name holds a NUL byte.
std::optional<std::string> archiveEntryRelativePath(std::string_view entryName);

}  // namespace corvanella
