// A ZIP archive from outside, read and unpacked as the extraction job does it: every entry's
// place comes from the shared name rule and stays below the output folder, links are never
// unpacked, every entry's data end in a result (never a crash, a hang or a read past the
// length the archive declares), and nothing lands beside the output folder.

#include <cstdlib>
#include <optional>
#include <vector>

#include "ArchiveChecks.h"
#include "filemanager/archives/ZipArchiveReader.h"
#include "platform/foundation/ConfinedFolder.h"

namespace {

// Bounds one input's work: a small archive can declare gigabytes.
constexpr std::uint64_t kMostBytesPerInput = 4u << 20;

void unpack(corvanella::ZipArchiveReader& reader,
            const std::vector<corvanella::ZipEntryInfo>& entries,
            platform::fnd::ConfinedFolder& output) {
    for (const auto& entry : entries)
        if (entry.isFolder())
            if (const auto path = fuzz::checkedEntryPath(entry.name)) output.createDirectory(*path);
    std::vector<std::uint8_t> buffer(64 * 1024);
    std::uint64_t budget = kMostBytesPerInput;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0 && !reader.goToNextEntry()) return;
        const auto& entry = entries[i];
        if (entry.isFolder()) continue;
        const auto path = fuzz::checkedEntryPath(entry.name);
        if (!path || entry.isLink) continue;
        auto file = output.createFile(*path);
        if (!file) continue;
        const std::optional<std::string> password =
            entry.encrypted ? std::optional<std::string>("secret") : std::nullopt;
        if (reader.openCurrentEntry(password) != corvanella::ZipEntryFailure::None) continue;
        std::uint64_t read = 0;
        bool failed = false;
        while (budget > 0) {
            const long count = reader.readCurrentEntry(buffer);
            if (count < 0) {
                failed = true;
                break;
            }
            if (count == 0) break;
            if (static_cast<std::uint64_t>(count) > buffer.size()) std::abort();
            read += static_cast<std::uint64_t>(count);
            if (read > entry.uncompressedLength) std::abort();
            budget -= std::min<std::uint64_t>(budget, static_cast<std::uint64_t>(count));
            if (file->write(std::span(buffer.data(), static_cast<std::size_t>(count))))
                std::abort();
        }
        const auto closed = reader.closeCurrentEntry();
        // Success means the whole declared length came out.
        if (closed == corvanella::ZipEntryFailure::None && !failed && budget > 0 &&
            read != entry.uncompressedLength)
            std::abort();
        if (closed == corvanella::ZipEntryFailure::None && !failed && budget > 0) file->commit();
        if (budget == 0) return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ArchiveSandbox sandbox;
    sandbox.writeArchive(data, size);
    sandbox.resetOutput();
    if (auto reader = corvanella::ZipArchiveReader::open(sandbox.archivePath())) {
        if (const auto entries = reader->listEntries()) {
            for (const auto& entry : *entries) fuzz::checkedEntryPath(entry.name);
            if (auto output = platform::fnd::ConfinedFolder::open(sandbox.outputPath()))
                unpack(*reader, *entries, *output);
        }
    }
    sandbox.checkNothingBeside();
    return 0;
}
