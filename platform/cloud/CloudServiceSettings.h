#pragma once
// How the cloud client reaches one service: the application's client id with the service (its
// own registration, no secret: logins use PKCE), the service's addresses, and the authorities
// trusted for them. The addresses default to the public services; a setting can point them
// anywhere (a test's stand-in server), always over https.

#include <cstdint>
#include <string>

namespace platform::services {

enum class CloudServiceKind { Dropbox, GoogleDrive };

struct CloudServiceSettings {
    std::string clientId;
    // Sent with the token exchanges when set: some services want the secret of a desktop
    // client even with PKCE. The user's own, from the credential store; never built in.
    std::string clientSecret;
    std::string authorizeURL;  // the web login page the user opens
    std::string tokenURL;      // code and refresh-token exchange
    std::string apiURL;        // base of the API calls
    std::string contentURL;    // base of file transfers (the same host may serve both)
    std::string caFile;        // PEM authorities instead of the system's; empty: the system's
    // The loopback port the login returns to; 0 takes a free one (services that want the exact
    // redirect address registered need a fixed port).
    std::uint16_t redirectPort = 0;
    // Uploads go in pieces of this size (a multiple of what both services ask for); a piece cut
    // short goes on from where the service holds it, so a large piece costs nothing on a cut.
    std::int64_t uploadChunkSize = 64 << 20;
    // Entries asked for per listing page.
    int listPageSize = 1000;

    static CloudServiceSettings defaultsFor(CloudServiceKind kind);
};

}  // namespace platform::services
