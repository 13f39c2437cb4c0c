/*
 * Turns a photo library asset into a picker entry that holds its own copy of the asset; returns
 * none when the asset has no type or no path.
 */
#include "filemanager/library/PhotoPickerEntry.h"

#include "core/util/FoundationAdditions.h"
#include "platform/foundation/URL.h"
#include "platform/services/PhotoLibrary.h"

namespace corvanella {

std::optional<PhotoPickerEntry> photoPickerEntryForAsset(
    const platform::services::PhotoAsset& asset) {
    if (asset.type.empty() || asset.path.empty()) return std::nullopt;
    PhotoPickerEntry entry{asset.fileName, std::make_shared<platform::services::PhotoAsset>(asset)};
    // Falls back to the name given by the URL only when no file name came with the asset.
    if (!entry.referenceName)
        if (const auto url = platform::fnd::URL::fromString(asset.url))
            entry.referenceName = toExternalFilename(*url);
    return entry;
}

}  // namespace corvanella
