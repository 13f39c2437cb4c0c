#pragma once
// The Files tab as the screens below the shell use it. Main thread only.

#include <memory>

namespace corvanella {

class FileItem;

class FilesTab {
  public:
    virtual ~FilesTab() = default;
    // Selects the Files tab's folder of `item` and highlights its row.
    virtual void revealItemShouldPopOut(std::shared_ptr<FileItem> item, bool popOut) = 0;
};

}  // namespace corvanella
