/*
 * Generates the PKCE values from OpenSSL's random source and derives the challenge as the unpadded
 * base64url form of the verifier's SHA-256 digest.
 */
#include "platform/cloud/OAuthPKCE.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <vector>

namespace platform::services {

namespace {

constexpr int kVerifierBytes = 32;  // 43 characters
// 16 bytes encode to 22 characters.
constexpr int kStateBytes = 16;

std::string base64URL(const unsigned char* bytes, std::size_t count) {
    // EVP_EncodeBlock writes 4 characters per started group of 3 bytes, plus a NUL. For example,
    // 32 bytes give 44 characters ending in one '=', which is trimmed to leave 43.
    std::vector<unsigned char> text(4 * ((count + 2) / 3) + 1);
    const int length = EVP_EncodeBlock(text.data(), bytes, static_cast<int>(count));
    std::string encoded(reinterpret_cast<const char*>(text.data()),
                        static_cast<std::size_t>(length));
    while (!encoded.empty() && encoded.back() == '=') encoded.pop_back();
    // Maps standard base64 onto the URL-safe alphabet.
    for (char& c : encoded) {
        if (c == '+') c = '-';
        if (c == '/') c = '_';
    }
    return encoded;
}

std::optional<std::string> randomText(int bytes) {
    std::vector<unsigned char> random(static_cast<std::size_t>(bytes));
    // RAND_bytes returns 1 only on success; any other result makes generate give up.
    if (RAND_bytes(random.data(), bytes) != 1) return std::nullopt;
    return base64URL(random.data(), random.size());
}

}  // namespace

std::string OAuthPKCE::challengeForVerifier(std::string_view verifier) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(verifier.data(), verifier.size(), digest, &length, EVP_sha256(), nullptr);
    return base64URL(digest, length);
}

std::optional<OAuthPKCE> OAuthPKCE::generate() {
    auto verifier = randomText(kVerifierBytes);
    auto state = randomText(kStateBytes);
    if (!verifier || !state) return std::nullopt;
    OAuthPKCE pkce;
    pkce.challenge = challengeForVerifier(*verifier);
    pkce.verifier = std::move(*verifier);
    pkce.state = std::move(*state);
    return pkce;
}

}  // namespace platform::services
