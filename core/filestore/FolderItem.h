#pragma once
// One folder of the Documents folder (or the parent-folder row of a listing) as the rest of
// the system speaks of it. A plain value holder; see FileItem for the path forms.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"

namespace corvanella {

class FolderItem : public platform::fnd::Object {
  public:
    FolderItem() = default;

    void resetAllValuesToDefault();
    // Copies everything but the folder kind and size, which are 0 for every folder.
    void replaceDataByDataFromItem(const FolderItem& other);

    std::string getParentFolderPath() const;
    std::string getRealFolderPath() const;
    std::string getRealParentFolderPath() const;

    const std::optional<std::string>& folderPath() const { return folderPath_; }
    void setFolderPath(std::optional<std::string> path) { folderPath_ = std::move(path); }
    const std::optional<std::string>& name() const { return name_; }
    void setName(std::optional<std::string> name) { name_ = std::move(name); }
    const std::optional<platform::fnd::Date>& dateCreated() const { return dateCreated_; }
    void setDateCreated(std::optional<platform::fnd::Date> date) { dateCreated_ = date; }
    const std::optional<platform::fnd::Date>& dateModified() const { return dateModified_; }
    void setDateModified(std::optional<platform::fnd::Date> date) { dateModified_ = date; }
    std::int32_t indentationLevel() const { return indentationLevel_; }
    void setIndentationLevel(std::int32_t level) { indentationLevel_ = level; }
    std::int32_t subItemsCount() const { return subItemsCount_; }
    void setSubItemsCount(std::int32_t count) { subItemsCount_ = count; }
    std::int32_t type() const { return type_; }
    void setFolderType(std::int32_t type) { type_ = type; }
    std::int16_t size() const { return size_; }
    bool isCellSelectedFlag() const { return isCellSelectedFlag_; }
    void setIsCellSelectedFlag(bool flag) { isCellSelectedFlag_ = flag; }
    bool isDummyFlag() const { return isDummyFlag_; }
    void setIsDummyFlag(bool flag) { isDummyFlag_ = flag; }

  private:
    std::optional<std::string> folderPath_;
    std::optional<std::string> name_;
    std::optional<platform::fnd::Date> dateCreated_;
    std::optional<platform::fnd::Date> dateModified_;
    std::int32_t indentationLevel_ = -1;
    std::int32_t subItemsCount_ = -1;
    std::int32_t type_ = 0;
    std::int16_t size_ = 0;
    bool isCellSelectedFlag_ = false;
    bool isDummyFlag_ = false;
};

}  // namespace corvanella
