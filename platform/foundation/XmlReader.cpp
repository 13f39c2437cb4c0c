/*
 * Parses an XML string with libxml2 into a tree and converts it into nested Value dictionaries. A
 * parser context gets handlers that stop at any DOCTYPE and keep errors off stderr, the document
 * is read from memory, and elementDictionary then walks the root recursively, folding attributes,
 * child elements and text into one dictionary per element. Failures go through fail, which fills
 * the optional Error and yields nullopt.
 */
#include "platform/foundation/XmlReader.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>
#include <string>

namespace platform::fnd {

namespace {

// Deleters so the unique_ptrs below release the context and the document on every return path.
struct DocumentFree {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
struct ContextFree {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

// Set through the parser context's _private field by the handlers below.
struct ParseState {
    // Lives on dictionaryForXMLString's stack; the context's _private points at it for the length
    // of one parse.
    bool sawDoctype = false;
};

// A DOCTYPE is where external and expanding entities are declared: stop before its body.
void refuseDoctype(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* parser = static_cast<xmlParserCtxt*>(context);
    static_cast<ParseState*>(parser->_private)->sawDoctype = true;
    // Stopping here makes xmlCtxtReadMemory return early; the flag lets the caller report this
    // case apart from ordinary malformed input.
    xmlStopParser(parser);
}

// Errors stay in the context (xmlCtxtGetLastError) instead of going to stderr.
void keepError(void*, xmlError*) {}

bool isBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

std::string nameOf(const xmlChar* name, const xmlNs* ns) {
    std::string full;
    // Keeps the namespace prefix, so a:item and b:item are separate keys; the namespace URI is not
    // used.
    if (ns && ns->prefix) full = std::string(reinterpret_cast<const char*>(ns->prefix)) + ":";
    return full + reinterpret_cast<const char*>(name);
}

// A repeated name turns the entry into a list of its values. Entries are otherwise strings or
// dictionaries, so a list can only come from repetition.
void add(Value::Dictionary& dictionary, const std::string& key, Value value) {
    auto [it, inserted] = dictionary.try_emplace(key, std::move(value));
    if (inserted) return;
    Value& existing = it->second;
    // On the second occurrence the first value is wrapped in a one-element array and the new one
    // appended, giving [first, second]; later occurrences just append.
    if (!existing.isArray()) existing = Value(Value::Array{std::move(existing)});
    existing.array()->push_back(std::move(value));
}

// Recursion is bounded by libxml2's nesting limit (256 levels without XML_PARSE_HUGE).
Value::Dictionary elementDictionary(const xmlNode* element) {
    Value::Dictionary dictionary;
    for (const xmlAttr* attribute = element->properties; attribute; attribute = attribute->next) {
        // xmlNodeGetContent returns a new copy, owned by text just below and freed with xmlFree; a
        // null result becomes an empty string.
        xmlChar* raw = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attribute));
        const std::unique_ptr<xmlChar, void (*)(void*)> text(raw, xmlFree);
        // Attributes are added before children, so an attribute and a child element of the same
        // name merge into one list with the attribute first.
        add(dictionary, nameOf(attribute->name, attribute->ns),
            Value(raw ? reinterpret_cast<const char*>(raw) : ""));
    }
    std::string text;
    bool hasChildElements = false;
    for (const xmlNode* child = element->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) {
            hasChildElements = true;
            add(dictionary, nameOf(child->name, child->ns), Value(elementDictionary(child)));
        } else if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) &&
                   child->content) {
            // Text pieces are concatenated, so text split around child elements ends up as one
            // string.
            text += reinterpret_cast<const char*>(child->content);
        }
    }
    // Text is dropped only when it is all white space and the element also has child elements; a
    // leaf keeps even blank text, and an element with no text gets no text key.
    if (!text.empty() && !(hasChildElements && isBlank(text)))
        add(dictionary, std::string(kXMLReaderTextNodeKey), Value(std::move(text)));
    return dictionary;
}

std::nullopt_t fail(Error* error, long code, std::string why) {
    if (error) *error = Error{Error::kXMLParserErrorDomain, code, std::move(why), {}};
    return std::nullopt;
}

}  // namespace

std::optional<Value::Dictionary> dictionaryForXMLString(std::string_view xml, Error* error) {
    // A function-local static runs xmlInitParser once, thread-safely, on the first call.
    [[maybe_unused]] static const bool initialized = (xmlInitParser(), true);  // once, first
    // xmlCtxtReadMemory takes an int length, so larger input would not survive the cast below.
    if (xml.size() > INT_MAX) return fail(error, XML_ERR_DOCUMENT_END, "XML document too large");

    const std::unique_ptr<xmlParserCtxt, ContextFree> parser(xmlNewParserCtxt());
    if (!parser) return fail(error, XML_ERR_NO_MEMORY, "out of memory");
    ParseState state;
    // The handlers reach state through this pointer.
    parser->_private = &state;
    parser->sax->internalSubset = refuseDoctype;
    parser->sax->serror = keepError;
    // No XML_PARSE_NOENT, DTDLOAD or HUGE: entities stay unexpanded and limits stay on.
    const int options = XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_IGNORE_ENC |
                        XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // UTF-8 is passed as the encoding; with XML_PARSE_IGNORE_ENC the document's own declaration is
    // not applied.
    const std::unique_ptr<xmlDoc, DocumentFree> document(xmlCtxtReadMemory(
        parser.get(), xml.data(), static_cast<int>(xml.size()), nullptr, "UTF-8", options));
    // Checked before well-formedness, since the stopped parse also leaves an incomplete document.
    if (state.sawDoctype)
        return fail(error, XML_ERR_USER_STOP, "XML document with a document type declaration");
    if (!document || !parser->wellFormed) {
        const xmlError* last = xmlCtxtGetLastError(parser.get());
        std::string why = last && last->message ? last->message : "unreadable XML document";
        while (!why.empty() && why.back() == '\n') why.pop_back();
        if (last) why += " (line " + std::to_string(last->line) + ")";
        return fail(error, last ? last->code : XML_ERR_DOCUMENT_EMPTY, why);
    }
    const xmlNode* root = xmlDocGetRootElement(document.get());
    if (!root) return fail(error, XML_ERR_DOCUMENT_EMPTY, "XML document without an element");
    // The result has exactly one entry: the root's name mapped to its dictionary.
    return Value::Dictionary{{nameOf(root->name, root->ns), Value(elementDictionary(root))}};
}

}  // namespace platform::fnd
