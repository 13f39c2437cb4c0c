#pragma once
// Steps that several batch jobs share: the list of entries of a selection with its byte total
// and the chunked reading of its files (copy and compression), the new output folder of an
// extraction, and the job's end notice to the Files screen. Worker thread, except where said.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/filestore/FileManager.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/FileHandle.h"

namespace corvanella {

class FileJob;
class FileJobsScreen;

// Paths relative to the folder shown: a folder as its name with "/" appended, ahead of what it
// holds; a file as its name.
struct SelectionEntries {
    std::vector<std::string> paths;
    std::int64_t totalSize = 0;  // bytes of all files
};

// Stops early when the job is cancelled.
SelectionEntries listSelectionEntries(FileJob& job, const std::vector<FileRecord>& selection,
                                      const std::string& shownFolderPath);

// Moves a file of `size` bytes chunk by chunk: `step` moves the next chunk and answers its size
// (0 once the file is done) or the failure. The job's cancel flag is tested before each chunk
// and both bars move after it; `jobDone` counts on.
enum class StreamResult { Done, Cancelled, ReadFailed, WriteFailed };
using ChunkStep = std::function<std::variant<std::size_t, StreamResult>()>;
StreamResult streamFile(FileJob& job, std::int64_t size, std::int64_t& jobDone,
                        std::int64_t jobTotal, const ChunkStep& step);

// The chunk of copy and compression.
inline constexpr std::size_t kFileChunk = 524288;

// The absolute path of `relative` (Documents-relative) folder.
std::string documentsPathOf(const std::string& relative);

// Creates the folder an archive unpacks into, beside the archive: its name without the
// extension ("." turned into "_" when asked), made free with " (n)". The folder shown counts it
// and its parent listing hears of it. Nothing (with the reason) when it cannot be made.
std::optional<std::string> createExtractionFolder(const FileItem& archive, bool replaceDots,
                                                  const std::weak_ptr<FileJobsScreen>& screen,
                                                  const std::string& shownFolderPath,
                                                  platform::fnd::Error* error);

// Asks the Files screen to list its folder again (on the main thread, without waiting).
void refreshFilesScreen(const std::weak_ptr<FileJobsScreen>& screen);

// Posts "RefreshFilesViewController" on the main thread and waits until it was delivered.
void postRefreshFilesViewController(const std::string& folderPath);

// The archive jobs' error alert text, with the password hint when asked.
std::string uncompressErrorMessage(bool passwordHint);

// Overwrites a password's bytes before it is dropped.
void wipeSecret(std::optional<std::string>& secret);

// The user-facing text of a failed write or open.
std::string reasonOf(const platform::fnd::Error& error);

}  // namespace corvanella
