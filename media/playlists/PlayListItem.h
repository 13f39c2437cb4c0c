#pragma once
// A reference to one playlist file: its name with the extension ("Rock.aplst"), the folder that
// holds it (Documents-relative, "" for the top level), whether it lists audio or video, and an
// item count that nothing fills. The playlist picker, the new-playlist screen and their
// delegates pass it around; the registries keep its Documents-relative path.

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace corvanella {

class PlayListItem : public platform::fnd::Object {
  public:
    static constexpr int kAudio = 0;
    static constexpr int kVideo = 1;

    PlayListItem() { resetAllValuesToDefault(); }

    void resetAllValuesToDefault();
    void replaceDataByDataFromItem(const PlayListItem& other);
    // The Documents-relative path, as the registries keep it.
    std::string getFilePath() const;
    std::string getRealFilePath() const;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::optional<std::string>& folderPath() const { return folderPath_; }
    void setFolderPath(std::optional<std::string> path) { folderPath_ = std::move(path); }
    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    int noOfItems() const { return noOfItems_; }
    void setNoOfItems(int count) { noOfItems_ = count; }

  private:
    std::string name_;
    std::optional<std::string> folderPath_;
    int type_ = kAudio;
    int noOfItems_ = 0;
};

}  // namespace corvanella
