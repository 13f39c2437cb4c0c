/*
 * Reads the DAV: request bodies of PROPFIND, PROPPATCH and LOCK with libxml2 into plain
 * structures, and writes the multistatus and lock replies as strings. Each parser passes the body
 * through readXML, which refuses oversized, malformed or DTD-carrying documents. It then walks
 * only the children it expects, matching each element by namespace URI and local name, never by
 * prefix. Every reply piece writes its elements with the prefix D, which head, lockDiscoveryBody
 * and errorBody bind to DAV: once for the whole body. appendResource builds one response from live
 * values taken from the file attributes and from the item's stored dead properties. Names and
 * hrefs go through appendEscaped, so any bytes found on disk still give well-formed XML.
 */
#include "platform/net/DAVXML.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/Strings.h"
#include "platform/net/HTTPMessage.h"

namespace platform::net {

namespace {

// Compared with an element's namespace URI, so any prefix a client binds to "DAV:" matches.
constexpr std::string_view kDAV = "DAV:";

// Frees a parsed document with xmlFreeDoc when its Document leaves scope, so each early return of
// a parser frees it too.
struct FreeDocument {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, FreeDocument>;

Document readXML(std::string_view body) {
    // The 1 MiB cap also keeps the length within the int that xmlCtxtReadMemory takes.
    if (body.size() > 1024 * 1024) return nullptr;
    const std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(xmlNewParserCtxt(),
                                                                               &xmlFreeParserCtxt);
    if (!context) return nullptr;
    // Parse errors and warnings are kept from being printed; whether the document is acceptable is
    // judged afterwards from the context's flags, not from a non-null result alone.
    Document document(xmlCtxtReadMemory(context.get(), body.data(), int(body.size()), "body.xml",
                                        nullptr,
                                        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // Namespace errors (an empty prefixed declaration) leave a document behind; refuse it. A
    // document type declaration could define entities; nothing a client needs.
    if (!document || !context->wellFormed || !context->nsWellFormed || document->intSubset)
        return nullptr;
    return document;
}

// False for a null node, so callers may pass an absent root or child directly. The namespace must
// be exactly "DAV:"; an element in no namespace never matches.
bool isDAVElement(const xmlNode* node, std::string_view name) {
    return node && node->type == XML_ELEMENT_NODE && node->ns && node->ns->href &&
           kDAV == reinterpret_cast<const char*>(node->ns->href) &&
           name == reinterpret_cast<const char*>(node->name);
}

// The length of the UTF-8 sequence at the start of `text` that XML 1.0 allows as a character,
// or 0 (a control character other than tab and line breaks, U+FFFE, U+FFFF, a broken sequence).
std::size_t xmlCharacterLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // `text` must not be empty, because byte 0 is read unchecked; appendEscaped only calls this
    // inside its non-empty loop. An ASCII byte gives the bool 1 or 0.
    const unsigned char first = byte(0);
    if (first < 0x80) return first >= 0x20 || first == '\t' || first == '\n' || first == '\r';
    // Lead bytes 0x80 to 0xC1 give 0: continuation bytes, and C0 or C1, which could only start an
    // overlong two-byte form.
    const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 ? 2 : 0;
    // A lead byte above 0xF4 would decode past U+10FFFF. A sequence cut off by the end of the text
    // gives 0.
    if (length == 0 || first > 0xF4 || text.size() < length) return 0;
    // Keeps the payload bits of the lead byte: the mask is 0x1F for length 2, 0x0F for 3 and 0x07
    // for 4. Example: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9, which is é, so the result is
    // 2.
    std::uint32_t code = first & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(i) & 0x3F);
    }
    // Refuses overlong forms. For example, E0 80 80 decodes to 0, which is below 0x800, so it
    // gives 0.
    const bool shortest = code >= (length == 2 ? 0x80u : length == 3 ? 0x800u : 0x10000u);
    const bool allowed =
        code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) && code != 0xFFFE && code != 0xFFFF;
    return shortest && allowed ? length : 0;
}

// Text for an XML element or attribute. Names on disk may hold what XML cannot carry at all
// (ESC, BEL, bytes that are no UTF-8): those bytes are written percent-escaped, as in a URL.
void appendEscaped(std::string& out, std::string_view text) {
    // Most names are plain text.
    if (std::all_of(text.begin(), text.end(), [](char c) {
            // The fast path takes only printable ASCII without the five characters that need
            // entities. Any byte of 0x80 or above fails this test whether char is signed or not.
            return c >= 0x20 && c < 0x7F && c != '&' && c != '<' && c != '>' && c != '"' &&
                   c != '\'';
        })) {
        out += text;
        return;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string allowed;
    allowed.reserve(text.size());
    // Each allowed UTF-8 character is copied whole. Every other byte becomes %XX on its own: ESC
    // (0x1B) gives "%1B", and a broken three-byte sequence gives three escapes.
    while (!text.empty()) {
        if (const std::size_t length = xmlCharacterLength(text)) {
            allowed.append(text.substr(0, length));
            text.remove_prefix(length);
            continue;
        }
        const auto byte = static_cast<unsigned char>(text.front());
        allowed += {'%', kHex[byte >> 4], kHex[byte & 0xF]};
        text.remove_prefix(1);
    }
    // Markup characters pass the loop unchanged as allowed characters, so they are only escaped by
    // this final step, after the percent escaping.
    out += fnd::stringByEscapingHTML(allowed);
}

// The same escaping as appendEscaped, returned as a string for use in concatenations.
std::string escaped(std::string_view text) {
    std::string out;
    appendEscaped(out, text);
    return out;
}

// The element with its namespace declarations, so it stands on its own in a reply: the copy
// declares on itself the namespaces it took from its ancestors.
std::string standaloneElement(xmlDoc* document, const xmlNode* element) {
    const std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(),
                                                                      &xmlBufferFree);
    // A deep copy (1) inside the same document. It is freed on every path. If the buffer or the
    // copy cannot be made, the result is "", and callers keep that as the element.
    xmlNode* copy = xmlDocCopyNode(const_cast<xmlNode*>(element), document, 1);
    std::string text;
    if (buffer && copy) {
        // Level 0 with no formatting, so the element's text and whitespace are written as they
        // were parsed.
        xmlNodeDump(buffer.get(), document, copy, 0, 0);
        text = reinterpret_cast<const char*>(xmlBufferContent(buffer.get()));
    }
    if (copy) xmlFreeNode(copy);
    return text;
}

PropertyName nameOf(const xmlNode* element) {
    // An element in no namespace gets "" as its URI; emptyElement later writes it with xmlns="".
    const char* uri =
        element->ns && element->ns->href ? reinterpret_cast<const char*>(element->ns->href) : "";
    return {uri, reinterpret_cast<const char*>(element->name)};
}

// The live properties we keep, in the order allprop lists them.
enum class Live {
    CreationDate,
    DisplayName,
    ContentLength,
    LastModified,
    ETag,
    ResourceType,
    SupportedLock,
    LockDiscovery
};
// liveProperty maps a requested DAV: name back to its Live value by a linear search of these eight
// entries.
constexpr std::array<std::pair<Live, std::string_view>, 8> kLiveProperties{{
    {Live::CreationDate, "creationdate"},
    {Live::DisplayName, "displayname"},
    {Live::ContentLength, "getcontentlength"},
    {Live::LastModified, "getlastmodified"},
    {Live::ETag, "getetag"},
    {Live::ResourceType, "resourcetype"},
    {Live::SupportedLock, "supportedlock"},
    {Live::LockDiscovery, "lockdiscovery"},
}};

std::optional<Live> liveProperty(const PropertyName& name) {
    // Only DAV: names can be live. A DAV: name not in the table, such as DAV:quota-used-bytes,
    // gives nullopt; appendResource then reports it as missing, since the DAV: namespace is never
    // looked up among dead properties.
    if (name.namespaceURI != kDAV) return std::nullopt;
    for (const auto& [live, local] : kLiveProperties)
        if (local == name.localName) return live;
    return std::nullopt;
}

// A folder has no length and no entity tag.
bool hasLiveProperty(Live live, const fnd::FileAttributes& attributes) {
    // A regular file has all eight properties. A folder lacks only getcontentlength and getetag.
    return attributes.type != fnd::FileAttributes::Type::Directory ||
           (live != Live::ContentLength && live != Live::ETag);
}

std::string activeLock(const DAVLock& lock) {
    // The lock root is written as an absolute href. ownerXML is inserted as markup, without
    // escaping, so an empty one leaves out the owner element; the token and the href are escaped.
    const std::string rootHref = "/" + percentEscapedPath(lock.root);
    return std::string("<D:activelock><D:locktype><D:write/></D:locktype><D:lockscope>") +
           (lock.exclusive ? "<D:exclusive/>" : "<D:shared/>") + "</D:lockscope><D:depth>" +
           (lock.infiniteDepth ? "infinity" : "0") + "</D:depth>" + lock.ownerXML +
           "<D:timeout>Second-" + std::to_string(lock.timeoutSeconds) +
           "</D:timeout><D:locktoken><D:href>" + escaped(lock.token) +
           "</D:href></D:locktoken><D:lockroot><D:href>" + escaped(rootHref) +
           "</D:href></D:lockroot></D:activelock>";
}

void appendLiveValue(std::string& out, Live live, std::string_view href,
                     const fnd::FileAttributes& attributes, const std::vector<DAVLock>& locks) {
    const bool isFolder = attributes.type == fnd::FileAttributes::Type::Directory;
    switch (live) {
        case Live::CreationDate:
            out +=
                fnd::iso8601String(std::int64_t(attributes.creationDate.timeIntervalSince1970()));
            return;
        case Live::DisplayName: {
            // The last segment of the href, decoded ("" for the root).
            std::string_view last = href;
            // Worked example: "/docs/My%20File/" loses its trailing slash, then everything up to
            // the last '/', which leaves "My%20File"; decoding gives "My File". For the root "/",
            // the size check keeps the slash, and rfind gives 0, so the segment is "". Without any
            // slash, npos + 1 is 0 and the whole href stays.
            if (last.size() > 1 && last.back() == '/') last.remove_suffix(1);
            last.remove_prefix(last.rfind('/') + 1);
            if (last.find('%') == std::string_view::npos) return appendEscaped(out, last);
            const auto decoded = fnd::stringByReplacingPercentEscapes(last);
            // When the percent escapes cannot be decoded, the raw segment is written instead.
            return appendEscaped(out, decoded ? std::string_view(*decoded) : last);
        }
        case Live::ContentLength: {
            // 24 characters hold any 64-bit integer: at most 19 digits and a sign.
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, attributes.size).ptr;
            out.append(digits, end);
            return;
        }
        case Live::LastModified:
            out += fnd::httpDateString(attributes.modificationDate);
            return;
        case Live::ETag:
            // The tag is derived only from size and modification date, so it changes when either
            // changes.
            return appendEscaped(out, entityTag(attributes.size, attributes.modificationDate));
        case Live::ResourceType:
            // A file gets an empty resourcetype element.
            if (isFolder) out += "<D:collection/>";
            return;
        case Live::SupportedLock:
            out +=
                "<D:lockentry><D:lockscope><D:exclusive/></D:lockscope>"
                "<D:locktype><D:write/></D:locktype></D:lockentry>"
                "<D:lockentry><D:lockscope><D:shared/></D:lockscope>"
                "<D:locktype><D:write/></D:locktype></D:lockentry>";
            return;
        case Live::LockDiscovery:
            // No locks give an empty lockdiscovery element.
            for (const auto& lock : locks) out += activeLock(lock);
            return;
    }
}

// The property's element with its value; false when the resource has no such property.
bool appendLiveProperty(std::string& out, Live live, std::string_view local, std::string_view href,
                        const fnd::FileAttributes& attributes, const std::vector<DAVLock>& locks) {
    // Writes nothing for a property the resource lacks. Because of that, a prop request reports it
    // as missing and allprop leaves it out.
    if (!hasLiveProperty(live, attributes)) return false;
    out.append("<D:").append(local).append(">");
    appendLiveValue(out, live, href, attributes, locks);
    out.append("</D:").append(local).append(">");
    return true;
}

// Each non-DAV: element declares R on itself, so several names with different namespaces can share
// one prop without a clash. Example: {"urn:x", "color"} gives <R:color xmlns:R="urn:x"/>.
std::string emptyElement(const PropertyName& name) {
    if (name.namespaceURI == kDAV) return "<D:" + name.localName + "/>";
    // A prefix cannot be bound to no namespace; the reply has no default one to undo.
    if (name.namespaceURI.empty()) return "<" + name.localName + " xmlns=\"\"/>";
    return "<R:" + name.localName + " xmlns:R=\"" + escaped(name.namespaceURI) + "\"/>";
}

// `error`: a DAV:error element that says why, or "".
std::string propstat(const std::string& properties, std::string_view status,
                     std::string_view error = "") {
    // `status` must be a code with its reason phrase, as statusText gives; the error element
    // follows the status, inside the propstat.
    return "<D:propstat><D:prop>" + properties + "</D:prop><D:status>HTTP/1.1 " +
           std::string(status) + "</D:status>" + std::string(error) + "</D:propstat>";
}

std::string statusText(int code) {
    switch (code) {
        case 200:
            return "200 OK";
        case 403:
            return "403 Forbidden";
        case 424:
            return "424 Failed Dependency";
        case 507:
            return "507 Insufficient Storage";
        default:
            // Codes not listed are written as a bare number, so 409 gives "409" with no reason
            // phrase.
            return std::to_string(code);
    }
}

}  // namespace

bool isProtectedProperty(const PropertyName& name) {
    // This covers the whole DAV: namespace, live names included, so no DAV: name is ever stored or
    // echoed as a dead property.
    return name.namespaceURI == kDAV;
}

// Walks propertyupdate, then set or remove, then prop, then each element inside it; any other
// child is skipped. Instructions keep document order, so a remove followed by a set of the same
// name stays in that order. Each element is serialized while the document is still alive, before
// it is freed on return. Removes keep an empty element.
std::optional<std::vector<PropertyInstruction>> parsePropertyUpdate(std::string_view body) {
    const Document document = readXML(body);
    const xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    if (!isDAVElement(root, "propertyupdate")) return std::nullopt;
    std::vector<PropertyInstruction> instructions;
    for (const xmlNode* child = root->children; child; child = child->next) {
        const bool remove = isDAVElement(child, "remove");
        if (!remove && !isDAVElement(child, "set")) continue;
        for (const xmlNode* prop = child->children; prop; prop = prop->next) {
            if (!isDAVElement(prop, "prop")) continue;
            for (const xmlNode* property = prop->children; property; property = property->next)
                if (property->type == XML_ELEMENT_NODE)
                    instructions.push_back(
                        {remove,
                         {nameOf(property),
                          remove ? std::string() : standaloneElement(document.get(), property)}});
        }
    }
    // An update that names no property is refused like a body that is no propertyupdate at all.
    if (instructions.empty()) return std::nullopt;
    return instructions;
}

std::optional<PropfindRequest> parsePropfindRequest(std::string_view body) {
    // A body of only spaces, tabs and line breaks counts as empty, so it asks for all properties.
    if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) return PropfindRequest{};
    const Document document = readXML(body);
    const xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    if (!isDAVElement(root, "propfind")) return std::nullopt;
    // The first recognized child decides the request, and later ones are ignored:
    // <propfind><propname/><allprop/></propfind> gives PropertyNames. Unknown children are
    // skipped. A propfind with none of the three children gives nullopt, while an empty <prop/>
    // gives Properties with no names.
    for (const xmlNode* child = root->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (isDAVElement(child, "allprop")) return PropfindRequest{};
        if (isDAVElement(child, "propname"))
            return PropfindRequest{PropfindRequest::Kind::PropertyNames, {}};
        if (!isDAVElement(child, "prop")) continue;
        PropfindRequest request{PropfindRequest::Kind::Properties, {}};
        for (const xmlNode* property = child->children; property; property = property->next) {
            if (property->type == XML_ELEMENT_NODE) request.properties.push_back(nameOf(property));
        }
        return request;
    }
    return std::nullopt;
}

namespace multistatus {

std::string head() {
    // Declares D as DAV: once, for every response appended after it.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<D:multistatus xmlns:D=\"DAV:\">";
}

// allprop and propname always list dead properties. A prop request needs them only when it names a
// non-DAV: property: <prop><getetag/></prop> gives false, so a listing can skip reading any
// entry's stored properties.
bool needsDeadProperties(const PropfindRequest& request) {
    if (request.kind != PropfindRequest::Kind::Properties) return true;
    for (const auto& name : request.properties)
        if (!isProtectedProperty(name)) return true;
    return false;
}

void appendResource(std::string& xml, std::string_view href, const fnd::FileAttributes& attributes,
                    const PropfindRequest& request, const std::vector<DAVLock>& locks,
                    const DeadProperties& dead) {
    xml += "<D:response><D:href>";
    appendEscaped(xml, href);
    xml += "</D:href>";
    // The found properties are written in place; their propstat goes again if none is found
    // and some are missing.
    const std::size_t opened = xml.size();
    xml += "<D:propstat><D:prop>";
    const std::size_t first = xml.size();
    std::string missing;
    const bool namesOnly = request.kind == PropfindRequest::Kind::PropertyNames;
    if (request.kind == PropfindRequest::Kind::Properties) {
        for (const auto& name : request.properties) {
            const auto live = liveProperty(name);
            // A live name the resource lacks falls through to the dead lookup. Since it is a DAV:
            // name, that lookup is skipped and the name ends up missing.
            if (live && appendLiveProperty(xml, *live, name.localName, href, attributes, locks))
                continue;
            // What an older store holds in the reserved namespace is never echoed.
            const DeadProperty* stored =
                isProtectedProperty(name) ? nullptr : findDeadProperty(dead, name);
            if (stored)
                xml += stored->element;
            else
                missing += emptyElement(name);
        }
    } else {
        // allprop and propname list the live properties in table order, then the stored ones in
        // stored order. propname writes empty elements only, and dead names get theirs from
        // emptyElement, so no value is echoed.
        for (const auto& [live, local] : kLiveProperties) {
            if (!namesOnly)
                appendLiveProperty(xml, live, local, href, attributes, locks);
            else if (hasLiveProperty(live, attributes))
                xml.append("<D:").append(local).append("/>");
        }
        for (const auto& property : dead)
            if (!isProtectedProperty(property.name))
                xml += namesOnly ? emptyElement(property.name) : property.element;
    }
    // Example: a folder asked for getetag writes no found property and collects <D:getetag/> as
    // missing, so the open propstat is cut back and only a 404 propstat remains. If nothing is
    // found and nothing is missing, as with an empty prop request, an empty 200 propstat stays.
    if (xml.size() == first && !missing.empty())
        xml.resize(opened);
    else
        xml += "</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat>";
    if (!missing.empty()) xml += propstat(missing, "404 Not Found");
    xml += "</D:response>";
}

std::string tail() {
    return "</D:multistatus>\n";
}

// Gives one propstat per status code, in the order each code first appears. Example: (a,200),
// (b,403), (c,200) gives a 200 propstat with a and c, then a 403 propstat with b and a
// cannot-modify-protected-property error. Names are written as empty elements, without values.
std::string propertyUpdateResult(const std::string& href,
                                 const std::vector<std::pair<PropertyName, int>>& results) {
    std::string xml = "<D:response><D:href>" + escaped(href) + "</D:href>";
    std::vector<int> codes;
    for (const auto& [name, code] : results)
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    for (const int code : codes) {
        std::string properties;
        for (const auto& [name, result] : results)
            if (result == code) properties += emptyElement(name);
        xml +=
            propstat(properties, statusText(code),
                     code == 403 ? "<D:error><D:cannot-modify-protected-property/></D:error>" : "");
    }
    return xml + "</D:response>";
}

}  // namespace multistatus

// A lock is exclusive unless a shared element appears in lockscope; if shared and exclusive both
// appear, it is shared. A body without a write locktype gives nullopt. The owner element is kept
// whole, and a later owner replaces an earlier one.
std::optional<LockRequest> parseLockRequest(std::string_view body) {
    const Document document = readXML(body);
    const xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    if (!isDAVElement(root, "lockinfo")) return std::nullopt;
    LockRequest request;
    bool write = false;
    for (const xmlNode* child = root->children; child; child = child->next) {
        if (isDAVElement(child, "lockscope")) {
            for (const xmlNode* scope = child->children; scope; scope = scope->next)
                if (isDAVElement(scope, "shared")) request.exclusive = false;
        } else if (isDAVElement(child, "locktype")) {
            for (const xmlNode* type = child->children; type; type = type->next)
                if (isDAVElement(type, "write")) write = true;
        } else if (isDAVElement(child, "owner")) {
            request.ownerXML = standaloneElement(document.get(), child);
        }
    }
    if (!write) return std::nullopt;
    return request;
}

std::string lockDiscoveryBody(const DAVLock& lock) {
    // A standalone body, so it declares D itself rather than relying on head.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<D:prop "
           "xmlns:D=\"DAV:\"><D:lockdiscovery>" +
           activeLock(lock) + "</D:lockdiscovery></D:prop>\n";
}

std::string errorBody(std::string_view precondition) {
    // `precondition` becomes the element's local name unescaped, so it must already be a valid XML
    // name.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<D:error xmlns:D=\"DAV:\"><D:" +
           std::string(precondition) + "/></D:error>\n";
}

}  // namespace platform::net
