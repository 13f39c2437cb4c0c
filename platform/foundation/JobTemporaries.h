#pragma once
// Hidden temporaries: the names under which a file job writes an item before it takes its final
// name (a new archive, a copy, an extracted entry, a recording, an upload, a file replaced whole).
// No listing a person sees shows them, and what a run left behind (a quit in the middle of a
// job) is removed at the next start, before any job runs. A download's ".download" file is no
// temporary: it is shown and resumed.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::fnd {

bool isJobTemporaryName(std::string_view name);

// A new hidden name for a job's file, random enough that two jobs never meet.
std::string newJobTemporaryName();

// Removes every job temporary at any depth below `folder` (links are not followed); answers
// how many went.
std::size_t removeJobTemporariesBelow(const std::string& folder);

}  // namespace platform::fnd
