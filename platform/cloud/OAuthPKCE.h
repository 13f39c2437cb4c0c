#pragma once
// The proof key of one OAuth 2 login (PKCE, S256): a random verifier kept by the client, its
// SHA-256 challenge sent with the authorization request, and a random state that ties the
// redirect to this login. Each value is base64url text without padding.

#include <optional>
#include <string>
#include <string_view>

namespace platform::services {

struct OAuthPKCE {
    std::string verifier;
    std::string challenge;
    std::string state;

    // Fresh random values; nullopt when the system's random source fails.
    static std::optional<OAuthPKCE> generate();
    static std::string challengeForVerifier(std::string_view verifier);
};

}  // namespace platform::services
