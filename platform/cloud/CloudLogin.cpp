/*
 * Runs each login as a LoginFlow that owns itself: begin() makes the PKCE values, the loopback
 * listener and the login screen, and then the redirect, the token exchange and the account request
 * each start the next step from their own callback. The flow is kept alive by the strong pointers
 * that the screen's cancel handler and each transfer's completion capture. The listener's callback
 * holds only a weak one. Every path ends in finish(), which reports at most once and releases the
 * listener, the transfer and the screen.
 */
#include "platform/cloud/CloudLogin.h"

#include "platform/cloud/CloudAccountRecord.h"
#include "platform/cloud/CloudError.h"
#include "platform/cloud/CloudHTTP.h"
#include "platform/cloud/CloudServiceSession.h"
#include "platform/cloud/CloudWebLoginViewController.h"
#include "platform/cloud/LoopbackRedirectListener.h"
#include "platform/cloud/OAuthPKCE.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/NavigationController.h"

namespace platform::services {

namespace {

class LoginFlow : public std::enable_shared_from_this<LoginFlow> {
  public:
    LoginFlow(CloudService& service, CloudService::LinkCompletion completion)
        : service_(service), completion_(std::move(completion)) {}

    // Each early return goes through fail(), so the caller always hears why the login could not
    // start.
    void begin(ui::ViewController& presenter) {
        if (service_.api().settings().clientId.empty())
            return fail(cloudClientError("No client id is set for " + service_.name() + "."));
        const auto pkce = OAuthPKCE::generate();
        if (!pkce) return fail(cloudClientError("No random numbers for the login."));
        pkce_ = *pkce;
        fnd::Error error;
        // The listener is owned by the flow, so a strong capture here would form a cycle that
        // keeps both alive.
        std::weak_ptr<LoginFlow> weak = weak_from_this();
        listener_ = LoopbackRedirectListener::start(
            service_.api().settings().redirectPort, pkce_.state,
            [weak](const LoopbackRedirectListener::Redirect& redirect) {
                if (const auto flow = weak.lock()) flow->redirected(redirect);
            },
            &error);
        // start() reports its reason through `error` when it returns no listener.
        if (!listener_) return fail(error);
        redirectURI_ = listener_->redirectURI();
        const std::string address =
            service_.api().authorizeURL(redirectURI_, pkce_.challenge, pkce_.state);
        // The screen holds the login while it waits for the browser.
        auto screen = std::make_shared<CloudWebLoginViewController>(
            service_.name(), address,
            [self = shared_from_this()] { self->fail(cloudCancelledError()); });
        auto navigation = std::make_shared<ui::NavigationController>(screen);
        // Held weakly: the screen keeps the flow alive through its cancel handler, so a strong
        // pointer back would form a cycle.
        navigation_ = navigation;
        presenter.presentViewControllerAnimatedCompletion(navigation, true);
        // Presenting can leave the screen unshown. That case fails right away rather than waiting
        // for a redirect nobody can see.
        if (!navigation->presentingViewController())
            return fail(cloudClientError("The login screen cannot be shown."));
        // The system is asked to open the address only after the screen is up, so cancel is
        // already reachable while the browser shows.
        ui::Application::sharedApplication().openURL(address);
    }

  private:
    void redirected(const LoopbackRedirectListener::Redirect& redirect) {
        // Dropping the listener at the first redirect means a second redirect cannot start another
        // exchange.
        listener_.reset();
        // A redirect that carries an error is a refusal, and it is reported as a 403 with the
        // service's own reason.
        if (!redirect.error.empty())
            return fail(
                cloudHTTPStatusError(403, "The login was not allowed (" + redirect.error + ")."));
        // transfer_ lets finish() cancel the request. The completion's strong capture keeps the
        // flow alive while the request runs.
        transfer_ = CloudHTTPTransfer::start(
            service_.api().codeExchangeRequest(redirect.code, pkce_.verifier, redirectURI_), {},
            [self = shared_from_this()](const CloudHTTPResponse* reply, const fnd::Error* error) {
                self->exchanged(reply, error);
            });
    }

    void exchanged(const CloudHTTPResponse* reply, const fnd::Error* error) {
        if (error) return fail(*error);
        const auto tokens = service_.api().parseTokens(*reply);
        // A reply whose tokens cannot be read fails with the error that errorForResponse builds
        // from that same reply.
        if (!tokens) return fail(service_.api().errorForResponse(*reply));
        tokens_ = *tokens;
        CloudHTTPRequest account = service_.api().accountRequest();
        account.headers.emplace_back("Authorization", "Bearer " + tokens_.accessToken);
        transfer_ = CloudHTTPTransfer::start(
            std::move(account), {},
            [self = shared_from_this()](const CloudHTTPResponse* reply, const fnd::Error* error) {
                self->described(reply, error);
            });
    }

    void described(const CloudHTTPResponse* reply, const fnd::Error* error) {
        if (error) return fail(*error);
        const auto info = service_.api().parseAccount(*reply);
        if (!info) return fail(service_.api().errorForResponse(*reply));
        // The record is stored under a key built from the service's scheme and the account id, and
        // the session is then looked up by that same key.
        const std::string key =
            CloudAccountRecord::accountKeyFor(service_.urlScheme(), info->accountId);
        const CloudAccountRecord record{info->accountId, info->displayName, info->email,
                                        tokens_.accessToken, tokens_.refreshToken};
        if (!record.save(service_.credentialServiceName(), key))
            return fail(cloudClientError("The login cannot be stored."));
        finish(service_.sessionForAccountKey(key), nullptr);
    }

    void fail(const fnd::Error& error) { finish(nullptr, &error); }

    void finish(std::shared_ptr<CloudServiceSession> session, const fnd::Error* error) {
        // Moving the completion out and clearing it explicitly (a moved-from std::function has an
        // unspecified state) makes any later finish() return at once, for example a cancel from
        // the screen after a success.
        const auto completion = std::move(completion_);
        completion_ = nullptr;
        if (!completion) return;
        listener_.reset();
        // Once cancelled, the transfer calls nothing more, so a reply that arrives late cannot
        // reach exchanged() or described().
        if (transfer_) transfer_->cancel();
        // The completion and the dismissal can release the last outside references to the flow, so
        // it must outlive this call.
        const auto keepAlive = shared_from_this();
        // The caller hears first (and may move its screens while the login screen still
        // covers them); the screen closes after, which lets this flow go.
        completion(std::move(session), error);
        if (const auto navigation = navigation_.lock())
            navigation->dismissViewControllerAnimatedCompletion(true);
    }

    CloudService& service_;
    CloudService::LinkCompletion completion_;
    OAuthPKCE pkce_;
    std::unique_ptr<LoopbackRedirectListener> listener_;
    std::string redirectURI_;
    CloudTokens tokens_;
    std::shared_ptr<CloudHTTPTransfer> transfer_;
    std::weak_ptr<ui::NavigationController> navigation_;
};

}  // namespace

void CloudLogin::start(CloudService& service, ui::ViewController& presenter,
                       CloudService::LinkCompletion completion) {
    // The local pointer ends when start() returns. From then on the flow lives only through the
    // captures that begin() set up, and a flow that fails early is freed here.
    auto flow = std::make_shared<LoginFlow>(service, std::move(completion));
    flow->begin(presenter);
}

}  // namespace platform::services
