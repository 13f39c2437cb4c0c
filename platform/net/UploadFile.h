#pragma once
// A file that arrives from outside (an upload, a PUT) written under a temporary name
// (".upload-" and six random characters) in the folder of its final place and renamed there only
// when it is complete: an interrupted transfer never leaves a truncated file under the final
// name. The temporary file goes away with the object unless it was committed. It carries the
// server's mark until then: listings leave it out and the server removes those a crash left
// behind when it starts (DocumentRoot), never an item of the same name that another route made.
//
// One thread at a time.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/FileHandle.h"
#include "platform/net/DocumentRoot.h"

namespace platform::net {

class UploadFile {
  public:
    // nullptr (with the reason) when the folder of `finalPath` (a path below `root`) cannot
    // take a new file.
    static std::unique_ptr<UploadFile> create(std::shared_ptr<const DocumentRoot> root,
                                              const std::string& finalPath,
                                              fnd::Error* error = nullptr);
    ~UploadFile();
    UploadFile(const UploadFile&) = delete;
    UploadFile& operator=(const UploadFile&) = delete;

    // A failed write is remembered: commit then refuses.
    void write(std::span<const std::uint8_t> data);
    std::int64_t length() const { return length_; }

    // Closes the file and renames it to its final path. Without `replaceExisting` anything
    // already there stays and the commit fails with EEXIST. nullopt on success; `replaced`
    // tells whether an existing file gave way (its dead properties stay, as a WebDAV client
    // expects of a PUT that replaces a resource's content).
    std::optional<fnd::Error> commit(bool replaceExisting, bool* replaced = nullptr);
    const std::string& finalName() const { return place_.name; }

  private:
    // Best effort: a replacement that cannot take them still replaces the content.
    void keepDeadProperties() const;
    UploadFile(DocumentRoot::Place place, std::string temporaryName, int fd);
    const DocumentRoot::Place place_;
    const std::string temporaryName_;
    fnd::FileHandle handle_;
    std::int64_t length_ = 0;
    std::optional<fnd::Error> writeError_;
    bool committed_ = false;
};

}  // namespace platform::net
