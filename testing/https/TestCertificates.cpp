/*
 * Makes EC keys and X.509 certificates in memory with OpenSSL and hands them around as PEM text.
 * The authority signs its own certificate once, in its constructor, and keeps only the PEM pair;
 * issuing parses that pair again, makes a fresh key and lets the authority's key sign the new
 * certificate. Extensions have to be added before signing, because the signature covers them. A
 * failed check throws std::runtime_error, and the smart pointers free what was made until then.
 */
#include "testing/https/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace corv::testing {
namespace {

template <auto Free>
struct Deleter {
  template <typename T>
  void operator()(T* p) const {
    Free(p);
  }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO_free>>;

// The message names the step: a false `ok` with "signing" throws "test certificate: signing".
void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

KeyPtr newKey() {
  KeyPtr key(EVP_EC_gen("P-256"));
  check(key != nullptr, "key generation");
  return key;
}

// The memory BIO reads `pem` in place, so the string must outlive it; the parsed key is an object
// of its own and may outlive both.
KeyPtr readKey(const std::string& pem) {
  BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  KeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  check(key != nullptr, "key reading");
  return key;
}

CertPtr readCertificate(const std::string& pem) {
  BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  CertPtr cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
  check(cert != nullptr, "certificate reading");
  return cert;
}

std::string keyPem(EVP_PKEY* key) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  // No cipher is given, so the key is written unencrypted and readKey() needs no passphrase.
  check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "key writing");
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(length));
}

std::string certificateText(X509* cert) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  check(PEM_write_bio_X509(bio.get(), cert) == 1, "certificate writing");
  // `data` will point into the BIO's own buffer, which has no terminating null; the string is
  // copied by length before the BIO is freed.
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(length));
}

// The context lets OpenSSL derive values from the two certificates: "hash" comes from the
// subject's public key, "keyid:always" from the issuer's key identifier. Both must therefore be
// set beforehand.
void addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  check(extension != nullptr, "extension");
  // Adds a copy at the end (-1), so the extension made here is still ours to free.
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

// An unsigned certificate for `key` named `commonName`, issued by `issuer` (itself when null).
CertPtr makeCertificate(EVP_PKEY* key, const std::string& commonName, X509* issuer) {
  CertPtr cert(X509_new());
  check(cert != nullptr, "allocation");
  // The field counts from zero: 2 means version 3, the one that has extensions.
  X509_set_version(cert.get(), 2);
  unsigned char serial[16];
  check(RAND_bytes(serial, sizeof serial) == 1, "serial");
  // Without its top bit the number fits 16 bytes as a DER integer, with no leading zero byte: a
  // first byte of 0xFF becomes 0x7F.
  serial[0] &= 0x7F;
  BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
  BN_free(number);
  // Offsets are in seconds from now; starting an hour back tolerates a clock that runs a little
  // behind.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  // This is the certificate's own name object, so the entry lands in it directly. It has to be
  // filled before it is copied as the issuer of a self-signed certificate.
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                             -1, -1, 0);
  X509_set_issuer_name(cert.get(), issuer != nullptr ? X509_get_subject_name(issuer) : name);
  return cert;
}

}  // namespace

TestCertificateAuthority::TestCertificateAuthority(const std::string& commonName) : subject_(commonName) {
  KeyPtr key = newKey();
  CertPtr cert = makeCertificate(key.get(), commonName, nullptr);
  addExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  addExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  // Issued certificates refer to this identifier through their authority key identifier.
  addExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
  check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signing");
  self_ = {keyPem(key.get()), certificateText(cert.get())};
}

KeyAndCertificate TestCertificateAuthority::issue(const std::vector<std::string>& dnsNames,
                                                  const std::vector<std::string>& ipAddresses) const {
  KeyPtr caKey = readKey(self_.keyPem);
  CertPtr caCert = readCertificate(self_.certificatePem);
  KeyPtr key = newKey();
  // With both lists empty, at(0) throws std::out_of_range.
  const std::string commonName = dnsNames.empty() ? ipAddresses.at(0) : dnsNames.front();
  CertPtr cert = makeCertificate(key.get(), commonName, caCert.get());
  std::string alternativeNames;
  for (const std::string& dns : dnsNames) alternativeNames += (alternativeNames.empty() ? "DNS:" : ",DNS:") + dns;
  for (const std::string& ip : ipAddresses) alternativeNames += (alternativeNames.empty() ? "IP:" : ",IP:") + ip;
  addExtension(cert.get(), caCert.get(), NID_basic_constraints, "critical,CA:FALSE");
  addExtension(cert.get(), caCert.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
  addExtension(cert.get(), caCert.get(), NID_ext_key_usage, "serverAuth");
  addExtension(cert.get(), caCert.get(), NID_subject_alt_name, alternativeNames);
  addExtension(cert.get(), caCert.get(), NID_authority_key_identifier, "keyid:always");
  check(X509_sign(cert.get(), caKey.get(), EVP_sha256()) > 0, "signing");
  return {keyPem(key.get()), certificateText(cert.get())};
}

TemporaryFile::TemporaryFile(const std::string& content) {
  // An empty TMPDIR counts as unset.
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/corv-test-XXXXXX";
  // mkstemp() creates the file and replaces the X's in `pattern`, which then is the real path.
  const int fd = ::mkstemp(pattern.data());
  check(fd >= 0, "temporary file");
  size_t written = 0;
  // One write may take only part of the content, so the loop continues from where it stopped.
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  ::close(fd);
  check(written == content.size(), "temporary file writing");
  path_ = pattern;
}

TemporaryFile::~TemporaryFile() { ::unlink(path_.c_str()); }

}  // namespace corv::testing
