/*
 * Builds a two-level chain in memory with OpenSSL: a self-signed CA, then a server certificate
 * that the CA key signs. Each certificate takes its key, validity and subject from newCertificate
 * and its extensions from addExtension, and is signed only after all of them are set, since the
 * signature covers them. Only the PEM text made by pem outlives the constructor: the CA as a file,
 * the server parts as strings.
 */
#include "tests/support/TestCertificateAuthority.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <stdexcept>

namespace corvanella::test {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

// Moving notBefore back keeps the certificate valid for a verifier whose clock lags this one by up
// to an hour.
constexpr long kSecondsBefore = 3600;
constexpr long kSecondsAfter = 24 * 3600;

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

Key newKey() {
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key");
    return key;
}

void addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The issuer is passed so that "keyid" in an authority key identifier can read the issuer's
    // subject key identifier.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    check(extension != nullptr, "extension");
    // X509_add_ext adds a copy, so the extension is freed here.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

Certificate newCertificate(EVP_PKEY* key, const char* commonName, long serial) {
    Certificate certificate(X509_new());
    check(certificate != nullptr, "certificate");
    // Version field 2 is X.509 v3, the version that carries extensions.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -kSecondsBefore);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kSecondsAfter);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    return certificate;
}

std::string pem(bool (*write)(BIO*, const void*), const void* object) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    check(bio && write(bio.get(), object), "PEM");
    char* data = nullptr;
    // BIO_get_mem_data only points into the BIO's buffer, so the text is copied into a string
    // before the BIO is freed.
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

// The const void* signature lets one pem serve both kinds of object; the PEM writers take
// non-const pointers, hence the cast.
bool writeCertificate(BIO* bio, const void* certificate) {
    return PEM_write_bio_X509(bio, static_cast<X509*>(const_cast<void*>(certificate))) == 1;
}

// The key is written with no cipher and no passphrase, so it loads without a password callback.
bool writeKey(BIO* bio, const void* key) {
    return PEM_write_bio_PrivateKey(bio, static_cast<EVP_PKEY*>(const_cast<void*>(key)), nullptr,
                                    nullptr, 0, nullptr, nullptr) == 1;
}

}  // namespace

TestCertificateAuthority::TestCertificateAuthority() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "corvanella-ca-XXXXXX").string();
    check(::mkdtemp(pattern.data()) != nullptr, "folder");
    folder_ = pattern;

    const Key caKey = newKey();
    const Certificate ca = newCertificate(caKey.get(), "Corvanella Test Authority", 1);
    X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
    addExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // The CA's subject key identifier must exist before the server's authority key identifier
    // below copies it.
    addExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
    check(X509_sign(ca.get(), caKey.get(), EVP_sha256()) > 0, "CA signature");

    const Key key = newKey();
    const Certificate server = newCertificate(key.get(), "127.0.0.1", 2);
    X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get()));
    addExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature");
    addExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
    addExtension(server.get(), ca.get(), NID_subject_alt_name, "IP:127.0.0.1");
    addExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid");
    check(X509_sign(server.get(), caKey.get(), EVP_sha256()) > 0, "server signature");

    std::ofstream(caFile()) << pem(writeCertificate, ca.get());
    serverCertificate_ = pem(writeCertificate, server.get());
    serverKey_ = pem(writeKey, key.get());
}

TestCertificateAuthority::~TestCertificateAuthority() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

}  // namespace corvanella::test
