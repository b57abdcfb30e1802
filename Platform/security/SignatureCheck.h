#pragma once
// Checks a file the maker signed (a device list the updater delivered, a package the
// updater downloaded, the suite's package) against its ".sigx" companion: the companion
// holds, in Base64 (characters outside the alphabet ignored), a SHA-256 signature made with
// the maker's private key; the updater's public key (PEM) verifies it.
//
// A key is trusted only where no one but its owner could have put it: the key file and
// every folder above it (up to the trust root, "/" unless a test names its own folder) are
// the trusted owner's (root's), no symbolic links, and writable by no one else.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace signature_check {

// The outcome of checking a signed file; the numbers are the updater's.
enum class AuthenticateResult : int {
  Verified = 0,
  SignatureUnreadable = 1,  // the signature file cannot be read as text
  NotVerified = 3,          // no Base64 signature, no readable key, or the bytes do not verify
  NoPublicKey = 4,          // no key path, or a key that is not to be trusted
};

const char* toString(AuthenticateResult result);

// Who must own a key for it to count, and where the walk up its folders stops.
struct KeyTrust {
  uid_t owner = 0;
  std::filesystem::path root = "/";
};

// Whether the file (a key, a configuration) and its folders are as KeyTrust demands.
bool isTrustedFile(const std::filesystem::path& publicKeyPem, const KeyTrust& trust = {});

// The bytes against the signature text and the key (not checked for its owner).
bool verify(std::span<const std::uint8_t> data, const std::string& signatureText,
            const std::filesystem::path& publicKeyPem);

// Whether the text is a PEM public key OpenSSL can read.
bool isPublicKeyText(const std::string& publicKeyPemText);

// What an open descriptor holds from its start to its end, read in pieces (the descriptor
// is left at its end), against the signature text and a key given as its PEM text (a key a
// program carries inside it); false when it cannot be read or does not verify.
bool verifyDescriptorWithKeyText(int fd, const std::string& signatureText, const std::string& publicKeyPemText);

// What an open descriptor holds from its start to its end, read in pieces (the descriptor
// is left at its end); false when it cannot be read.
bool verifyDescriptor(int fd, const std::string& signatureText, const std::filesystem::path& publicKeyPem);

// The data file against the signature file and a trusted key, by AuthenticateResult. With
// `dataFd` >= 0 the bytes are read from that descriptor (from its start) instead of the path.
AuthenticateResult authenticateFile(const std::filesystem::path& dataFile, const std::filesystem::path& signatureFile,
                                    const std::filesystem::path& publicKeyPem, const KeyTrust& trust = {},
                                    int dataFd = -1);

// Bytes already read (a manifest parsed from the very bytes checked) against the signature
// file and a trusted key.
AuthenticateResult authenticateBytes(std::span<const std::uint8_t> data, const std::filesystem::path& signatureFile,
                                     const std::filesystem::path& publicKeyPem, const KeyTrust& trust = {});

}  // namespace signature_check
