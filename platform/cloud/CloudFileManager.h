#pragma once
// The cloud client's file facade: list a remote folder (every page of it), delete an item,
// make a folder, and the download and upload operations, which run in the background once
// enqueued, a few at a time in the order they came. Remote items are addressed by the URLs of
// CloudItemMetadata.h; an address whose account is not linked fails as an expired login (the
// status domain's 401). The client keeps no listing cache: every listing asks the service.
//
// Main thread only: every success, failure and progress handler runs there.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/cloud/CloudServiceAPI.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"

namespace platform::services {

class CloudDownloadOperation;
class CloudOperation;
class CloudUploadOperation;

class CloudFileManager {
  public:
    static constexpr std::size_t kMaxConcurrentOperations = 3;
    // A listing longer than this is refused rather than held.
    static constexpr std::size_t kMaxListedItems = 1'000'000;
    // The upload option by which a new upload supersedes an older pending one to the same
    // destination (the older one is cancelled when the new one is enqueued).
    static constexpr int kUploadSupersedesPending = 4;

    using Failure = std::function<void(const fnd::Error&)>;

    static CloudFileManager& sharedManager();

    void contentsOfDirectoryAtURL(const fnd::URL& folder, std::function<void(CloudItems)> success,
                                  Failure failure);
    void deleteItemAtURL(const fnd::URL& item, std::function<void()> success, Failure failure);
    void createDirectoryNamedInParentURL(
        const std::string& name, const fnd::URL& parent,
        std::function<void(std::shared_ptr<CloudItemMetadata>)> success, Failure failure);

    // The remote file into `localPath`: the completion gets the path and the file's metadata.
    std::shared_ptr<CloudDownloadOperation> downloadOperationFromURLToLocalPath(
        const fnd::URL& remote, std::string localPath,
        std::function<void(const std::string&, std::shared_ptr<CloudItemMetadata>)> completion,
        Failure failure);
    // A new remote file from `localPath`; its destination is set on the operation.
    std::shared_ptr<CloudUploadOperation> persistentUploadOperationFromLocalPath(
        std::string localPath, int options,
        std::function<void(std::shared_ptr<CloudItemMetadata>)> success, Failure failure);

    void enqueueOperation(std::shared_ptr<CloudOperation> operation);
    // Waiting and running operations, in order.
    std::vector<std::shared_ptr<CloudOperation>> operations() const;

    // An operation ended (or was cancelled): its place goes to the next.
    void operationDidFinish(CloudOperation& operation);

  private:
    CloudFileManager() = default;
    void startWaitingOperations();

    std::deque<std::shared_ptr<CloudOperation>> waiting_;
    std::vector<std::shared_ptr<CloudOperation>> running_;
};

}  // namespace platform::services
