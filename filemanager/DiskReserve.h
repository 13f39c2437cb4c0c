#pragma once
// What unpacking leaves free on the disk: an archive may declare or hold more than there is
// room for, and a disk filled to the last byte leaves the program unable to save its own
// settings. Extraction checks the declared sizes first and stops while this much remains.
// Any thread.

#include <cstdint>
#include <string>

namespace corvanella {

constexpr std::int64_t kDiskReserve = 64 * 1024 * 1024;

// Whether `bytes` more can be written on the disk of `folder` with the reserve still free.
// True when the free space cannot be told: the writes themselves then report a full disk.
bool diskHasRoomFor(const std::string& folder, std::int64_t bytes);

}  // namespace corvanella
