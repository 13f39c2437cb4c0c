#pragma once
// The property-list files of the bookmark and history stores in the settings folder: read as
// an array, written atomically. Main thread only.

#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace corvanella {

// The file's array; none when it is missing, and none when it is there but cannot be read: the
// store then starts empty, and the file is kept aside (StoredList.h) so that the next save does
// not replace it.
std::optional<platform::fnd::Value::Array> readStoreFile(const std::string& fileName);
// None when the whole file was written; else why not (said in the log too), and the old file
// stays as it was.
std::optional<platform::fnd::Error> writeStoreFile(const std::string& fileName,
                                                   const platform::fnd::Value::Array& array);

}  // namespace corvanella
