/*
 * Helpers over FileRecord, a variant with file and folder alternatives. They answer the same
 * question for both kinds and convert records to and from notification values.
 */
#include "filemanager/FileRecords.h"

namespace corvanella {

std::shared_ptr<FileItem> fileOf(const FileRecord& record) {
    const auto* file = std::get_if<std::shared_ptr<FileItem>>(&record);
    // Null when the record holds a folder; folderOf does the reverse.
    return file ? *file : nullptr;
}

std::shared_ptr<FolderItem> folderOf(const FileRecord& record) {
    const auto* folder = std::get_if<std::shared_ptr<FolderItem>>(&record);
    return folder ? *folder : nullptr;
}

std::string nameOf(const FileRecord& record) {
    if (const auto file = fileOf(record)) return file->name();
    // A folder without a name reads as "".
    if (const auto folder = folderOf(record)) return folder->name().value_or("");
    return {};
}

bool isSelected(const FileRecord& record) {
    if (const auto file = fileOf(record)) return file->isCellSelectedFlag();
    if (const auto folder = folderOf(record)) return folder->isCellSelectedFlag();
    // A record that is neither kind counts as unselected.
    return false;
}

void setSelected(const FileRecord& record, bool selected) {
    if (const auto file = fileOf(record)) file->setIsCellSelectedFlag(selected);
    if (const auto folder = folderOf(record)) folder->setIsCellSelectedFlag(selected);
}

platform::fnd::Value valueOf(const FileRecord& record) {
    if (const auto file = fileOf(record)) return platform::fnd::Value(file);
    if (const auto folder = folderOf(record)) return platform::fnd::Value(folder);
    return {};
}

std::optional<FileRecord> recordFromValue(const platform::fnd::Value& value) {
    // A FileItem is tried before a FolderItem; any other object gives nothing.
    if (auto file = value.object<FileItem>()) return FileRecord(std::move(file));
    if (auto folder = value.object<FolderItem>()) return FileRecord(std::move(folder));
    return std::nullopt;
}

}  // namespace corvanella
