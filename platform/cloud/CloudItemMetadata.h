#pragma once
// The cloud client's description of one remote file or folder as a listing or an operation
// reports it. Remote items are addressed by URLs of the client's own form, one scheme per
// service and the account's key as host:
//   dropbox://<account>/<path>            the item's path in the account (each part escaped)
//   gdrive://<account>/<id>/<id>/.../<id> the chain of folder ids that led to it; the last
//                                         part names the item, no part at all the top folder
// A folder's URL ends in "/". A listing is data: its names are never paths on this device.

#include <cstdint>
#include <string>

#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

namespace platform::services {

class CloudItemMetadata : public fnd::Object {
  public:
    CloudItemMetadata(fnd::URL url, fnd::URL canonicalURL, std::string filename, std::int64_t size,
                      bool isDirectory, std::string mimeType)
        : url_(std::move(url)),
          canonicalURL_(std::move(canonicalURL)),
          filename_(std::move(filename)),
          size_(size),
          isDirectory_(isDirectory),
          mimeType_(std::move(mimeType)) {}

    const fnd::URL& url() const { return url_; }
    // The form two URLs of one item share (a service that ignores case answers it lower-cased).
    const fnd::URL& canonicalURL() const { return canonicalURL_; }
    const std::string& filename() const { return filename_; }
    std::int64_t size() const { return size_; }  // 0 for folders
    bool isDirectory() const { return isDirectory_; }
    const std::string& mimeType() const { return mimeType_; }  // "" when unknown

    // The program's mark: the item is chosen in a list's edit mode. NO in a new item.
    bool selected() const { return selected_; }
    void setSelected(bool selected) { selected_ = selected; }

  private:
    fnd::URL url_;
    fnd::URL canonicalURL_;
    std::string filename_;
    std::int64_t size_;
    bool isDirectory_;
    std::string mimeType_;
    bool selected_ = false;
};

}  // namespace platform::services
