// A RAR archive from outside, listed and walked as the extraction job does it: every entry's
// place comes from the shared name rule and stays below the output folder, links are never
// asked for, and the walk ends with a result.

#include <cstdlib>

#include "ArchiveChecks.h"
#include "filemanager/archives/Orvelin.h"

namespace {

constexpr std::int64_t kMostBytesPerInput = 4 << 20;

class Walk final : public corvanella::OrvelinEntryVisitor, public corvanella::OrvelinDelegate {
  public:
    Choice orvelinChoiceForEntry(corvanella::Orvelin&,
                                 const corvanella::OrvelinEntry& entry) override {
        if (entry.isDirectory()) return Choice::Skip;
        if (!fuzz::checkedEntryPath(entry.utf8FileName) || entry.isLink) return Choice::Skip;
        return budget_ > 0 ? Choice::Extract : Choice::Stop;
    }
    void orvelinDidExtractEntry(corvanella::Orvelin&, const corvanella::OrvelinEntry&,
                                int) override {}
    int orvelinExtractDataRecieved(corvanella::Orvelin&,
                                   std::span<const std::uint8_t> data) override {
        budget_ -= static_cast<std::int64_t>(data.size());
        return budget_ > 0 ? 0 : -1;
    }
    void orvelinExceptionOccured(corvanella::Orvelin&, const std::exception&) override {}

  private:
    std::int64_t budget_ = kMostBytesPerInput;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ArchiveSandbox sandbox;
    sandbox.writeArchive(data, size);
    corvanella::Orvelin reader;
    reader.unrarOpenFile(sandbox.archivePath());
    if (const auto entries = reader.unrarListFileHeader(std::string("secret")))
        for (const auto& entry : *entries) fuzz::checkedEntryPath(entry.utf8FileName);
    reader.isRARPasswordProtected();
    Walk walk;
    reader.setDelegate(&walk);
    reader.extractEntries(std::string("secret"), walk);
    return 0;
}
