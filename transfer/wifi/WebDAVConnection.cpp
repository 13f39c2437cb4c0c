/*
 * Lets the platform WebDAV handling answer every request first. Only a PUT or DELETE that gets a
 * 2xx status then posts "FileAdded" or "FileDeleted", built from the decoded Documents-relative
 * path.
 */
#include "transfer/wifi/WebDAVConnection.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Path.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace net = platform::net;

namespace {

// 1 MiB: a PUT body of 1048576 bytes or fewer is never announced.
constexpr std::int64_t kAnnouncedPutSize = 1024 * 1024;

bool succeeded(const std::shared_ptr<net::HTTPResponse>& response) {
    // Any 2xx status counts as success; a null response does not.
    return response && response->status() >= 200 && response->status() < 300;
}

}  // namespace

std::shared_ptr<net::HTTPResponse> WebDAVConnection::httpResponseForMethodURI(
    const std::string& method, const std::string& path) {
    const bool isPut = method == "PUT";
    const bool isDelete = method == "DELETE";
    const std::int64_t bodyLength = requestBodyLength();
    auto response = DAVConnection::httpResponseForMethodURI(method, path);
    if ((!isPut && !isDelete) || !succeeded(response)) return response;

    // Documents-relative, without the leading "/".
    std::string relative = net::decodedPathOfTarget(path).value_or("");
    if (relative.starts_with("/")) relative.erase(0, 1);
    // For example, "/a/b/c.txt" becomes "a/b/c.txt", which gives folder "a/b" and name "c.txt".
    const std::string folder = fnd::stringByDeletingLastPathComponent(relative);
    const std::string name = fnd::lastPathComponent(relative);
    auto& center = fnd::NotificationCenter::defaultCenter();
    if (isPut && bodyLength > kAnnouncedPutSize) {
        // The file's whole path, as every other poster of "FileAdded" sends it.
        center.postNotificationName(
            "FileAdded",
            fnd::Value::Array{fnd::stringByDeletingLastPathComponent(folder), folder, relative});
    }
    // The dot test looks at the raw target's last component, cut before any "?". So an escaped
    // leading dot such as "%2E" does not count as a dot name.
    const std::string rawName = fnd::lastPathComponent(path.substr(0, path.find('?')));
    if (isDelete && !rawName.starts_with("."))
        center.postNotificationName("FileDeleted", fnd::Value::Array{folder, name});
    return response;
}

}  // namespace corvanella
