/*
 * Checks SHA-256 public-key signatures over bytes in memory or behind a descriptor, using
 * OpenSSL's EVP calls. Signature text is stripped and decoded, the key is parsed from a PEM file
 * or PEM text, and both meet in one digest context; a step that fails leaves an empty value, which
 * ends as false. The authenticate functions put two gates before that: the signature file must be
 * readable, then the key's place on disk must be guarded. The verify functions have no such gates,
 * so a caller that depends on the key's owner must call isTrustedFile itself. No state is kept
 * between calls.
 */
#include "Platform/security/SignatureCheck.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>

#include "Platform/plist/Base64.h"
#include "Platform/plist/File.h"

namespace signature_check {
namespace {

// A ".sigx" companion is a few hundred bytes; anything far larger is no signature.
constexpr std::size_t kMaxSignatureFileSize = 64 * 1024;

using PublicKey = std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)>;

// Dropping foreign characters first lets a wrapped signature through: "TW\nFu" is decoded as
// "TWFu". Letters and digits of any stray text are kept, though, and become part of the Base64.
std::optional<plist::Data> decodeSignature(const std::string& signatureText) {
  std::string alphabet;
  // The cast matters because isalnum is undefined for negative values, and a plain char above 127
  // may be one.
  for (char c : signatureText)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=') alphabet += c;
  auto signature = plist::base64::decode(alphabet);
  if (!signature || signature->empty()) return std::nullopt;
  return signature;
}

PublicKey readKey(const std::filesystem::path& publicKeyPem) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(publicKeyPem.c_str(), "re"), &std::fclose);
  if (!file) return PublicKey(nullptr, &EVP_PKEY_free);
  return PublicKey(PEM_read_PUBKEY(file.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
}

PublicKey readKeyText(const std::string& publicKeyPemText) {
  // The BIO reads the string's memory in place, so the text has to stay alive until the key is
  // parsed, which happens before this function returns.
  std::unique_ptr<BIO, int (*)(BIO*)> text(BIO_new_mem_buf(publicKeyPemText.data(), static_cast<int>(publicKeyPemText.size())),
                                           &BIO_free);
  if (!text) return PublicKey(nullptr, &EVP_PKEY_free);
  return PublicKey(PEM_read_bio_PUBKEY(text.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
}

// A context ready for the data, or none when the key cannot be used.
DigestContext startVerificationWith(const PublicKey& key) {
  DigestContext context(nullptr, &EVP_MD_CTX_free);
  if (!key) return context;
  context.reset(EVP_MD_CTX_new());
  // A failed init drops the context, so callers have one pointer to test. The context holds its
  // own reference to the key, which lets startVerification pass a key that is destroyed on return.
  if (context && EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) context.reset();
  return context;
}

DigestContext startVerification(const std::filesystem::path& publicKeyPem) {
  return startVerificationWith(readKey(publicKeyPem));
}

// The descriptor's bytes from its start through the context, against the signature.
bool verifyDescriptorThrough(int fd, const plist::Data& signature, DigestContext context) {
  // The context is tested first, so an unusable key leaves the descriptor's offset alone. A pipe
  // or socket cannot be rewound and fails here.
  if (!context || ::lseek(fd, 0, SEEK_SET) != 0) return false;
  std::array<std::uint8_t, 1 << 16> buffer;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    // A signal came before any byte was read, so the read is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    if (EVP_DigestVerifyUpdate(context.get(), buffer.data(), static_cast<std::size_t>(n)) != 1) return false;
  }
  // Final can also return a negative number on error, which would count as true without the
  // comparison with 1.
  return EVP_DigestVerifyFinal(context.get(), signature.data(), signature.size()) == 1;
}

// lstat judges a symbolic link as itself, so a link fails either kind test. Mode 0644 passes and
// 0664 fails on the group's write bit; a folder with mode 1777 fails despite its sticky bit.
bool ownedAndGuarded(const std::filesystem::path& path, bool isFolder, uid_t owner) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return false;
  const bool rightKind = isFolder ? S_ISDIR(status.st_mode) : S_ISREG(status.st_mode);
  return rightKind && status.st_uid == owner && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

const char* toString(AuthenticateResult result) {
  switch (result) {
    case AuthenticateResult::Verified: return "verified";
    case AuthenticateResult::SignatureUnreadable: return "signature unreadable";
    case AuthenticateResult::NotVerified: return "not verified";
    case AuthenticateResult::NoPublicKey: return "no trusted public key";
  }
  // Reached only by a number cast to the enum that has no name there, such as 2.
  return "unknown";
}

// For /etc/keys/a.pem and root "/", this checks the file, then /etc/keys, /etc and "/" itself. The
// trust root is checked before the walk stops at it. If the root is not above the file, the walk
// goes on to "/", whose parent is itself, hence the second stop condition. A relative path is
// refused because its parents never reach a root.
bool isTrustedFile(const std::filesystem::path& publicKeyPem, const KeyTrust& trust) {
  if (!publicKeyPem.is_absolute() || !ownedAndGuarded(publicKeyPem, false, trust.owner)) return false;
  const std::filesystem::path root = trust.root.lexically_normal();
  for (std::filesystem::path folder = publicKeyPem.parent_path();; folder = folder.parent_path()) {
    if (!ownedAndGuarded(folder, true, trust.owner)) return false;
    if (folder.lexically_normal() == root || folder == folder.root_path()) return true;
  }
}

bool verify(std::span<const std::uint8_t> data, const std::string& signatureText,
            const std::filesystem::path& publicKeyPem) {
  const auto signature = decodeSignature(signatureText);
  if (!signature) return false;
  DigestContext context = startVerification(publicKeyPem);
  return context && EVP_DigestVerify(context.get(), signature->data(), signature->size(), data.data(), data.size()) == 1;
}

bool verifyDescriptor(int fd, const std::string& signatureText, const std::filesystem::path& publicKeyPem) {
  const auto signature = decodeSignature(signatureText);
  return signature && verifyDescriptorThrough(fd, *signature, startVerification(publicKeyPem));
}

// True means only that the text parses; starting a verification with that key can still fail.
bool isPublicKeyText(const std::string& publicKeyPemText) { return readKeyText(publicKeyPemText) != nullptr; }

bool verifyDescriptorWithKeyText(int fd, const std::string& signatureText, const std::string& publicKeyPemText) {
  const auto signature = decodeSignature(signatureText);
  return signature && verifyDescriptorThrough(fd, *signature, startVerificationWith(readKeyText(publicKeyPemText)));
}

namespace {

// The signature text once the signature file is readable and the key is trusted.
AuthenticateResult readSignatureWithTrustedKey(const std::filesystem::path& signatureFile,
                                               const std::filesystem::path& publicKeyPem, const KeyTrust& trust,
                                               std::string& text) {
  // The signature file comes first, so when it and the key are both bad the result is
  // SignatureUnreadable.
  const auto signature = plist::readFile(signatureFile, kMaxSignatureFileSize);
  if (!signature) return AuthenticateResult::SignatureUnreadable;
  if (publicKeyPem.empty() || !isTrustedFile(publicKeyPem, trust)) return AuthenticateResult::NoPublicKey;
  text.assign(signature->begin(), signature->end());
  // Here Verified only tells the caller to go on; no data has been checked yet.
  return AuthenticateResult::Verified;
}

// An undecodable signature, an unusable key and a mismatch all arrive as false, so they share
// NotVerified.
AuthenticateResult verdict(bool verified) {
  return verified ? AuthenticateResult::Verified : AuthenticateResult::NotVerified;
}

}  // namespace

AuthenticateResult authenticateFile(const std::filesystem::path& dataFile, const std::filesystem::path& signatureFile,
                                    const std::filesystem::path& publicKeyPem, const KeyTrust& trust, int dataFd) {
  std::string text;
  if (const auto usable = readSignatureWithTrustedKey(signatureFile, publicKeyPem, trust, text);
      usable != AuthenticateResult::Verified)
    return usable;
  int fd = dataFd;
  // O_NOFOLLOW refuses a link as the last part of the path only; links in the folders above are
  // still followed.
  if (fd < 0) fd = ::open(dataFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return AuthenticateResult::NotVerified;
  const bool verified = verifyDescriptor(fd, text, publicKeyPem);
  // Only a descriptor opened here is closed; the caller's stays open.
  if (fd != dataFd) ::close(fd);
  return verdict(verified);
}

AuthenticateResult authenticateBytes(std::span<const std::uint8_t> data, const std::filesystem::path& signatureFile,
                                     const std::filesystem::path& publicKeyPem, const KeyTrust& trust) {
  std::string text;
  if (const auto usable = readSignatureWithTrustedKey(signatureFile, publicKeyPem, trust, text);
      usable != AuthenticateResult::Verified)
    return usable;
  return verdict(verify(data, text, publicKeyPem));
}

}  // namespace signature_check
