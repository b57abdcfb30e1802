#include "CrossPlatform/vurov/Source/FeatureCacheFileNames.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace vurov {
namespace {

std::string pid_text(uint32_t pid) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", pid);
  return text;
}

// Creates `path` with mode 0700 unless it exists as a folder already.
bool make_private_folder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) == 0) return true;
  struct stat info {};
  return errno == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string sha256_hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
      EVP_DigestUpdate(context.get(), text.data(), text.size()) != 1 ||
      EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
    return {};
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    hex.push_back(kDigits[digest[i] >> 4]);
    hex.push_back(kDigits[digest[i] & 0x0F]);
  }
  return hex;
}

std::string feature_cache_file_name(const std::string& directory, uint32_t pid, const std::string& device_path) {
  return directory + pid_text(pid) + "_" + sha256_hex(device_path) + ".xml";
}

std::string feature_cache_generic_file_name(const std::string& directory, uint32_t pid) {
  return directory + pid_text(pid) + ".xml";
}

std::string default_feature_cache_directory() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return {};
  std::string path = home;
  for (const char* part : {"/.cache", "/corvane", "/featurecache"}) {
    path += part;
    if (!make_private_folder(path)) return {};
  }
  return path + "/";
}

}  // namespace vurov
