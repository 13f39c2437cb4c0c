#pragma once
// Removal of a file or a folder with everything below it, however deep: the walk holds two
// descriptors and no stack frame per level, so a tree of tens of thousands of levels goes as
// any other. Climbing back up checks that each folder is still the one it came down from; a
// tree moved meanwhile stops the removal (EBUSY) rather than touching anything else.

#include <string>

namespace platform::fnd {

// Removes `name` of the open folder `folder` (AT_FDCWD for a path) and what lies below it; a
// link is removed, never followed. 0 or an errno.
int removeTreeAt(int folder, const std::string& name);

}  // namespace platform::fnd
