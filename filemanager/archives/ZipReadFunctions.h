#pragma once
// minizip's file functions for reading an archive through a buffer of our own: minizip reads
// its headers a byte at a time and seeks for every entry, which through stdio costs a locked
// call per byte and a system call per seek. Here a seek only moves a position, and reads are
// served from a 64 KiB window read with pread.

#include <minizip/ioapi.h>

namespace corvanella {

zlib_filefunc64_def bufferedZipReadFunctions();

}  // namespace corvanella
