// A multipart body from a client, its boundary first, fed in pieces of changing size; the
// parser must stay consistent whatever the pieces.

#include "FuzzInput.h"
#include "platform/net/MultipartFormDataParser.h"

namespace net = platform::net;

namespace {

class Reader : public net::MultipartFormDataParserDelegate {
  public:
    void processStartOfPartWithHeader(const net::MultipartMessageHeader& header) override {
        for (const auto& [name, value] : header.contentDispositionParameters)
            total_ += value.size();
    }
    void processContent(std::span<const std::uint8_t> content,
                        const net::MultipartMessageHeader&) override {
        total_ += content.size();
    }

  private:
    std::size_t total_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t step = data[0] % 64 + 1;
    const auto parts = fuzz::pieces(fuzz::text(data + 1, size - 1), 2);
    net::MultipartFormDataParser parser(parts[0], "UTF-8");
    Reader reader;
    parser.setDelegate(&reader);
    const auto* body = reinterpret_cast<const std::uint8_t*>(parts[1].data());
    for (std::size_t at = 0; at < parts[1].size(); at += step)
        parser.appendData({body + at, std::min(step, parts[1].size() - at)});
    return 0;
}
