/*
 * Checks manifests against a signature file and a public key file by handing bytes held in memory
 * to signature_check::verify. Each check loads the signature first, then reads the signed files
 * once. The overloads with an output argument give the caller that same copy, so it can parse the
 * bytes that were checked instead of reading the disk again. For a folder, GetSortedFiles fixes
 * the order, readFiles keeps it, and the joined bytes are verified as one message.
 */
#include "CrossPlatform/plugin_manager/src/PluginSecurity.h"

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <span>
#include <utility>

#include "CrossPlatform/plugin_manager/src/ManifestFile.h"
#include "CrossPlatform/plugin_manager/src/PluginLog.h"
#include "CrossPlatform/plugin_manager/src/PluginPackageException.h"
#include "Platform/security/SignatureCheck.h"
#include "Platform/plist/Base64.h"

namespace PluginSecurity {
namespace {

constexpr int kInvalidArgument = 22;

std::string readSignedFile(const std::string& file) {
  std::string text;
  if (!ManifestFile::ReadText(file, text)) throw PluginPackageException(-1, "Unable to read '" + file + "'.");
  return text;
}

// The listed files' bytes, in the order listed; false (logged) when one cannot be read.
bool readFiles(const std::list<std::string>& files, std::vector<std::pair<std::string, std::string>>& texts) {
  for (const std::string& file : files) {
    std::string text;
    if (!ManifestFile::ReadText(file, text)) {
      PLUGIN_LOG(plugin_log::kUntagged, 0, "Read %s to buffer failed. Exception report: %s", file.c_str(),
                 "unreadable, or larger than a manifest may be");
      return false;
    }
    // Files read before a failing one stay in `texts`; the callers here drop the whole vector on
    // false.
    texts.emplace_back(file, std::move(text));
  }
  return true;
}

}  // namespace

std::string LoadSignature(const std::string& signatureFile) {
  std::ifstream file(signatureFile, std::ios::binary);
  if (!file) throw PluginPackageException(-1, "Unable to open '" + signatureFile + "'.");
  // One byte more than the limit is requested, so an oversized file shows without being read
  // whole: 5,000 bytes on disk give 2,049 here and are refused, while exactly 2,048 pass.
  std::string text(kMaxSignatureFileSize + 1, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets the end-of-file and fail bits, which is the normal case,
  // so only the bad bit counts as a read error.
  if (file.bad()) throw PluginPackageException(-1, "Unable to read '" + signatureFile + "'.");
  text.resize(static_cast<std::size_t>(file.gcount()));
  if (text.size() > kMaxSignatureFileSize)
    throw PluginPackageException(-1, "'" + signatureFile + "' is bigger than expected. (" +
                                         std::to_string(kMaxSignatureFileSize) + ")");
  // Decoded only to refuse unusable text early; the Base64 text itself is returned, the form in
  // which it is passed to verify.
  const auto decoded = plist::base64::decode(text);
  if (!decoded || decoded->empty())
    throw PluginPackageException(-1, "'" + signatureFile + "' does not hold a Base64 signature.");
  return text;
}

bool VerifyFile(const std::string& file, const std::string& signatureFile, const std::string& publicKeyFile) {
  std::string signedText;
  return VerifyFile(file, signatureFile, publicKeyFile, signedText);
}

bool VerifyFile(const std::string& file, const std::string& signatureFile, const std::string& publicKeyFile,
                std::string& signedText) {
  const std::string signature = LoadSignature(signatureFile);
  // Filled before the verdict is known, so `signedText` may be relied on only when the result is
  // true.
  signedText = readSignedFile(file);
  return signature_check::verify(std::span(reinterpret_cast<const std::uint8_t*>(signedText.data()), signedText.size()),
                                 signature, publicKeyFile);
}

bool VerifyFiles(const std::string& pattern, const std::string& signatureFile, const std::string& publicKeyFile) {
  std::map<std::string, std::string> signedTexts;
  return VerifyFiles(pattern, signatureFile, publicKeyFile, signedTexts);
}

bool VerifyFiles(const std::string& pattern, const std::string& signatureFile, const std::string& publicKeyFile,
                 std::map<std::string, std::string>& signedTexts) {
  const std::string signature = LoadSignature(signatureFile);
  std::list<std::string> files;
  std::vector<std::pair<std::string, std::string>> texts;
  if (!GetSortedFiles(pattern, files) || !readFiles(files, texts)) return false;
  std::vector<std::uint8_t> buffer;
  for (const auto& [file, text] : texts) buffer.insert(buffer.end(), text.begin(), text.end());
  // Reached when no file matched, and also when every matching file is empty.
  if (buffer.empty()) throw PluginPackageException(kInvalidArgument, "No signed bytes for '" + pattern + "'.");
  // Replaced only after all files were read, but before the verdict: the texts count only when the
  // result is true.
  signedTexts.clear();
  signedTexts.insert(texts.begin(), texts.end());
  return signature_check::verify(buffer, signature, publicKeyFile);
}

bool GetSortedFiles(const std::string& pattern, std::list<std::string>& files) {
  const std::size_t separator = pattern.find_last_of("/\\");
  const std::string folder = separator == std::string::npos ? std::string() : pattern.substr(0, separator);
  const std::size_t dot = pattern.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : pattern.substr(dot + 1);
  try {
    const std::regex name("^.*[.]" + extension + "$", std::regex::ECMAScript);
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
      const std::string entryName = entry->path().filename().string();
      if (!entryName.empty() && entry->symlink_status().type() == std::filesystem::file_type::regular &&
          std::regex_match(entryName, name))
        files.push_back(folder + "/" + entryName);
    }
  } catch (const std::regex_error& error) {
    PLUGIN_LOG(plugin_log::kUntagged, 0, "Error in regular expression: %s", error.what());
    return false;
  }
  // Directory order is unspecified, but the signature depends on the order of the joined bytes.
  // "B.json" sorts before "a.json", as 0x42 is less than 0x61.
  files.sort();
  return true;
}

bool ReadFilesToBuffer(const std::list<std::string>& files, std::vector<std::uint8_t>& buffer) {
  std::vector<std::pair<std::string, std::string>> texts;
  // Collected aside first, so a failed read leaves `buffer` unchanged; on success the bytes follow
  // what it already holds.
  if (!readFiles(files, texts)) return false;
  for (const auto& [file, text] : texts) buffer.insert(buffer.end(), text.begin(), text.end());
  return true;
}

}  // namespace PluginSecurity
