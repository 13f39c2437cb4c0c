/*
 * Runs one download as a CloudCall whose builder, on every attempt, asks for the bytes past what
 * the local file already holds, and turns the call's end into the operation's success or failure.
 * main() starts the call. progressed() turns each attempt's counts into totals for the whole file
 * by adding the attempt's starting offset. ended() checks the status, starts over once from zero
 * when the service refuses the range with 416, and accepts the file only when its size equals the
 * total the reply announces. stopRunning() cancels the call, after which none of its handlers
 * runs.
 */
#include "platform/cloud/CloudDownloadOperation.h"

#include <sys/stat.h>

#include "platform/cloud/CloudCall.h"
#include "platform/cloud/CloudError.h"
#include "platform/cloud/CloudServiceManager.h"
#include "platform/cloud/CloudServiceSession.h"

namespace platform::services {

namespace {

// The bytes the local file holds; 0 when there is none.
std::int64_t localFileSize(const std::string& path) {
    struct stat info {};
    // A failed stat, a directory or any other non-regular entry counts as holding no bytes, so the
    // next attempt asks from offset 0.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return info.st_size;
}

}  // namespace

CloudDownloadOperation::CloudDownloadOperation(fnd::URL remote, std::string localPath,
                                               Completion completion, Failure failure)
    : CloudOperation(std::move(failure)),
      remote_(std::move(remote)),
      localPath_(std::move(localPath)),
      completion_(std::move(completion)) {}

CloudDownloadOperation::~CloudDownloadOperation() = default;

void CloudDownloadOperation::main() {
    startCall();
}

void CloudDownloadOperation::startCall() {
    // The session is looked up again on every start, so an account unlinked before a 416 restart
    // fails with the status domain's 401.
    auto session = CloudServiceManager::sharedManager().sessionForURL(remote_);
    if (!session) return finishWithError(cloudHTTPStatusError(401, "The account is not linked."));
    // The completion holds the operation strongly and the builder and progress handler only
    // weakly; the cycle operation → call_ → completion → operation ends when the completion resets
    // call_.
    auto self = std::static_pointer_cast<CloudDownloadOperation>(shared_from_this());
    std::weak_ptr<CloudDownloadOperation> weak = self;
    // The first attempt starts the file over unless asked to continue it; every later one
    // continues after what the file holds.
    bool first = true;
    auto api = session->service().sharedAPI();
    call_ = CloudCall::start(
        std::move(session),
        [weak, first, api = std::move(api)]() mutable -> std::optional<CloudHTTPRequest> {
            const auto operation = weak.lock();
            if (!operation) return std::nullopt;
            // Example: with resumesFromLocalFile_ false, the first attempt asks from 0; if it
            // breaks after 300 bytes, the next attempt reads the file's 300 bytes and asks from
            // offset 300.
            const bool continues = !first || operation->resumesFromLocalFile_;
            first = false;
            operation->attemptOffset_ = continues ? localFileSize(operation->localPath_) : 0;
            return api->downloadRequest(operation->remote_, operation->attemptOffset_,
                                        operation->localPath_);
        },
        {.retryTransient = true,
         .progress =
             [weak](std::int64_t, std::int64_t received, std::int64_t expected) {
                 if (const auto operation = weak.lock()) operation->progressed(received, expected);
             }},
        [self](const CloudHTTPResponse* reply, const fnd::Error* error) {
            self->call_.reset();
            self->ended(reply, error);
        });
}

void CloudDownloadOperation::progressed(std::int64_t received, std::int64_t expected) {
    // Example: an attempt from offset 300 that has received 200 gives a total of 500; after an
    // earlier report of 450 the step is 50, and an expected 700 is reported as 1000.
    const std::int64_t total = attemptOffset_ + received;
    const std::int64_t step = total - reported_;
    reported_ = total;
    if (progress_) progress_(step, total, expected > 0 ? attemptOffset_ + expected : 0);
}

void CloudDownloadOperation::ended(const CloudHTTPResponse* reply, const fnd::Error* error) {
    if (error) return finishWithError(*error);
    auto session = CloudServiceManager::sharedManager().sessionForURL(remote_);
    if (!session) return finishWithError(cloudHTTPStatusError(401, "The account is not linked."));
    const auto api = session->service().sharedAPI();
    // Only one restart: a second 416 falls through to the failure check below and is reported as
    // the service's error.
    if (reply->statusCode == 416 && !restartedAfterRangeRefusal_) {
        // The service refuses the range (the remote file changed): start the file over, once.
        restartedAfterRangeRefusal_ = true;
        resumesFromLocalFile_ = false;
        return startCall();
    }
    if (!reply->isSuccess()) return finishWithError(api->errorForResponse(*reply));
    const std::int64_t size = localFileSize(localPath_);
    const std::int64_t announced = CloudServiceAPI::downloadTotalSize(*reply);
    // A negative announced size skips the check, so any file size is accepted then.
    if (announced >= 0 && size != announced)
        return finishWithError(cloudClientError("The downloaded file is incomplete."));
    auto metadata = api->downloadedMetadata(remote_, *reply);
    // A last step lifts the reported total to the file's size, since throttled progress may have
    // stopped short of it.
    if (progress_ && size != reported_) progress_(size - reported_, size, size);
    reported_ = size;
    // The completion is moved out before it runs, so it runs at most once; metadata is captured by
    // reference and lives only until ended() returns.
    finishWithSuccess([this, &metadata] {
        if (const auto completion = std::move(completion_)) completion(localPath_, metadata);
    });
}

void CloudDownloadOperation::stopRunning() {
    // A cancelled call runs none of its handlers, so ended() is not reached; resetting call_ also
    // drops the completion's strong reference.
    if (call_) call_->cancel();
    call_.reset();
}

}  // namespace platform::services
