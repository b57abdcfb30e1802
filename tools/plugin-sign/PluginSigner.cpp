/*
 * Signs plugin files with a private key and stores the signature as base64 text. A Signer loads
 * the key once, asking PassPhrase only if the key is encrypted; SignFile and SignFiles gather the
 * bytes, pass them to SignBuffer and hand the result to SaveSignature. SignPackage picks between
 * the two by the plugin's API version. Failures found here are thrown as SigningError.
 */
#include "tools/plugin-sign/PluginSigner.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <list>
#include <memory>

#include "CrossPlatform/plugin_manager/src/ManifestFile.h"
#include "CrossPlatform/plugin_manager/src/PluginFactory.h"
#include "CrossPlatform/plugin_manager/src/PluginSecurity.h"
#include "Platform/plist/Base64.h"

namespace PluginSecurity {
namespace {

constexpr std::size_t kLineLength = 64;

// Reports the oldest queued error and clears the rest, so that a later failure does not report a
// stale one.
[[noreturn]] void failWithOpenSSL(const std::string& what) {
  char reason[256] = "";
  ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
  ERR_clear_error();
  throw SigningError(what + ": " + reason);
}

// OpenSSL asks for the pass phrase only of an encrypted key.
int providePassPhrase(char* buffer, int size, int, void* source) {
  const std::string* phrase = static_cast<PassPhrase*>(source)->Get();
  // A phrase longer than OpenSSL's buffer is refused, not cut; -1 makes the key's reading fail.
  if (!phrase || phrase->size() > static_cast<std::size_t>(size)) return -1;
  std::memcpy(buffer, phrase->data(), phrase->size());
  return static_cast<int>(phrase->size());
}

void writeWhole(int descriptor, const std::string& text, const std::string& path) {
  // A write may take only part of the text, so the loop goes on from where it stopped.
  for (std::size_t at = 0; at < text.size();) {
    const ssize_t written = ::write(descriptor, text.data() + at, text.size() - at);
    if (written <= 0) throw SigningError("Unable to write '" + path + "'");
    at += static_cast<std::size_t>(written);
  }
}

}  // namespace

Signer::Signer(const std::string& privateKeyFile, PassPhrase& passPhrase) {
  std::unique_ptr<BIO, int (*)(BIO*)> file(BIO_new_file(privateKeyFile.c_str(), "r"), &BIO_free);
  if (!file) failWithOpenSSL("Unable to open '" + privateKeyFile + "'");
  // The last argument comes back to providePassPhrase as its source.
  key_ = PEM_read_bio_PrivateKey(file.get(), nullptr, &providePassPhrase, &passPhrase);
  if (!key_) failWithOpenSSL("No readable private key in '" + privateKeyFile + "'");
}

Signer::~Signer() { EVP_PKEY_free(key_); }

std::vector<std::uint8_t> Signer::SignBuffer(std::span<const std::uint8_t> bytes) const {
  if (bytes.empty()) throw SigningError("Nothing to sign");
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  std::size_t length = 0;
  // With no buffer, EVP_DigestSign only reports the largest size the signature can have.
  if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key_) != 1 ||
      EVP_DigestSign(context.get(), nullptr, &length, bytes.data(), bytes.size()) != 1 || length == 0)
    failWithOpenSSL("Unable to sign");
  std::vector<std::uint8_t> signature(length);
  if (EVP_DigestSign(context.get(), signature.data(), &length, bytes.data(), bytes.size()) != 1)
    failWithOpenSSL("Unable to sign");
  // The second call sets the real length, which can be smaller: an ECDSA signature on P-256 takes
  // at most 72 bytes and often 70 or 71.
  signature.resize(length);
  return signature;
}

void Signer::SaveSignature(std::span<const std::uint8_t> signature, const std::string& signatureFile) {
  const std::string base64 = plist::base64::encode(signature);
  std::string text;
  // A 256-byte signature gives 344 characters: five lines of 64 and one of 24, 350 bytes with the
  // line feeds.
  for (std::size_t at = 0; at < base64.size(); at += kLineLength) text += base64.substr(at, kLineLength) + "\n";
  if (text.size() > kMaxSignatureFileSize) throw SigningError("The signature is too long for a signature file");

  // The temporary file lies in the target's folder because rename cannot cross file systems.
  // Readers see the old signature or the whole new one, never a part.
  std::string temporary = signatureFile + ".XXXXXX";
  const int descriptor = ::mkstemp(temporary.data());
  if (descriptor < 0) throw SigningError("Unable to create a file beside '" + signatureFile + "'");
  try {
    writeWhole(descriptor, text, temporary);
    // mkstemp creates the file for its owner alone, so reading is opened to others; fsync puts the
    // content on disk before the name points to it.
    if (::fchmod(descriptor, 0644) != 0 || ::fsync(descriptor) != 0) throw SigningError("Unable to write " + temporary);
  } catch (...) {
    ::close(descriptor);
    ::unlink(temporary.c_str());
    throw;
  }
  ::close(descriptor);
  if (::rename(temporary.c_str(), signatureFile.c_str()) != 0) {
    ::unlink(temporary.c_str());
    throw SigningError("Unable to write '" + signatureFile + "'");
  }
}

void SignFile(const std::string& file, const std::string& signatureFile, const Signer& signer) {
  std::string text;
  if (!ManifestFile::ReadText(file, text)) throw SigningError("Unable to read '" + file + "'");
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  Signer::SaveSignature(signer.SignBuffer(bytes), signatureFile);
}

// One signature covers the contents of all matching files, joined in the order GetSortedFiles
// gives, so a change of that order changes what is signed.
void SignFiles(const std::string& pattern, const std::string& signatureFile, const Signer& signer) {
  std::list<std::string> files;
  std::vector<std::uint8_t> bytes;
  // A partly read set is never signed.
  if (!GetSortedFiles(pattern, files) || !ReadFilesToBuffer(files, bytes))
    throw SigningError("Unable to read the files of '" + pattern + "'");
  Signer::SaveSignature(signer.SignBuffer(bytes), signatureFile);
}

std::string SignPackage(const std::string& packageFolder, const Signer& signer) {
  const std::filesystem::path folder = std::filesystem::absolute(packageFolder).lexically_normal();
  // A path given as "plugins/x/" keeps its final slash and so has no file name; its parent is then
  // the package folder itself.
  const std::filesystem::path package = folder.has_filename() ? folder : folder.parent_path();
  const IPlugin::Ptr plugin =
      PluginFactory::CreatePlugin(GUID::FromString(package.filename().string()), package.parent_path().string());
  // Version 1.0 signs just the defaults manifest, with the signature beside it.
  if (plugin->apiVersion() == "1.0") {
    const std::string file = plugin->DefaultsManifestPath(0);
    SignFile(file, file + ".sig", signer);
    return file + ".sig";
  }
  const std::string manifest = plugin->ManifestPath();
  // The pattern takes only .json files, so an earlier manifest.sig is not signed along when a
  // package is signed again.
  SignFiles(manifest + "/*.json", manifest + "/manifest.sig", signer);
  return manifest + "/manifest.sig";
}

}  // namespace PluginSecurity
