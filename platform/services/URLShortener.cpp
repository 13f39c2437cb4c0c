/*
 * Sends one GET to the shortening service and passes back the trimmed answer when it is a 200
 * response holding an http or https address. Each request is a Shortening that owns itself through
 * self_ until finish drops that reference, so the caller keeps nothing. finish moves the
 * completion out, so only the first outcome is reported.
 */
#include "platform/services/URLShortener.h"

#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLConnection.h"

namespace platform::services {

namespace {

constexpr double kTimeout = 20;
constexpr std::size_t kLongestAnswer = 2048;

// One shortening request; it keeps itself alive until its answer.
class Shortening : public fnd::URLConnectionDelegate {
  public:
    explicit Shortening(URLShortener::Completion completion) : completion_(std::move(completion)) {}

    void start(fnd::URLRequest request, std::shared_ptr<Shortening> self) {
        self_ = std::move(self);
        connection_ = fnd::URLConnection::start(std::move(request), this);
    }

    void connectionDidReceiveResponse(fnd::URLConnection&,
                                      const fnd::URLResponse& response) override {
        status_ = response.statusCode();
    }
    void connectionDidReceiveData(fnd::URLConnection& connection,
                                  std::span<const std::uint8_t> data) override {
        // Past 2048 bytes the download is cancelled and reported as no address.
        if (answer_.size() + data.size() > kLongestAnswer) {
            connection.cancel();
            return finish(std::nullopt);
        }
        answer_.append(data.begin(), data.end());
    }
    void connectionDidFinishLoading(fnd::URLConnection&) override {
        // A trailing newline from the plain-text answer is cut before parsing.
        while (!answer_.empty() && std::isspace(static_cast<unsigned char>(answer_.back())))
            answer_.pop_back();
        const auto url = fnd::URL::fromString(answer_);
        // status_ stays 0 when no response arrived, which is also unusable.
        const bool usable =
            status_ == 200 && url && (url->scheme() == "http" || url->scheme() == "https");
        finish(usable ? std::optional(answer_) : std::nullopt);
    }
    void connectionDidFailWithError(fnd::URLConnection&, const fnd::Error&) override {
        finish(std::nullopt);
    }

  private:
    void finish(const std::optional<std::string>& shortURL) {
        // Moving self_ into a local keeps this object alive until finish returns, even if dropping
        // it was the last reference.
        const auto keepAlive = std::move(self_);
        // The completion is moved out before it runs, so a later callback, such as a failure after
        // cancel, finds it empty and reports nothing.
        if (const auto completion = std::move(completion_)) completion(shortURL);
    }

    URLShortener::Completion completion_;
    std::shared_ptr<Shortening> self_;
    std::shared_ptr<fnd::URLConnection> connection_;
    long status_ = 0;
    std::string answer_;
};

}  // namespace

void URLShortener::shorten(const std::string& serviceAddress, const std::string& login,
                           const std::string& key, const std::string& longURL,
                           Completion completion) {
    if (serviceAddress.empty()) {
        // Posted, not called, so even this path answers on the main run loop after shorten
        // returns.
        fnd::RunLoop::main().post(
            [completion = std::move(completion)] { completion(std::nullopt); });
        return;
    }
    // Joins with "&" when the service address already carries a query and with "?" otherwise;
    // every value is percent-escaped.
    const std::string address =
        serviceAddress + (serviceAddress.find('?') == std::string::npos ? "?" : "&") +
        "login=" + fnd::stringByAddingPercentEscapesForQueryValue(login) +
        "&apiKey=" + fnd::stringByAddingPercentEscapesForQueryValue(key) +
        "&longUrl=" + fnd::stringByAddingPercentEscapesForQueryValue(longURL) + "&format=txt";
    auto shortening = std::make_shared<Shortening>(std::move(completion));
    shortening->start(fnd::URLRequest(address, kTimeout), shortening);
}

}  // namespace platform::services
