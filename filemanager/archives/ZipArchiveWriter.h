#pragma once
// Writing a new ZIP archive through minizip. The archive is written under a temporary name in
// its folder and takes its name only when it is complete (commit), never over an existing
// item; an archive that is not committed is removed. Entries of 4 GiB or more, and archives
// that pass 4 GiB, are written in the ZIP64 form; names that are not ASCII are marked as
// UTF-8.
//
// One thread at a time.

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/foundation/ConfinedFolder.h"
#include "platform/foundation/Error.h"

namespace corvanella {

class ZipArchiveWriter {
  public:
    // nullptr (with the reason) when the folder cannot take a new file.
    static std::unique_ptr<ZipArchiveWriter> create(platform::fnd::ConfinedFolder& folder,
                                                    std::string_view name,
                                                    platform::fnd::Error* error = nullptr);
    ~ZipArchiveWriter();
    ZipArchiveWriter(const ZipArchiveWriter&) = delete;
    ZipArchiveWriter& operator=(const ZipArchiveWriter&) = delete;

    // A new deflated entry dated `date` (read as local time); a name ending in "/" is a
    // folder. `size` is what the caller will write, so that a large entry gets its ZIP64 form.
    bool openEntry(const std::string& name, std::time_t date, int level, std::uint64_t size);
    bool writeToEntry(std::span<const std::uint8_t> data);
    bool closeEntry();
    // Finishes the archive and gives it its name; EEXIST when an item of that name appeared.
    std::optional<platform::fnd::Error> commit();

    // Why the last failed call failed: the file system's error when it gave one.
    platform::fnd::Error lastError() const;

    // Minizip's file functions reach the archive's file through this.
    struct Output;

  private:
    ZipArchiveWriter(std::unique_ptr<Output> output, void* zip);

    std::unique_ptr<Output> output_;
    void* zip_;
    bool entryOpen_ = false;
};

}  // namespace corvanella
