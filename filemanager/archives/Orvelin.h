#pragma once
// The RAR archive reader over the unrar library: it remembers an archive's path, lists the
// entries, tells whether an entry is encrypted, and unpacks entries by streaming their bytes to
// a delegate, which writes them; the library itself never writes a file. Every operation opens
// the archive, does its work and closes it again; no handle stays open in between.
//
// Unpacking walks the archive once, in archive order, and asks a visitor about each entry
// (extractEntries): a solid archive can only be unpacked that way, and finding each entry
// again from the start would cost n² header reads. The library runs with a UTF-8 character
// type on the calling thread, and names come from its wide (UTF-32) fields, so non-ASCII names
// survive whatever the process locale is. A password is handed to the library both as the
// archive's password and through its callback, which an archive with encrypted headers needs
// while it is opened; a request for a missing volume is refused (the library would retry
// forever otherwise).
//
// Threads: one operation at a time per reader; the delegate is called on the calling thread.

#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvanella {

class Orvelin;

// One entry as the reader lists it, in archive order.
struct OrvelinEntry {
    static constexpr int kDirectoryFlags = 0xE0;
    static constexpr int kEncryptedFlag = 0x04;

    std::size_t index = 0;     // position in the archive
    std::string utf8FileName;  // display and output name (from the wide name)
    std::string fileName;      // the name in 8-bit characters
    int flags = 0;             // a folder carries all of kDirectoryFlags
    std::int64_t unpSize = 0;  // unpacked size
    bool isLink = false;       // a symbolic link or another redirection

    bool isDirectory() const { return (flags & kDirectoryFlags) == kDirectoryFlags; }
    bool isEncrypted() const { return (flags & kEncryptedFlag) != 0; }
};

// Both calls are required.
class OrvelinDelegate {
  public:
    virtual ~OrvelinDelegate() = default;
    // -1 stops the unpacking of the entry, 0 lets it go on.
    virtual int orvelinExtractDataRecieved(Orvelin& reader, std::span<const std::uint8_t> data) = 0;
    virtual void orvelinExceptionOccured(Orvelin& reader, const std::exception& exception) = 0;
};

// What the one-pass unpacking asks about each entry.
class OrvelinEntryVisitor {
  public:
    enum class Choice { Extract, Skip, Stop };
    virtual ~OrvelinEntryVisitor() = default;
    virtual Choice orvelinChoiceForEntry(Orvelin& reader, const OrvelinEntry& entry) = 0;
    // After an entry was unpacked: 0, or the unrar code that ended it.
    virtual void orvelinDidExtractEntry(Orvelin& reader, const OrvelinEntry& entry, int result) = 0;
};

class Orvelin {
  public:
    // unrar's result codes that callers tell apart.
    static constexpr int kSuccess = 0;
    static constexpr int kBadData = 12;  // damaged data, or a wrong password
    static constexpr int kBadArchive = 13;
    static constexpr int kOpenFailed = 15;  // also: a volume is missing
    static constexpr int kUnknown = 21;     // also: the delegate stopped the entry
    static constexpr int kMissingPassword = 22;

    OrvelinDelegate* delegate() const { return delegate_; }
    void setDelegate(OrvelinDelegate* delegate) { delegate_ = delegate; }
    const std::string& filename() const { return filename_; }
    void setFilename(std::string filename) { filename_ = std::move(filename); }

    // Only remembers the path.
    bool unrarOpenFile(std::string path);
    // Does nothing: every operation closes the archive itself.
    bool unrarCloseFile() { return true; }

    // The entries; nothing when the archive cannot be opened, an entry has no name or cannot
    // be passed over (a missing volume), with the unrar code in `failure` when asked. A
    // damaged header ends the list where it is. An archive with encrypted headers lists only
    // with its password.
    std::optional<std::vector<OrvelinEntry>> unrarListFileHeader(
        const std::optional<std::string>& password = std::nullopt, int* failure = nullptr);

    // 1 an entry (or the header area) is encrypted, 0 none, -1 the archive cannot be opened.
    int isRARPasswordProtected();

    // Unpacks the entry named `name` (its wide or its 8-bit name) to the delegate: 0 when it
    // was unpacked whole, for an entry of 0 bytes (the delegate hears nothing) and for a name
    // that is not in the archive; else the unrar code.
    int extractStream(std::string_view name, const std::optional<std::string>& password);

    // Walks the archive once. 0 when the walk reached the end or the visitor stopped it; else
    // the code that ended it: the open's, a header read's, or that of an entry that failed. A
    // damaged header after intact entries ends the walk without failure (old archives carry
    // comments and recovery records the library reads as damage).
    int extractEntries(const std::optional<std::string>& password, OrvelinEntryVisitor& visitor);

  private:
    std::optional<std::vector<OrvelinEntry>> listFileHeader(
        const std::optional<std::string>& password, int& failure);
    int passwordProtection();
    int walkEntries(const std::optional<std::string>& password, OrvelinEntryVisitor& visitor);

    std::string filename_;
    OrvelinDelegate* delegate_ = nullptr;
};

}  // namespace corvanella
