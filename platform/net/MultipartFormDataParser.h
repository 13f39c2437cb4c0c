#pragma once
// A streaming multipart/form-data parser: body pieces go in as they arrive, and the delegate
// hears of each part's start (with its header fields), its content piece by piece, its end,
// and of the preamble and epilogue. Memory stays bounded by the boundary's length and a part's
// header block (at most 16 KiB: more makes the body malformed), whatever the part's size.
//
// One thread at a time; the delegate is called on the thread that appends.

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "platform/net/HTTPMessage.h"

namespace platform::net {

struct MultipartMessageHeader {
    HeaderFields fields;
    // The "Content-Disposition" field's value before its first ";" ("form-data"), and its
    // parameters by lower-case name, quotes removed ("name", "filename").
    std::string contentDisposition;
    std::map<std::string, std::string> contentDispositionParameters;
};

class MultipartFormDataParserDelegate {
  public:
    virtual ~MultipartFormDataParserDelegate() = default;
    virtual void processStartOfPartWithHeader(const MultipartMessageHeader&) {}
    virtual void processContent(std::span<const std::uint8_t>, const MultipartMessageHeader&) {}
    virtual void processEndOfPartWithHeader(const MultipartMessageHeader&) {}
    virtual void processPreambleData(std::span<const std::uint8_t>) {}
    virtual void processEpilogueData(std::span<const std::uint8_t>) {}
};

class MultipartFormDataParser {
  public:
    // RFC 2046's bound: the boundary's length is the cost of every delimiter search.
    static constexpr std::size_t kLongestBoundary = 70;
    // `formEncoding` names the encoding of the field names and values ("UTF-8"). A boundary
    // that is empty or longer than kLongestBoundary makes the body malformed.
    MultipartFormDataParser(std::string_view boundary, std::string formEncoding);
    void setDelegate(MultipartFormDataParserDelegate* delegate) { delegate_ = delegate; }
    const std::string& formEncoding() const { return formEncoding_; }

    MultipartFormDataParser(const MultipartFormDataParser&) =
        delete;  // the searcher points into it
    MultipartFormDataParser& operator=(const MultipartFormDataParser&) = delete;

    // false once the body is malformed; later data is ignored.
    bool appendData(std::span<const std::uint8_t> data);
    bool isMalformed() const { return state_ == State::Malformed; }

  private:
    enum class State { Preamble, AfterDelimiter, Headers, Content, Epilogue, Malformed };
    void process();
    bool parseHeaders(std::string_view block);

    // "\r\n--" + boundary; the body is read as if it began with "\r\n", so the first
    // delimiter needs no special case.
    const std::string delimiter_;
    const std::boyer_moore_horspool_searcher<std::string::const_iterator> searcher_;
    const std::string formEncoding_;
    MultipartFormDataParserDelegate* delegate_ = nullptr;
    State state_ = State::Preamble;
    std::string pending_ = "\r\n";
    std::size_t artificialBytes_ = 2;  // of that "\r\n", still at the front of pending_
    MultipartMessageHeader header_;
};

}  // namespace platform::net
