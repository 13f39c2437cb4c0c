#pragma once
// Downloads one remote file into a local file, straight from the network to the disk. A body
// cut short is asked for again from where the file ends (a byte range), so nothing already
// received is fetched twice; the file is complete only when it holds exactly the size the
// service announced.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/cloud/CloudHTTP.h"
#include "platform/cloud/CloudItemMetadata.h"
#include "platform/cloud/CloudOperation.h"
#include "platform/foundation/URL.h"

namespace platform::services {

class CloudCall;

class CloudDownloadOperation : public CloudOperation {
  public:
    using Completion = std::function<void(const std::string&, std::shared_ptr<CloudItemMetadata>)>;
    // Bytes of this step, bytes read in all, bytes expected (0 while unknown).
    using Progress = std::function<void(std::int64_t, std::int64_t, std::int64_t)>;

    CloudDownloadOperation(fnd::URL remote, std::string localPath, Completion completion,
                           Failure failure);
    ~CloudDownloadOperation() override;

    const fnd::URL& remoteURL() const { return remote_; }
    const std::string& localPath() const { return localPath_; }
    void setDownloadProgressHandler(Progress progress) { progress_ = std::move(progress); }
    // Continue after the bytes the local file already holds, rather than starting it over.
    void setResumesFromLocalFile(bool resumes) { resumesFromLocalFile_ = resumes; }

  protected:
    void main() override;
    void stopRunning() override;

  private:
    void startCall();
    void progressed(std::int64_t received, std::int64_t expected);
    void ended(const CloudHTTPResponse* reply, const fnd::Error* error);

    fnd::URL remote_;
    std::string localPath_;
    Completion completion_;
    Progress progress_;
    bool resumesFromLocalFile_ = false;
    bool restartedAfterRangeRefusal_ = false;
    std::shared_ptr<CloudCall> call_;
    std::int64_t attemptOffset_ = 0;
    std::int64_t reported_ = 0;
};

}  // namespace platform::services
