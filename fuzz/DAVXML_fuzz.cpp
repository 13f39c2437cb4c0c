// PROPFIND and LOCK request bodies from clients; what they ask for is written back into the
// replies, which must stay well-formed XML with namespaces.

#include <libxml/parser.h>

#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "platform/net/DAVXML.h"

namespace net = platform::net;

namespace {

// Discards libxml2's generic error messages so that rejected documents print nothing.
void ignoreMessage(void*, const char*, ...) {}

// Parses the generated XML and aborts unless it is both well-formed and namespace-well-formed; if
// no parser context can be allocated, the check is skipped.
void requireWellFormed(const std::string& xml) {
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context) return;
    xmlSetGenericErrorFunc(nullptr, ignoreMessage);
    xmlDocPtr document =
        xmlCtxtReadMemory(context, xml.data(), int(xml.size()), nullptr, nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // Namespace well-formedness is tracked apart from plain well-formedness, so both flags are
    // read.
    const bool wellFormed = document && context->wellFormed && context->nsWellFormed;
    xmlFreeDoc(document);
    xmlFreeParserCtxt(context);
    if (!wellFormed) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto body = fuzz::text(data, size);
    // Only bodies that the parser accepts are rendered, as the requested properties of "/a" with
    // empty attributes.
    if (const auto propfind = net::parsePropfindRequest(body)) {
        platform::fnd::FileAttributes attributes;
        requireWellFormed(net::multistatus::head() +
                          net::multistatus::resource("/a", attributes, *propfind, {}, {}) +
                          net::multistatus::tail());
    }
    // What a PROPPATCH stores is echoed by every later PROPFIND.
    if (const auto update = net::parsePropertyUpdate(body)) {
        platform::fnd::FileAttributes attributes;
        net::DeadProperties dead;
        // Each instruction's property becomes a dead property, so whatever a client sets must
        // render inside a reply.
        for (const auto& instruction : *update) dead.push_back(instruction.property);
        requireWellFormed(net::multistatus::head() +
                          net::multistatus::resource("/a", attributes, {}, {}, dead) +
                          net::multistatus::tail());
    }
    if (const auto lock = net::parseLockRequest(body)) {
        net::DAVLock held;
        held.token = "opaquelocktoken:1";
        held.ownerXML = lock->ownerXML;
        // The owner XML taken from the request must embed in the lock discovery body without
        // breaking well-formedness.
        requireWellFormed(net::lockDiscoveryBody(held));
    }
    return 0;
}
