#pragma once
// What the photo picker hands the photo import for each chosen library item: the item and the
// name its file takes (the representation's own file name, else the one its URL gives).

#include <memory>
#include <optional>
#include <string>

namespace platform::services {
struct PhotoAsset;
}

namespace corvanella {

struct PhotoPickerEntry {
    // None when the item could not be named; the import passes over such an entry.
    std::optional<std::string> referenceName;
    std::shared_ptr<platform::services::PhotoAsset> asset;
};

// The entry of a chosen item; none for an item without a type or without a representation,
// which the picker leaves out.
std::optional<PhotoPickerEntry> photoPickerEntryForAsset(
    const platform::services::PhotoAsset& asset);

}  // namespace corvanella
