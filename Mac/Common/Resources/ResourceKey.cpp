#include "Mac/Common/Resources/ResourceKey.h"

#include <fstream>
#include <mutex>
#include <string>

#include "Mac/Common/FoundationAdditions/NSData+VoZAdditions.h"

namespace corv {

std::optional<Bytes> readResourceKey(const std::filesystem::path& root) {
  return readResourceKeyFile(root / std::filesystem::path(kResourceKeyFile).relative_path());
}

std::optional<Bytes> readResourceKeyFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string text;
  if (!(in >> text) || text.size() != 32 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return std::nullopt;
  return VoZAdditions::dataWithHexadecimal(text);
}

}  // namespace corv

namespace CorvaneAdditions {

std::optional<corv::Bytes> process7642() {
  static std::once_flag once;
  static std::optional<corv::Bytes> key;
  std::call_once(once, [] { key = corv::readResourceKey(); });
  return key;
}

}  // namespace CorvaneAdditions
