/*
 * Carries out the facade's requests, each as a CloudCall on the session that owns the address, and
 * runs download and upload operations through a small queue. A listing is a FolderListing that
 * asks for one page, appends its items and asks for the next with the page token until none comes
 * back; the strong reference each completion holds keeps it alive between pages. Operations wait
 * in waiting_ until startWaitingOperations() moves them into running_, at most
 * kMaxConcurrentOperations at once. That pass is posted to the main run loop both when an
 * operation is enqueued and when one finishes.
 */
#include "platform/cloud/CloudFileManager.h"

#include <algorithm>

#include "platform/cloud/CloudCall.h"
#include "platform/cloud/CloudDownloadOperation.h"
#include "platform/cloud/CloudError.h"
#include "platform/cloud/CloudServiceManager.h"
#include "platform/cloud/CloudServiceSession.h"
#include "platform/cloud/CloudUploadOperation.h"
#include "platform/foundation/RunLoop.h"

namespace platform::services {

namespace {

fnd::Error notLinked() {
    return cloudHTTPStatusError(401, "The account is not linked.");
}

// Every page of one folder, asked for one after the other.
class FolderListing : public std::enable_shared_from_this<FolderListing> {
  public:
    FolderListing(std::shared_ptr<CloudServiceSession> session, fnd::URL folder,
                  std::function<void(CloudItems)> success, CloudFileManager::Failure failure)
        : session_(std::move(session)),
          folder_(std::move(folder)),
          success_(std::move(success)),
          failure_(std::move(failure)) {}

    // The call that start() returns is not kept, so nothing here cancels it; the completion's
    // reference is all that keeps this listing alive.
    void askForPage(std::optional<std::string> pageToken) {
        CloudCall::start(
            session_,
            [api = session_->service().sharedAPI(), folder = folder_, pageToken] {
                return api->listRequest(folder, pageToken);
            },
            {},
            [self = shared_from_this()](const CloudHTTPResponse* reply, const fnd::Error* error) {
                self->received(reply, error);
            });
    }

  private:
    void received(const CloudHTTPResponse* reply, const fnd::Error* error) {
        if (error) return failure_(*error);
        const CloudServiceAPI& api = session_->service().api();
        if (!reply->isSuccess()) return failure_(api.errorForResponse(*reply));
        auto page = api.parseListPage(folder_, *reply);
        if (!page) return failure_(badReplyError());
        // Checked before appending, so nothing partial is delivered: with 999,990 items held, a
        // page of 20 fails the whole listing.
        if (items_.size() + page->items.size() > CloudFileManager::kMaxListedItems)
            return failure_(cloudClientError("The folder holds too many items to list."));
        std::move(page->items.begin(), page->items.end(), std::back_inserter(items_));
        // The next page's call starts from inside this completion; items_ keeps the pages' items
        // in the order they came.
        if (page->nextPageToken) return askForPage(std::move(page->nextPageToken));
        success_(std::move(items_));
    }

    std::shared_ptr<CloudServiceSession> session_;
    fnd::URL folder_;
    std::function<void(CloudItems)> success_;
    CloudFileManager::Failure failure_;
    CloudItems items_;
};

}  // namespace

CloudFileManager& CloudFileManager::sharedManager() {
    // Made on first use and never destroyed, so run-loop posts that capture this stay valid to the
    // end of the process.
    static CloudFileManager* const manager = new CloudFileManager();
    return *manager;
}

void CloudFileManager::contentsOfDirectoryAtURL(const fnd::URL& folder,
                                                std::function<void(CloudItems)> success,
                                                Failure failure) {
    auto session = CloudServiceManager::sharedManager().sessionForURL(folder);
    if (!session) return failure(notLinked());
    std::make_shared<FolderListing>(std::move(session), folder, std::move(success),
                                    std::move(failure))
        ->askForPage(std::nullopt);
}

void CloudFileManager::deleteItemAtURL(const fnd::URL& item, std::function<void()> success,
                                       Failure failure) {
    auto session = CloudServiceManager::sharedManager().sessionForURL(item);
    if (!session) return failure(notLinked());
    const auto api = session->service().sharedAPI();
    // Empty options keep retryTransient on and give no progress handler, so passing failures of
    // the delete are sent again.
    CloudCall::start(
        session, [api, item] { return api->deleteRequest(item); }, {},
        [api, success = std::move(success), failure = std::move(failure)](
            const CloudHTTPResponse* reply, const fnd::Error* error) {
            if (error) return failure(*error);
            if (!reply->isSuccess()) return failure(api->errorForResponse(*reply));
            success();
        });
}

void CloudFileManager::createDirectoryNamedInParentURL(
    const std::string& name, const fnd::URL& parent,
    std::function<void(std::shared_ptr<CloudItemMetadata>)> success, Failure failure) {
    auto session = CloudServiceManager::sharedManager().sessionForURL(parent);
    if (!session) return failure(notLinked());
    const auto api = session->service().sharedAPI();
    // Sent once: a creation whose reply was lost may have happened, and a second one could
    // make a second folder.
    CloudCall::start(
        session, [api, name, parent] { return api->createFolderRequest(name, parent); },
        {.retryTransient = false, .progress = {}},
        [api, parent, success = std::move(success), failure = std::move(failure)](
            const CloudHTTPResponse* reply, const fnd::Error* error) {
            if (error) return failure(*error);
            if (!reply->isSuccess()) return failure(api->errorForResponse(*reply));
            auto folder = api->parseCreatedFolder(parent, *reply);
            if (!folder) return failure(badReplyError());
            success(std::move(folder));
        });
}

std::shared_ptr<CloudDownloadOperation> CloudFileManager::downloadOperationFromURLToLocalPath(
    const fnd::URL& remote, std::string localPath,
    std::function<void(const std::string&, std::shared_ptr<CloudItemMetadata>)> completion,
    Failure failure) {
    // The operation is only made here; it does nothing until it is passed to enqueueOperation().
    return std::make_shared<CloudDownloadOperation>(remote, std::move(localPath),
                                                    std::move(completion), std::move(failure));
}

std::shared_ptr<CloudUploadOperation> CloudFileManager::persistentUploadOperationFromLocalPath(
    std::string localPath, int options,
    std::function<void(std::shared_ptr<CloudItemMetadata>)> success, Failure failure) {
    return std::make_shared<CloudUploadOperation>(std::move(localPath), options, std::move(success),
                                                  std::move(failure));
}

void CloudFileManager::enqueueOperation(std::shared_ptr<CloudOperation> operation) {
    // A null operation, or one already finished or executing, is not queued.
    if (!operation || operation->isFinished() || operation->isExecuting()) return;
    if (const auto upload = std::dynamic_pointer_cast<CloudUploadOperation>(operation);
        upload && (upload->options() & kUploadSupersedesPending)) {
        const std::string destination = upload->destinationKey();
        // operations() returns a copy, so changes to the queues during cancel() do not disturb
        // this loop.
        for (const auto& other : operations()) {
            const auto older = std::dynamic_pointer_cast<CloudUploadOperation>(other);
            if (older && older != upload && older->destinationKey() == destination) older->cancel();
        }
    }
    waiting_.push_back(std::move(operation));
    // Started from the run loop, so that the caller finishes setting up first.
    fnd::RunLoop::main().post([this] { startWaitingOperations(); });
}

std::vector<std::shared_ptr<CloudOperation>> CloudFileManager::operations() const {
    std::vector<std::shared_ptr<CloudOperation>> all(running_.begin(), running_.end());
    all.insert(all.end(), waiting_.begin(), waiting_.end());
    return all;
}

void CloudFileManager::operationDidFinish(CloudOperation& operation) {
    // Matched by address, since only a reference arrives.
    const auto same = [&](const std::shared_ptr<CloudOperation>& o) {
        return o.get() == &operation;
    };
    // The queue's reference goes after the operation has reported; it holds itself till then.
    const auto running = std::find_if(running_.begin(), running_.end(), same);
    if (running != running_.end()) running_.erase(running);
    const auto waiting = std::find_if(waiting_.begin(), waiting_.end(), same);
    if (waiting != waiting_.end()) waiting_.erase(waiting);
    // Posted rather than called, so the next begin() runs outside the finishing operation's own
    // call stack.
    fnd::RunLoop::main().post([this] { startWaitingOperations(); });
}

void CloudFileManager::startWaitingOperations() {
    // Example: with 3 running, nothing starts until one finishes and its operationDidFinish()
    // posts another pass.
    while (running_.size() < kMaxConcurrentOperations && !waiting_.empty()) {
        auto operation = std::move(waiting_.front());
        waiting_.pop_front();
        // An operation that finished while waiting, such as a superseded upload, is dropped here
        // without taking a slot.
        if (operation->isFinished()) continue;
        running_.push_back(operation);
        operation->begin();
    }
}

}  // namespace platform::services
