#pragma once
// Gathers "contents changed" notices per folder until the main loop applies them, so that a
// file that grows (a running download announces every buffer it writes) costs one row update
// per turn of the main loop rather than a task, a thread or a disk read per notice.
//
// A batch is open from the first notice of its folder until the main loop takes it, or until
// any other change of that folder (added, deleted, renamed) closes it: notices after that start
// a new batch, so no change is applied before one announced ahead of it.
//
// Threads: add and close from any thread; take on the main thread.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace corvanella {

class ContentChangeBatches {
  public:
    struct Batch {
        const std::string folder;
        std::vector<std::string> names;  // the batches' mutex guards them
    };

    // Adds the file `name` of `folder` to the folder's open batch; answers the batch when this
    // notice opened it (the caller then arranges for it to be taken), else none.
    std::shared_ptr<Batch> add(const std::string& folder, const std::string& name);
    // Later notices of `folder` go to a new batch.
    void close(const std::string& folder);
    // The names gathered in `batch`, once each in the order first announced; closes it.
    std::vector<std::string> take(const std::shared_ptr<Batch>& batch);

  private:
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Batch>> open_;
};

}  // namespace corvanella
