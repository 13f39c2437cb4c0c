/*
 * Uploads a local regular file as a new file into a remote folder, driven by the service's
 * CloudUploadProtocol. main checks the destination, account and file, then asks the API for the
 * protocol. sendNextStep sends each step through CloudCall, and stepEnded lets the protocol
 * continue (possibly after a delay), fail or finish. Progress is the confirmed offset plus the
 * bytes of the step in flight. stopRunning cancels whichever of the call or the pause is pending.
 */
#include "platform/cloud/CloudUploadOperation.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/cloud/CloudCall.h"
#include "platform/cloud/CloudError.h"
#include "platform/cloud/CloudServiceAPI.h"
#include "platform/cloud/CloudServiceManager.h"
#include "platform/cloud/CloudServiceSession.h"

namespace platform::services {

CloudUploadOperation::CloudUploadOperation(std::string localPath, int options, Success success,
                                           Failure failure)
    : CloudOperation(std::move(failure)),
      localPath_(std::move(localPath)),
      options_(options),
      success_(std::move(success)) {}

CloudUploadOperation::~CloudUploadOperation() = default;

void CloudUploadOperation::setDestinationAsNewFile(std::string name, std::optional<std::string>,
                                                   fnd::URL parent) {
    name_ = std::move(name);
    parent_ = std::move(parent);
}

// Uses the account's canonical folder form when the parent belongs to a linked account, so two
// spellings of one folder give one key. E.g. folder ".../Docs" and name "a.txt" give
// ".../Docs/a.txt". The key is empty without a parent.
std::string CloudUploadOperation::destinationKey() const {
    if (!parent_) return {};
    std::string folder = parent_->absoluteString();
    if (auto session = CloudServiceManager::sharedManager().sessionForURL(*parent_))
        folder = session->canonicalURLForURL(*parent_).absoluteString();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder + name_;
}

void CloudUploadOperation::main() {
    if (!parent_) return finishWithError(cloudClientError("The upload has no destination."));
    session_ = CloudServiceManager::sharedManager().sessionForURL(*parent_);
    // A parent no linked account owns fails with a 401, as a logged-out account would.
    if (!session_) return finishWithError(cloudHTTPStatusError(401, "The account is not linked."));
    struct stat info {};
    // Only a regular file is sent; a missing path or a directory fails here.
    if (::stat(localPath_.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return finishWithError(cloudClientError("The file to upload cannot be read."));
    size_ = info.st_size;
    // The API is captured once, so a settings change during the upload does not alter its later
    // steps.
    api_ = session_->service().sharedAPI();
    protocol_ = api_->makeUpload(localPath_, size_, name_, *parent_);
    if (!protocol_)
        return finishWithError(cloudClientError("The destination cannot be addressed."));
    sendNextStep();
}

void CloudUploadOperation::sendNextStep() {
    pause_.reset();
    auto step = protocol_->nextStep();
    auto self = std::static_pointer_cast<CloudUploadOperation>(shared_from_this());
    // Progress holds only a weak reference; the completion holds a strong one, which keeps the
    // operation alive until the step ends.
    std::weak_ptr<CloudUploadOperation> weak = self;
    call_ = CloudCall::start(
        session_, [request = std::move(step.request)] { return request; },
        {.retryTransient = step.retryTransient,
         .progress =
             [weak](std::int64_t sent, std::int64_t, std::int64_t) {
                 if (const auto operation = weak.lock()) operation->progressed(sent);
             }},
        [self](const CloudHTTPResponse* reply, const fnd::Error* error) {
            // call_ is cleared before stepEnded, so a next step started there can set its own.
            self->call_.reset();
            self->stepEnded(reply, error);
        });
}

void CloudUploadOperation::stepEnded(const CloudHTTPResponse* reply, const fnd::Error* error) {
    const auto outcome =
        reply ? protocol_->handleResponse(*reply) : protocol_->handleFailure(*error);
    switch (outcome.kind) {
        case CloudUploadProtocol::Outcome::Kind::Continue:
            // progressed(0) re-reads confirmedOffset, which the protocol may have moved on this
            // reply, and drops the bytes of the finished step.
            progressed(0);
            if (outcome.delay <= 0) return sendNextStep();
            // The delay runs on the main run loop; pause_ lets stopRunning cancel it.
            pause_ = fnd::RunLoop::main().performBlockAfterDelay(
                outcome.delay, [self = std::static_pointer_cast<CloudUploadOperation>(
                                    shared_from_this())] { self->sendNextStep(); });
            return;
        case CloudUploadProtocol::Outcome::Kind::Fail:
            return finishWithError(*outcome.error);
        case CloudUploadProtocol::Outcome::Kind::Done:
            break;
    }
    // Only a remote file of the whole size counts: never a silently short one.
    if (!outcome.metadata || outcome.metadata->size() != size_)
        return finishWithError(cloudClientError("The uploaded file is incomplete."));
    progressed(0);
    // success_ is moved out, so it runs at most once.
    finishWithSuccess([this, metadata = outcome.metadata] {
        if (const auto success = std::move(success_)) success(metadata);
    });
}

void CloudUploadOperation::progressed(std::int64_t sent) {
    // E.g. 8 MB confirmed plus 2 MB sent of a 9 MB file reports 9 MB. Each callback gets the
    // change since the last report, which is negative when the total falls back.
    const std::int64_t written = std::min(size_, protocol_->confirmedOffset() + sent);
    // An unchanged total reports nothing.
    if (written == written_) return;
    const std::int64_t step = written - written_;
    written_ = written;
    if (progress_) progress_(step, written, size_);
}

void CloudUploadOperation::stopRunning() {
    if (call_) call_->cancel();
    call_.reset();
    if (pause_) pause_->cancel();
    pause_.reset();
}

}  // namespace platform::services
