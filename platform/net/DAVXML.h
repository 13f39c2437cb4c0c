#pragma once
// The DAV: XML bodies of the WebDAV connection: reading a PROPFIND request and writing the
// multistatus and lock replies. Request bodies are untrusted: no network, no document type
// declaration, libxml2's nesting limit.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/FileManager.h"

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

// Whether `body` is well-formed XML of the kind we accept (for LOCK bodies, whose content we do
// not need beyond that).
bool isAcceptableXML(std::string_view body);

// Builds a 207 multistatus body, one response element per resource.
class MultistatusWriter {
  public:
    MultistatusWriter();
    // `href` already escaped for a URL.
    void addResource(const std::string& href, const fnd::FileAttributes& attributes,
                     const PropfindRequest& request);
    std::string finish();

  private:
    std::string xml_;
};

// The body of a LOCK reply for a write lock with `token` on `href`.
std::string lockDiscoveryBody(const std::string& href, const std::string& token,
                              std::string_view depth);

// <D:error> with one precondition element, such as "propfind-finite-depth".
std::string errorBody(std::string_view precondition);

}  // namespace platform::net
