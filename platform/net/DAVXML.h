#pragma once
// The DAV: XML bodies of the WebDAV connection: reading a PROPFIND request and writing the
// multistatus and lock replies. Request bodies are untrusted: no network, no document type
// declaration, libxml2's nesting limit.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/FileManager.h"
#include "platform/net/DAVLocks.h"

namespace platform::net {

struct PropertyName {
    std::string namespaceURI;  // "DAV:" for the live properties
    std::string localName;
    bool operator==(const PropertyName&) const = default;
};

struct PropfindRequest {
    enum class Kind { AllProperties, PropertyNames, Properties };
    Kind kind = Kind::AllProperties;
    std::vector<PropertyName> properties;  // Kind::Properties
};

// An empty body asks for all properties. nullopt for a body that is not a DAV: propfind.
std::optional<PropfindRequest> parsePropfindRequest(std::string_view body);

// A 207 multistatus body, written piece by piece so that a long listing can be streamed: the
// head, one response element per resource, the tail.
namespace multistatus {
std::string head();
// `href` already escaped for a URL; `locks` are the locks that hold the resource.
std::string resource(const std::string& href, const fnd::FileAttributes& attributes,
                     const PropfindRequest& request, const std::vector<DAVLock>& locks);
std::string tail();
}  // namespace multistatus

// What a LOCK request body asks for.
struct LockRequest {
    bool exclusive = true;
    std::string ownerXML;  // the <owner> element as sent, or ""
};
// nullopt for a body that is not a DAV: lockinfo for a write lock.
std::optional<LockRequest> parseLockRequest(std::string_view body);

// The body of a LOCK reply: the lock discovery of `lock`.
std::string lockDiscoveryBody(const DAVLock& lock);

// <D:error> with one precondition element, such as "propfind-finite-depth".
std::string errorBody(std::string_view precondition);

}  // namespace platform::net
