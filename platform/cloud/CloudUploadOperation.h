#pragma once
// Uploads one local file as a new remote file, piece by piece in the service's resumable
// form. A piece lost on the way is resumed from the offset the service reports (or the upload
// starts over); the upload succeeds only when the service holds a file of the local file's
// size, so it never leaves the remote file silently short.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/cloud/CloudHTTP.h"
#include "platform/cloud/CloudItemMetadata.h"
#include "platform/cloud/CloudOperation.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"

namespace platform::services {

class CloudCall;
class CloudServiceAPI;
class CloudServiceSession;
class CloudUploadProtocol;

class CloudUploadOperation : public CloudOperation {
  public:
    using Success = std::function<void(std::shared_ptr<CloudItemMetadata>)>;
    // Bytes of the last write, bytes written in all, bytes expected.
    using Progress = std::function<void(std::int64_t, std::int64_t, std::int64_t)>;

    CloudUploadOperation(std::string localPath, int options, Success success, Failure failure);
    ~CloudUploadOperation() override;

    const std::string& localPath() const { return localPath_; }
    int options() const { return options_; }
    void setUploadProgressHandler(Progress progress) { progress_ = std::move(progress); }
    // Where the file goes: a new file `name` in the remote folder `parent`. The MIME type is
    // the service's to find when none is given.
    void setDestinationAsNewFile(std::string name, std::optional<std::string> mimeType,
                                 fnd::URL parent);
    // The folder and name, compared to tell uploads to the same destination; empty before set.
    std::string destinationKey() const;

  protected:
    void main() override;
    void stopRunning() override;

  private:
    void sendNextStep();
    void stepEnded(const CloudHTTPResponse* reply, const fnd::Error* error);
    void progressed(std::int64_t sent);

    std::string localPath_;
    int options_;
    Success success_;
    Progress progress_;
    std::string name_;
    std::optional<fnd::URL> parent_;
    std::shared_ptr<CloudServiceSession> session_;
    std::int64_t size_ = 0;
    std::int64_t written_ = 0;
    std::shared_ptr<const CloudServiceAPI> api_;  // outlives the protocol, which refers to it
    std::unique_ptr<CloudUploadProtocol> protocol_;
    std::shared_ptr<CloudCall> call_;
    std::shared_ptr<fnd::Cancellable> pause_;
};

}  // namespace platform::services
