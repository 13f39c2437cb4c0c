#pragma once
// One web login that links an account (OAuth 2, authorization code with PKCE and a loopback
// redirect):
//   1. a proof key and a listener on 127.0.0.1 for the redirect;
//   2. the login screen shows the service's authorization address (and asks the system to
//      open it); the user allows access in a browser, which the service sends back to the
//      listener with a code;
//   3. the code and the proof key's verifier buy the tokens at the service's token address;
//   4. the account's own description is asked for with the new access token;
//   5. the account and its tokens go to the credential store, the screen closes and the
//      completion gets the new session.
// Cancel on the screen, a refusal or any failure ends it with an error instead; nothing of a
// failed login is kept. Tokens and codes are never logged.
//
// Main thread only.

#include <memory>

#include "platform/cloud/CloudService.h"

namespace platform::services {

class CloudLogin {
  public:
    static void start(CloudService& service, ui::ViewController& presenter,
                      CloudService::LinkCompletion completion);
};

}  // namespace platform::services
