#pragma once
// The orders of the Files listing, chosen by the kSortKey setting: 0 name without regard to
// case, 1 newest modification first, 2 newest creation first, 3 size, 4 type code, 5 name in
// natural order (digit runs by their value). Folders and files sort together; a folder's size
// and type count as 0. Items with equal keys keep their listing order. Any thread.

#include <cstdint>

#include "filemanager/FileRecords.h"

namespace corvanella {

// The order for a stored setting: a value that names none (above 1000 as the settings store it,
// or any other outside 0 to 5) counts as 0.
std::int32_t sortIndexForStoredValue(std::int64_t stored);

void sortFileRecords(FileRecords& records, std::int32_t sortIndex);

}  // namespace corvanella
