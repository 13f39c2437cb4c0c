#pragma once
// A throw-away certificate authority for one test: a fresh CA key and certificate, and a server
// certificate for 127.0.0.1 that it signs (elliptic-curve keys, valid from an hour ago for a
// day). The CA certificate is written to a PEM file in a new temporary folder, removed again
// with the object, so that a TLS client can be told to trust exactly it.

#include <filesystem>
#include <string>

namespace corvanella::test {

class TestCertificateAuthority {
  public:
    TestCertificateAuthority();
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    // The CA certificate's PEM file, for the client.
    std::string caFile() const { return (folder_ / "ca.pem").string(); }
    // The server's certificate and private key, PEM.
    const std::string& serverCertificate() const { return serverCertificate_; }
    const std::string& serverKey() const { return serverKey_; }

  private:
    std::filesystem::path folder_;
    std::string serverCertificate_;
    std::string serverKey_;
};

}  // namespace corvanella::test
