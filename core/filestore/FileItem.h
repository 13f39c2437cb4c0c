#pragma once
// One file of the Documents folder as the rest of the system speaks of it. A plain value holder:
// it composes paths but does no file-system work. Paths are relative to Documents ("" for
// Documents itself); the absolute forms prefix the Documents folder by plain formatting.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"

namespace platform::fnd {
class FileHandle;
}

namespace corvanella {

class FileItem : public platform::fnd::Object {
  public:
    FileItem() = default;

    void resetAllValuesToDefault();
    void replaceDataByDataFromItem(const FileItem& other);

    std::string getParentFolderPath() const;
    std::string getRealFolderPath() const;
    std::string getFilePath() const;
    std::string getRealFilePath() const;

    // The write handle of the running download that fills this file.
    const std::shared_ptr<platform::fnd::FileHandle>& fileHandle() const { return fileHandle_; }
    void setFileHandle(std::shared_ptr<platform::fnd::FileHandle> handle) {
        fileHandle_ = std::move(handle);
    }
    // Where a file outside Documents lies (a hand-over not yet copied in).
    const std::optional<std::string>& remoteFileURL() const { return remoteFileURL_; }
    void setRemoteFileURL(std::optional<std::string> url) { remoteFileURL_ = std::move(url); }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::optional<std::string>& folderPath() const { return folderPath_; }
    void setFolderPath(std::optional<std::string> path) { folderPath_ = std::move(path); }
    const std::optional<platform::fnd::Date>& dateCreated() const { return dateCreated_; }
    void setDateCreated(std::optional<platform::fnd::Date> date) { dateCreated_ = date; }
    const std::optional<platform::fnd::Date>& dateModified() const { return dateModified_; }
    void setDateModified(std::optional<platform::fnd::Date> date) { dateModified_ = date; }
    bool isBeingDownloadedFlag() const { return isBeingDownloadedFlag_; }
    void setIsBeingDownloadedFlag(bool flag) { isBeingDownloadedFlag_ = flag; }
    bool isCellSelectedFlag() const { return isCellSelectedFlag_; }
    void setIsCellSelectedFlag(bool flag) { isCellSelectedFlag_ = flag; }
    bool isCorruptFlag() const { return isCorruptFlag_; }
    void setIsCorruptFlag(bool flag) { isCorruptFlag_ = flag; }
    std::int32_t type() const { return type_; }
    void setType(std::int32_t type) { type_ = type; }
    std::int64_t size() const { return size_; }
    void setSize(std::int64_t size) { size_ = size; }

  private:
    std::shared_ptr<platform::fnd::FileHandle> fileHandle_;
    std::optional<std::string> remoteFileURL_;
    std::string name_;
    std::optional<std::string> folderPath_;
    std::optional<platform::fnd::Date> dateCreated_;
    std::optional<platform::fnd::Date> dateModified_;
    bool isBeingDownloadedFlag_ = false;
    bool isCellSelectedFlag_ = false;
    bool isCorruptFlag_ = false;
    std::int32_t type_ = -1;
    std::int64_t size_ = 0;
};

}  // namespace corvanella
