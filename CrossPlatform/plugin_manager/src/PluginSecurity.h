#pragma once
// Checks the signatures a package carries over its manifests: OpenSSL's digest signature
// with SHA-256 over the plain bytes, stored as Base64 text (white space ignored, at most
// 2,048 bytes) in a signature file, checked against a PEM public key. The signing side is
// the plug-in signing tool's; the agent only verifies.
//
// A version 1 package signs "defaults.json" in "defaults.json.sig"; a version 2 package signs
// the regular "*.json" files of its "Manifest" folder, sorted byte-wise by path and placed
// one after the other with nothing between them, in "manifest.sig".

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace PluginSecurity {

inline constexpr std::size_t kMaxSignatureFileSize = 2048;

// The Base64 text of a signature file. Raises PluginPackageException when the file cannot
// be read, is larger than 2,048 bytes, or is empty or not Base64.
std::string LoadSignature(const std::string& signatureFile);

// True when the signature file holds a valid signature of the file's bytes under the key.
// Raises PluginPackageException where the signature or the file cannot be read.
bool VerifyFile(const std::string& file, const std::string& signatureFile, const std::string& publicKeyFile);
// The same, leaving in `signedText` the file's bytes the signature was checked over.
bool VerifyFile(const std::string& file, const std::string& signatureFile, const std::string& publicKeyFile,
                std::string& signedText);

// The same over the files of a pattern ("<folder>/*.<extension>"): false when one cannot be
// read; PluginPackageException when none matches.
bool VerifyFiles(const std::string& pattern, const std::string& signatureFile, const std::string& publicKeyFile);
// The same, leaving in `signedTexts` each file's bytes the signature was checked over, by path.
bool VerifyFiles(const std::string& pattern, const std::string& signatureFile, const std::string& publicKeyFile,
                 std::map<std::string, std::string>& signedTexts);

// Adds the regular files (links not followed) of the pattern's folder whose names end in
// "." and the extension, sorted byte-wise; false (logged) on a bad expression.
bool GetSortedFiles(const std::string& pattern, std::list<std::string>& files);
// The listed files' bytes, one after the other; false (logged) when one cannot be read.
bool ReadFilesToBuffer(const std::list<std::string>& files, std::vector<std::uint8_t>& buffer);

}  // namespace PluginSecurity
