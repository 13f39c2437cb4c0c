/*
 * Fetches search suggestions for a typed keyword from a web service and hands them to the
 * delegate. searchKeyword cancels any running request, builds the address and starts a connection
 * with this object as its receiver. The connection callbacks collect the reply in receivedData_
 * and keep it within kMaximumReplyLength. On finish, the reply is parsed as JSON, each phrase is
 * flattened to one line, and the list goes to the delegate with the keyword it answers.
 * currentKeyword_ links a request to its reply and is shared by all the callbacks.
 */
#include "browser/SearchKeyWordManager.h"

#include <string_view>

#include "core/util/UtilitiesManager.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"

namespace corvanella {

namespace fnd = platform::fnd;

namespace {

// Uses the address from the settings only when its scheme is http or https, in any case; anything
// else, including no setting, gives the default. Since such an address is not empty, back() always
// has a character to read. A trailing '/' is added so kServicePath can be appended: ".../api"
// becomes ".../api/".
std::string serviceURL() {
    auto configured = fnd::UserDefaults::standardUserDefaults()
                          .stringForKey(kSearchSuggestionsURLKey)
                          .value_or("");
    const auto url = fnd::URL::fromString(configured);
    const auto scheme = url ? fnd::lowercaseString(url->scheme()) : "";
    if (scheme != "http" && scheme != "https") return SearchKeyWordManager::kDefaultServiceURL;
    if (configured.back() != '/') configured += '/';
    return configured;
}

// The bytes of a control character or a line or paragraph separator that begins at `at`, else 0.
std::size_t lineBreakingLength(std::string_view text, std::size_t at) {
    // Bytes past the end read as 0, so a sequence cut short at the end of the text matches none of
    // the multi-byte cases.
    const auto byte = [&](std::size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
    };
    // A tab (0x09) spans 1 byte; U+2028 (E2 80 A8) spans 3 bytes.
    if (byte(0) < 0x20 || byte(0) == 0x7f) return 1;
    if (byte(0) == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F) return 2;  // C1, U+0085 among them
    if (byte(0) == 0xE2 && byte(1) == 0x80 && (byte(2) == 0xA8 || byte(2) == 0xA9)) return 3;
    return 0;
}

// One row of the list: line breaks and other control characters would let a reply lay out
// rows of its own, so they become spaces; an overlong phrase is cut at a character's start.
std::string plainSuggestion(const std::string& reply) {
    std::string text;
    text.reserve(reply.size());
    for (std::size_t at = 0; at < reply.size();) {
        // Each break sequence, of whatever length, becomes a single space.
        if (const auto length = lineBreakingLength(reply, at)) {
            text += ' ';
            at += length;
        } else {
            text += reply[at++];
        }
    }
    if (text.size() <= SearchKeyWordManager::kMaximumSuggestionLength) return text;
    // The cut backs up over continuation bytes (10xxxxxx) so it never splits a character. With a
    // limit of 4 and the bytes "abc" C3 A9, text[4] is A9, so end moves to 3 and "abc" is kept.
    std::size_t end = SearchKeyWordManager::kMaximumSuggestionLength;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

fnd::Error replyTooLong() {
    return {fnd::Error::kURLErrorDomain,
            fnd::Error::kURLErrorDataLengthExceedsMaximum,
            "The suggestions reply is too long.",
            {}};
}

}  // namespace

SearchKeyWordManager& SearchKeyWordManager::sharedManager() {
    static SearchKeyWordManager* const manager = new SearchKeyWordManager();
    return *manager;
}

// The keyword is encoded for a query by UtilitiesManager before it is appended after the service
// address and path.
std::string SearchKeyWordManager::requestAddressForKeyword(const std::string& keyword) {
    return serviceURL() + kServicePath + UtilitiesManager::prepareStringForHTTPQuery(keyword);
}

// The reply must be a JSON array whose second element is the array of phrases. Anything else
// yields an empty list. Phrases that are not strings are skipped and do not count toward
// kMaximumSuggestions.
std::vector<std::string> SearchKeyWordManager::suggestionsFromReply(std::string_view body) {
    std::vector<std::string> suggestions;
    const auto parsed = fnd::parseJSON(body);
    const auto* reply = parsed ? parsed->array() : nullptr;
    if (!reply || reply->size() < 2) return suggestions;
    const auto* phrases = (*reply)[1].array();
    if (!phrases) return suggestions;
    for (const auto& phrase : *phrases) {
        if (suggestions.size() == kMaximumSuggestions) break;
        if (const auto* text = phrase.string()) suggestions.push_back(plainSuggestion(*text));
    }
    return suggestions;
}

void SearchKeyWordManager::searchKeyword(const std::string& keyword) {
    // An empty keyword is ignored, and any request already running goes on.
    if (keyword.empty()) return;
    cancelConnection();
    currentKeyword_ = keyword;
    fnd::URLRequest request(requestAddressForKeyword(keyword), kTimeout);
    // A reply that trickles in is given up as a whole, not only when it pauses.
    request.setDeadlineInterval(kTimeout);
    // Drops bytes left over from a reply that was cancelled.
    receivedData_.clear();
    connection_ = fnd::URLConnection::start(std::move(request), this);
}

// Unlike cancelConnection, keeps connection_ and currentKeyword_.
void SearchKeyWordManager::stopSearching() {
    if (connection_) connection_->cancel();
}

void SearchKeyWordManager::cancelConnection() {
    if (connection_) connection_->cancel();
    connection_.reset();
}

void SearchKeyWordManager::connectionDidReceiveResponse(fnd::URLConnection& connection,
                                                        const fnd::URLResponse& response) {
    const auto expected = response.expectedContentLength();
    // A declared length over the cap fails the request before any body arrives. An unknown length
    // (zero or negative) reserves 4096 bytes.
    if (expected > static_cast<std::int64_t>(kMaximumReplyLength)) {
        connection.cancel();
        return connectionDidFailWithError(connection, replyTooLong());
    }
    receivedData_ = {};
    receivedData_.reserve(expected > 0 ? static_cast<std::size_t>(expected) : 4096);
}

void SearchKeyWordManager::connectionDidReceiveData(fnd::URLConnection& connection,
                                                    std::span<const std::uint8_t> data) {
    // Every chunk is checked, so a reply that declared no length still cannot grow past the cap.
    // The partial data is freed before the failure is reported.
    if (receivedData_.size() + data.size() > kMaximumReplyLength) {
        connection.cancel();
        receivedData_ = {};
        return connectionDidFailWithError(connection, replyTooLong());
    }
    receivedData_.append(reinterpret_cast<const char*>(data.data()), data.size());
}

void SearchKeyWordManager::connectionDidFailWithError(fnd::URLConnection&,
                                                      const fnd::Error& error) {
    // Reports the keyword the request was for; currentKeyword_ is left set.
    if (delegate_) delegate_->searchKeyWordRepliedFailedWithErrorWithTag(error, currentKeyword_);
}

void SearchKeyWordManager::connectionDidFinishLoading(fnd::URLConnection&) {
    const auto suggestions = suggestionsFromReply(receivedData_);
    receivedData_ = {};
    // Reads the keyword and then clears it, so the delegate receives an empty keyword if none was
    // set.
    const auto keyword = currentKeyword_.value_or("");
    currentKeyword_.reset();
    if (delegate_) delegate_->searchKeyWordRepliedWithArrayForKeyword(suggestions, keyword);
}

}  // namespace corvanella
