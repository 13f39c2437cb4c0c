// A multipart body from a client, fed in pieces of changing size. The bytes are read twice: as
// a body as they stand (boundary first), and as the contents of parts that are put into a
// well-formed body, whose parts must then come back exactly.

#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "platform/net/MultipartFormDataParser.h"

namespace net = platform::net;

namespace {

class Reader : public net::MultipartFormDataParserDelegate {
  public:
    void processStartOfPartWithHeader(const net::MultipartMessageHeader&) override {
        parts.emplace_back();
    }
    void processContent(std::span<const std::uint8_t> content,
                        const net::MultipartMessageHeader&) override {
        if (parts.empty()) std::abort();
        parts.back().append(reinterpret_cast<const char*>(content.data()), content.size());
    }

    std::vector<std::string> parts;
};

bool parse(std::string_view boundary, std::string_view body, std::size_t step, Reader& reader) {
    net::MultipartFormDataParser parser(boundary, "UTF-8");
    parser.setDelegate(&reader);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(body.data());
    for (std::size_t at = 0; at < body.size(); at += step)
        parser.appendData({bytes + at, std::min(step, body.size() - at)});
    return !parser.isMalformed();
}

// Whether `text` followed by the delimiter holds the delimiter first at its end.
bool endsOnlyAtDelimiter(const std::string& text, const std::string& delimiter) {
    return (text + delimiter).find(delimiter) == text.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t step = data[0] % 64 + 1;
    const auto input = fuzz::text(data + 1, size - 1);

    const auto asBody = fuzz::pieces(input, 2);
    Reader raw;
    parse(asBody[0], asBody[1], step, raw);

    auto pieces = fuzz::pieces(input, 8);
    const std::string boundary(pieces[0]);
    if (boundary.empty() || boundary.size() > 70 ||
        boundary.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                   "'()+_,-./:=?") != std::string::npos)
        return 0;
    const std::string delimiter = "\r\n--" + boundary;
    const std::string preamble(pieces[1]);
    if (!endsOnlyAtDelimiter("\r\n" + preamble, delimiter)) return 0;
    // Without a preamble the body starts with the boundary line itself.
    std::string body = preamble.empty() ? "--" + boundary : preamble + delimiter;
    std::vector<std::string> contents;
    for (std::size_t i = 2; i < pieces.size() && !pieces[i].empty(); ++i) {
        contents.emplace_back(pieces[i].substr(1));
        if (!endsOnlyAtDelimiter(contents.back(), delimiter)) return 0;
        body += "\r\nContent-Disposition: form-data; name=\"f\"; filename=\"a.bin\"\r\n";
        if (pieces[i][0] & 1) body += "Content-Type: application/octet-stream\r\n";
        body += "\r\n" + contents.back() + delimiter;
    }
    body += "--\r\nepilogue";
    Reader reader;
    if (!parse(boundary, body, step, reader) || reader.parts != contents) std::abort();
    return 0;
}
