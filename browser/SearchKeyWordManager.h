#pragma once
// Search-keyword suggestions for the text typed into the search field: one HTTP request per
// keyword to the suggestion service, the newest keyword replacing any request still running,
// and the reply's list of suggested phrases handed to the delegate (the browser screen).
//
// The service's address is a setting (kSearchSuggestionsURLKey), so that it can be moved; a
// missing or unusable setting means the search engine's own service. The reply is outside
// input: it is read to a bounded size and within a bounded time, and only its strings are kept,
// each as plain text, at most kMaximumSuggestions of them. One shared instance for the life of
// the process. Main thread only (the connection's callbacks arrive there).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/URLConnection.h"

namespace corvanella {

// "http://host[:port]/" (a path prefix is allowed); the service's path is appended to it.
inline constexpr const char* kSearchSuggestionsURLKey = "SearchSuggestionsURL";

// Both messages are required.
class SearchKeyWordManagerDelegate {
  public:
    virtual ~SearchKeyWordManagerDelegate() = default;
    virtual void searchKeyWordRepliedWithArrayForKeyword(const std::vector<std::string>& array,
                                                         const std::string& keyword) = 0;
    virtual void searchKeyWordRepliedFailedWithErrorWithTag(
        const platform::fnd::Error& error, const std::optional<std::string>& keyword) = 0;
};

class SearchKeyWordManager : public platform::fnd::URLConnectionDelegate {
  public:
    static constexpr const char* kDefaultServiceURL = "http://www.google.com/";
    static constexpr const char* kServicePath =
        "/complete/search?json=t&nolabels=t&client=iphonesafari&q=";
    static constexpr double kTimeout = 60;
    // A reply longer than this is no list of suggestions: it is dropped as a failure.
    static constexpr std::size_t kMaximumReplyLength = 256 * 1024;
    static constexpr std::size_t kMaximumSuggestions = 50;
    static constexpr std::size_t kMaximumSuggestionLength = 512;

    static SearchKeyWordManager& sharedManager();

    // Nothing happens for the empty string.
    void searchKeyword(const std::string& keyword);
    // The request under way ends; its delegate messages will not come.
    void stopSearching();

    SearchKeyWordManagerDelegate* delegate() const { return delegate_; }
    void setDelegate(SearchKeyWordManagerDelegate* delegate) { delegate_ = delegate; }

    // The address asked for `keyword` with the current setting.
    static std::string requestAddressForKeyword(const std::string& keyword);
    // The suggestions a reply body holds: the second element of a JSON array, its strings only;
    // empty for anything else.
    static std::vector<std::string> suggestionsFromReply(std::string_view body);

    void connectionDidReceiveResponse(platform::fnd::URLConnection& connection,
                                      const platform::fnd::URLResponse& response) override;
    void connectionDidReceiveData(platform::fnd::URLConnection& connection,
                                  std::span<const std::uint8_t> data) override;
    void connectionDidFailWithError(platform::fnd::URLConnection& connection,
                                    const platform::fnd::Error& error) override;
    void connectionDidFinishLoading(platform::fnd::URLConnection& connection) override;

  private:
    SearchKeyWordManager() = default;
    void cancelConnection();

    std::string receivedData_;
    std::optional<std::string> currentKeyword_;
    std::shared_ptr<platform::fnd::URLConnection> connection_;
    SearchKeyWordManagerDelegate* delegate_ = nullptr;
};

}  // namespace corvanella
