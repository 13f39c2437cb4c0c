/*
 * Parses a multipart/form-data body that arrives in pieces of any size, as a state machine over a
 * buffer of bytes not yet consumed: preamble, delimiter, padding line, header block, content up to
 * the next delimiter, and after the closing delimiter the epilogue. Each appendData adds to the
 * buffer and runs process, which reports to the delegate, if one is set, and then drops what it
 * handled.
 */
#include "platform/net/MultipartFormDataParser.h"

#include <algorithm>
#include <functional>

#include "platform/foundation/Strings.h"

namespace platform::net {

namespace {

// Caps a part's header block and the line after a delimiter; more bytes without the awaited CRLF
// make the body malformed instead of growing the buffer.
constexpr std::size_t kMaximumHeaderBlock = 16 * 1024;

std::span<const std::uint8_t> bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// `a; name="x"; filename="a;b.txt"`: splits at ";" outside quotes, unquotes values. A backslash
// is an ordinary byte: browsers write names as they are (a double quote as "%22").
void parseDisposition(std::string_view value, MultipartMessageHeader& header) {
    // Bytes before the first unquoted ";" gather in the first piece as the disposition type; quote
    // characters toggle quoting and are dropped, so a ";" inside a quoted filename stays in its
    // value.
    std::vector<std::string> pieces(1);
    bool quoted = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '"') quoted = !quoted;
        if (c == ';' && !quoted) {
            pieces.emplace_back();
            continue;
        }
        if (c != '"') pieces.back() += c;
    }
    header.contentDisposition = trimmed(pieces.front());
    // Parameters without "=" are skipped; names are lowercased and both sides trimmed, so ` Name =
    // "x" ` is stored as name with the value x.
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const std::string_view piece = pieces[i];
        const std::size_t equals = piece.find('=');
        if (equals == std::string_view::npos) continue;
        header
            .contentDispositionParameters[fnd::lowercaseString(trimmed(piece.substr(0, equals)))] =
            std::string(trimmed(piece.substr(equals + 1)));
    }
}

}  // namespace

MultipartFormDataParser::MultipartFormDataParser(std::string_view boundary,
                                                 std::string formEncoding)
    : delimiter_("\r\n--" + std::string(boundary)),
      searcher_(delimiter_.begin(), delimiter_.end()),
      formEncoding_(std::move(formEncoding)) {
    // An empty boundary or one longer than kLongestBoundary leaves the parser malformed from the
    // start, so every appendData returns false.
    if (boundary.empty() || boundary.size() > kLongestBoundary) state_ = State::Malformed;
}

bool MultipartFormDataParser::appendData(std::span<const std::uint8_t> data) {
    if (state_ == State::Malformed) return false;
    // After the closing delimiter, data goes straight to the delegate without buffering; the
    // return value tells whether the parser is still usable.
    if (state_ == State::Epilogue) {
        if (delegate_) delegate_->processEpilogueData(data);
        return true;
    }
    pending_.append(reinterpret_cast<const char*>(data.data()), data.size());
    process();
    return state_ != State::Malformed;
}

void MultipartFormDataParser::process() {
    std::size_t position = 0;
    const std::string_view text = pending_;
    while (position < text.size()) {
        if (state_ == State::Preamble || state_ == State::Content) {
            const auto found = std::search(text.begin() + position, text.end(), searcher_);
            // Without a match, all but the last delimiter_.size() - 1 bytes are passed on, since
            // those could begin a delimiter split across pieces: for boundary "xyz" the delimiter
            // "\r\n--xyz" has 7 bytes, so 100 unmatched bytes give out 94 and keep 6.
            const bool complete = found != text.end();
            // Without a delimiter, keep what could be its beginning for the next piece.
            const std::size_t end =
                complete ? std::size_t(found - text.begin())
                         : std::max(position,
                                    text.size() - std::min(text.size(), delimiter_.size() - 1));
            // The preamble leaves out the "\r\n" put in front of the body.
            const std::size_t from =
                state_ == State::Content ? position : std::max(position, artificialBytes_);
            // In the preamble, from skips the bytes counted in artificialBytes_, so the delegate
            // never sees bytes the client did not send; end can then lie below from, which gives
            // an empty piece.
            const auto piece = bytes(text.substr(from, end > from ? end - from : 0));
            if (!piece.empty() && delegate_) {
                if (state_ == State::Content)
                    delegate_->processContent(piece, header_);
                else
                    delegate_->processPreambleData(piece);
            }
            position = end;
            if (!complete) break;
            if (state_ == State::Content && delegate_)
                delegate_->processEndOfPartWithHeader(header_);
            position += delimiter_.size();
            state_ = State::AfterDelimiter;
        } else if (state_ == State::AfterDelimiter) {
            if (text.size() - position < 2) break;
            if (text.substr(position, 2) == "--") {
                state_ = State::Epilogue;
                position += 2;
                continue;
            }
            const std::size_t lineEnd = text.find("\r\n", position);
            if (lineEnd == std::string_view::npos) {
                if (text.size() - position > kMaximumHeaderBlock) state_ = State::Malformed;
                break;
            }
            // The rest of the delimiter line may hold only spaces and tabs; any other byte makes
            // the body malformed.
            if (!trimmed(text.substr(position, lineEnd - position)).empty()) {
                state_ = State::Malformed;
                break;
            }
            position = lineEnd + 2;
            state_ = State::Headers;
        } else if (state_ == State::Headers) {
            const std::size_t blockEnd = text.find("\r\n\r\n", position);
            // A part without header fields starts its content at once.
            const bool noFields = text.substr(position, 2) == "\r\n";
            if (blockEnd == std::string_view::npos && !noFields) {
                if (text.size() - position > kMaximumHeaderBlock) state_ = State::Malformed;
                break;
            }
            const std::size_t contentStart = noFields ? position + 2 : blockEnd + 4;
            if (contentStart - position > kMaximumHeaderBlock ||
                !parseHeaders(noFields ? std::string_view()
                                       : text.substr(position, blockEnd - position))) {
                state_ = State::Malformed;
                break;
            }
            position = contentStart;
            state_ = State::Content;
            if (delegate_) delegate_->processStartOfPartWithHeader(header_);
        } else if (state_ == State::Epilogue) {
            if (delegate_) delegate_->processEpilogueData(bytes(text.substr(position)));
            position = text.size();
        } else {
            break;
        }
    }
    // On malformed input the whole buffer is dropped, otherwise only what was handled;
    // artificialBytes_ shrinks by the same count, so it still counts the added bytes left at the
    // front of pending_.
    const std::size_t consumed = state_ == State::Malformed ? pending_.size() : position;
    pending_.erase(0, consumed);
    artificialBytes_ -= std::min(artificialBytes_, consumed);
}

bool MultipartFormDataParser::parseHeaders(std::string_view block) {
    header_ = {};
    std::size_t start = 0;
    while (start < block.size()) {
        std::size_t end = block.find("\r\n", start);
        if (end == std::string_view::npos) end = block.size();
        const std::string_view line = block.substr(start, end - start);
        start = end + 2;
        const std::size_t colon = line.find(':');
        // A line without ":" or with an empty name fails the whole block; names and values are
        // trimmed of spaces and tabs.
        if (colon == std::string_view::npos || colon == 0) return false;
        header_.fields.add(std::string(trimmed(line.substr(0, colon))),
                           std::string(trimmed(line.substr(colon + 1))));
    }
    if (const auto disposition = header_.fields.value("Content-Disposition"))
        parseDisposition(*disposition, header_);
    return true;
}

}  // namespace platform::net
