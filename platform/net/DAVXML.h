#pragma once
// The DAV: XML bodies of the WebDAV connection: reading PROPFIND, PROPPATCH and LOCK requests
// and writing the multistatus and lock replies. Request bodies are untrusted: no network, no
// document type declaration, libxml2's nesting limit.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/FileManager.h"
#include "platform/net/DAVLocks.h"
#include "platform/net/DAVProperties.h"

namespace platform::net {

struct PropfindRequest {
    enum class Kind { AllProperties, PropertyNames, Properties };
    Kind kind = Kind::AllProperties;
    std::vector<PropertyName> properties;  // Kind::Properties
};

// An empty body asks for all properties. nullopt for a body that is not a DAV: propfind.
std::optional<PropfindRequest> parsePropfindRequest(std::string_view body);

// What a PROPPATCH asks for: its set and remove instructions in the order they came.
struct PropertyInstruction {
    bool remove = false;
    DeadProperty property;  // for a remove, only the name counts
};
// nullopt for a body that is not a DAV: propertyupdate.
std::optional<std::vector<PropertyInstruction>> parsePropertyUpdate(std::string_view body);

// Whether `name` is a property no client may set or remove: every name of the DAV: namespace,
// which is reserved for the protocol's own (the server keeps some, the others are not
// properties at all, like href or status, and would corrupt the replies that echo them).
bool isProtectedProperty(const PropertyName& name);

// A 207 multistatus body, written piece by piece so that a long listing can be streamed: the
// head, one response element per resource, the tail.
namespace multistatus {
std::string head();
// Appends the response element of one resource to `xml`. `href` already escaped for a URL;
// `locks` are the locks that hold the resource.
void appendResource(std::string& xml, std::string_view href, const fnd::FileAttributes& attributes,
                    const PropfindRequest& request, const std::vector<DAVLock>& locks,
                    const DeadProperties& dead);
// Whether answering `request` needs the resources' dead properties.
bool needsDeadProperties(const PropfindRequest& request);
// The outcome of a PROPPATCH for one resource: each property with its status code.
std::string propertyUpdateResult(const std::string& href,
                                 const std::vector<std::pair<PropertyName, int>>& results);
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
