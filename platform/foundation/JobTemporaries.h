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

// Whether `name` has the form of a job's temporary: a quick look that keeps most names from
// the check below.
bool isJobTemporaryName(std::string_view name);
// Whether the entry `name` of the folder is a job's temporary: the form and the mark its job
// gave it. An item of a person's that only has the form (from an archive, a download, a
// rename) is an ordinary item, listed and kept.
bool isJobTemporary(int folderFd, std::string_view name);
bool isJobTemporaryAtPath(const std::string& path);

// Marks the open file a job is writing under a temporary name; the mark goes before it takes its
// final name, so a person's later rename can never make it look like a temporary again.
void markAsJobTemporary(int fd);
void unmarkJobTemporary(int fd);
void unmarkJobTemporaryAtPath(const std::string& path);

// A new hidden name for a job's file, random enough that two jobs never meet.
std::string newJobTemporaryName();

// Removes every job temporary at any depth below `folder` (links are not followed); answers
// how many went.
std::size_t removeJobTemporariesBelow(const std::string& folder);

}  // namespace platform::fnd
