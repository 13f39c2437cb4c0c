/*
 * Keeps at most one open batch per folder in a map guarded by one mutex: add opens a folder's
 * batch or appends to it, close forgets it, and take detaches a batch and empties its names.
 */
#include "filemanager/ContentChangeBatches.h"

#include <algorithm>
#include <utility>

namespace corvanella {

std::shared_ptr<ContentChangeBatches::Batch> ContentChangeBatches::add(const std::string& folder,
                                                                       const std::string& name) {
    std::lock_guard lock(mutex_);
    auto& open = open_[folder];
    // operator[] left an empty pointer when no batch was open, so only this first notice answers
    // the batch.
    const bool opened = !open;
    if (opened) open = std::make_shared<Batch>(Batch{folder, {}});
    if (std::find(open->names.begin(), open->names.end(), name) == open->names.end())
        open->names.push_back(name);
    return opened ? open : nullptr;
}

void ContentChangeBatches::close(const std::string& folder) {
    std::lock_guard lock(mutex_);
    open_.erase(folder);
}

std::vector<std::string> ContentChangeBatches::take(const std::shared_ptr<Batch>& batch) {
    std::lock_guard lock(mutex_);
    // Erased only while still open: after a close, the folder may already hold a newer batch.
    if (const auto open = open_.find(batch->folder); open != open_.end() && open->second == batch)
        open_.erase(open);
    return std::exchange(batch->names, {});
}

}  // namespace corvanella
