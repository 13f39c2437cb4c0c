#pragma once
// Dead properties: what a WebDAV client stores on a resource with PROPPATCH. They are kept in
// one extended attribute of the item itself, so they move with it, go with it, survive
// restarts and are never a file that any route could list or serve; a copy takes them along
// (DocumentRoot). The value is the property's element as the client sent it, made to stand on
// its own (its namespace declarations included), so a reply can echo it unchanged.
//
// Threads: any.

#include <optional>
#include <string>
#include <vector>

namespace platform::net {

struct PropertyName {
    std::string namespaceURI;  // "DAV:" for the live properties, "" for none
    std::string localName;
    bool operator==(const PropertyName&) const = default;
};

struct DeadProperty {
    PropertyName name;
    std::string element;  // "<R:name xmlns:R=\"...\">value</R:name>"
};
using DeadProperties = std::vector<DeadProperty>;

// The dead properties of an open item (none when it has none or they cannot be read).
DeadProperties readDeadProperties(int fd);
// Those of the entry `name` of an open folder; none for a link.
DeadProperties deadPropertiesAt(int folder, const char* name);
// Replaces them all; 0 or the errno (E2BIG or ENOSPC when they do not fit).
int writeDeadProperties(int fd, const DeadProperties& properties);
// Copies them from one open item to another; 0 or the errno.
int copyDeadProperties(int from, int to);

// Whether any item below the open folder `root` may hold dead properties. The root is marked
// before the first are stored, so that a listing in a tree no client ever annotated reads no
// entry's properties; they move and are copied only below the root, so the mark stays true.
bool mayHoldDeadProperties(int root);
// 0 or the errno.
int markAsHoldingDeadProperties(int root);

// `name`'s property in `properties`, or null.
const DeadProperty* findDeadProperty(const DeadProperties& properties, const PropertyName& name);

}  // namespace platform::net
