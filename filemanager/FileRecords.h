#pragma once
// The rows of a Files listing: each a file or a folder record, shared with the jobs and screens
// that act on them. Helpers read what both kinds have in common.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/filestore/FileManager.h"
#include "platform/foundation/Value.h"

namespace corvanella {

using FileRecords = std::vector<FileRecord>;

std::shared_ptr<FileItem> fileOf(const FileRecord& record);
std::shared_ptr<FolderItem> folderOf(const FileRecord& record);
// The name shown in the row ("" for a folder record without one).
std::string nameOf(const FileRecord& record);
bool isSelected(const FileRecord& record);
void setSelected(const FileRecord& record, bool selected);

// A record as a notification carries it, and back; nothing for any other object.
platform::fnd::Value valueOf(const FileRecord& record);
std::optional<FileRecord> recordFromValue(const platform::fnd::Value& value);

}  // namespace corvanella
