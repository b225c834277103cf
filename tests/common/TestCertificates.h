#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

// A certificate authority and a server certificate for 127.0.0.1 that it signed, made
// with OpenSSL for a test and written as PEM files into a folder of their own.
namespace test_certificates {

struct Files {
    std::filesystem::path folder;
    std::filesystem::path ca;  // the authority's certificate
    std::filesystem::path certificate;  // the server's certificate
    std::filesystem::path key;  // the server's private key
};

namespace detail {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

inline Key new_key()
{
    // Each call makes a fresh key on the NIST P-256 curve, so the authority and the server never
    // share a key.
    return Key(EVP_EC_gen("P-256"), EVP_PKEY_free);
}

inline void add_extension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Gives the context both issuer and subject, so that an extension such as a subject key
    // identifier of "hash" can be computed from the certificate's public key.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension)
        throw std::runtime_error("bad certificate extension");
    // The extension is added as a copy, so the one built here is freed right after.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

inline Certificate new_certificate(const char* common_name, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuer_key,
                                   long serial)
{
    Certificate certificate(X509_new(), X509_free);
    X509* c = certificate.get();
    // Version value 2 means an X.509 v3 certificate, the version that can carry the extensions
    // added below.
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
    // Valid from one hour before now until 24 hours after now.
    X509_gmtime_adj(X509_getm_notBefore(c), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c), 3600L * 24);
    X509_NAME* name = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
    // A self-signed certificate names itself as its issuer.
    X509_set_issuer_name(c, issuer ? X509_get_subject_name(issuer) : name);
    X509_set_pubkey(c, key);
    if (!issuer) {
        // CA:TRUE together with keyCertSign lets the authority's certificate verify the server
        // certificate it signs.
        add_extension(c, c, NID_basic_constraints, "critical,CA:TRUE");
        add_extension(c, c, NID_key_usage, "critical,keyCertSign,cRLSign");
        add_extension(c, c, NID_subject_key_identifier, "hash");
    } else {
        add_extension(c, issuer, NID_basic_constraints, "critical,CA:FALSE");
        add_extension(c, issuer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        add_extension(c, issuer, NID_ext_key_usage, "serverAuth");
    }
    // The authority passes its own key here, so it signs itself.
    if (!X509_sign(c, issuer_key, EVP_sha256()))
        throw std::runtime_error("cannot sign the certificate");
    return certificate;
}

inline void write_certificate(const std::filesystem::path& path, X509* certificate)
{
    FILE* file = std::fopen(path.c_str(), "w");
    PEM_write_X509(file, certificate);
    std::fclose(file);
}

} // namespace detail

// Makes the three files in a new folder under `parent`.
inline Files make(const std::filesystem::path& parent)
{
    Files files;
    // One folder per process ID keeps tests running side by side apart. A second call in the same
    // process writes over the same three files.
    files.folder = parent / ("tls-" + std::to_string(::getpid()));
    std::filesystem::create_directories(files.folder);
    files.ca = files.folder / "ca.pem";
    files.certificate = files.folder / "server.pem";
    files.key = files.folder / "server-key.pem";

    auto ca_key = detail::new_key();
    auto ca = detail::new_certificate("Quindleway Test Authority", ca_key.get(), nullptr, ca_key.get(), 1);
    auto server_key = detail::new_key();
    auto server = detail::new_certificate("127.0.0.1", server_key.get(), ca.get(), ca_key.get(), 2);
    detail::write_certificate(files.ca, ca.get());
    detail::write_certificate(files.certificate, server.get());
    FILE* key = std::fopen(files.key.c_str(), "w");
    // Written without a cipher or a passphrase.
    PEM_write_PrivateKey(key, server_key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(key);
    return files;
}

} // namespace test_certificates
