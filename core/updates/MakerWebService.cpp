/*
 * Builds and sends the maker service's requests and reads their replies. request chains
 * requestDocument, latin1 and the percent-encoding in requestBody into a POST carrying
 * limitReply's bounds. send blocks on the connection, trims the reply with replyText and parses
 * it. response and responseField then pick out the trimmed text of single elements.
 */
#include "core/updates/MakerWebService.h"

#include "core/updates/MakerSite.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URLConnection.h"
#include "platform/foundation/XmlReader.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;

// A wider set than replyText's: element texts are also trimmed of newlines and the other ASCII
// white space.
constexpr std::string_view kWhiteSpace = " \t\n\r\v\f";

// UTF-8 text as ISO Latin-1 bytes; none when a character lies above U+00FF or the text is not
// UTF-8.
std::optional<std::string> latin1(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            continue;
        }
        // Only the two-byte forms of U+0080 to U+00FF fit.
        if ((byte != 0xC2 && byte != 0xC3) || i + 1 >= utf8.size()) return std::nullopt;
        const auto next = static_cast<unsigned char>(utf8[++i]);
        // A lead byte followed by a byte that is not a continuation byte is not UTF-8.
        if ((next & 0xC0) != 0x80) return std::nullopt;
        // Example: "é" arrives as C3 A9 and becomes ((0xC3 & 0x03) << 6) | (0xA9 & 0x3F) = 0xC0 |
        // 0x29 = 0xE9. A three-byte character such as "€" starts with E2 and makes the whole
        // result none.
        out += static_cast<char>(((byte & 0x03) << 6) | (next & 0x3F));
    }
    return out;
}

}  // namespace

// Example: {{"action", "CheckUpdate"}} gives
// "\n<XMLRequest>\n<action>CheckUpdate</action></XMLRequest>". The elements follow each other with
// no line breaks between them.
std::string MakerWebService::requestDocument(const Fields& fields) {
    std::string document = "\n<XMLRequest>\n";
    for (const auto& [name, value] : fields)
        document += "<" + name + ">" + fnd::stringByEscapingHTML(value) + "</" + name + ">";
    return document + "</XMLRequest>";
}

std::string MakerWebService::requestBody(const Fields& fields) {
    const auto document = latin1(requestDocument(fields));
    // The body is empty, not partial, when any value falls outside Latin-1.
    if (!document) return {};
    return "xml_data=" + fnd::stringByAddingPercentEscapesForQueryValue(*document);
}

std::optional<fnd::URLRequest> MakerWebService::request(std::string_view path,
                                                        const Fields& fields) {
    const auto address = MakerSite::addressForPath(path);
    if (!address) return std::nullopt;
    fnd::URLRequest request(*address, kTimeout);
    limitReply(request);
    request.setHTTPMethod("POST");
    const std::string body = requestBody(fields);
    request.setHTTPBody(fnd::Value::Data(body.begin(), body.end()));
    return request;
}

void MakerWebService::limitReply(fnd::URLRequest& request) {
    request.setMaximumBodyLength(kLongestReply);
    request.setDeadlineInterval(kDeadline);
}

std::optional<fnd::Value::Dictionary> MakerWebService::send(const fnd::URLRequest& request) {
    fnd::Error error;
    const fnd::Value::Data reply =
        fnd::URLConnection::sendSynchronousRequest(request, nullptr, &error);
    // Any error the connection reports gives none, whatever bytes arrived.
    if (!error.domain.empty()) return std::nullopt;
    return fnd::dictionaryForXMLString(replyText(reply));
}

const fnd::Value& MakerWebService::response(const fnd::Value::Dictionary& reply) {
    // A static null value, so the returned reference stays valid after the call when the element
    // is missing.
    static const fnd::Value none;
    const auto it = reply.find("XMLResponse");
    return it == reply.end() ? none : it->second;
}

std::string MakerWebService::responseField(const fnd::Value& response, std::string_view name) {
    return trimmed(response[name][fnd::kXMLReaderTextNodeKey].stringValue());
}

std::string MakerWebService::replyText(const fnd::Value::Data& bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const auto first = text.find_first_not_of(" \t");
    // An empty reply, or one made only of spaces and tabs, becomes "".
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

std::string MakerWebService::trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kWhiteSpace);
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace corvanella
