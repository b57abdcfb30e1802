#pragma once
// What a test hands the resource generator (corv-brivel-assets): a random key, as the hex
// text of its key file, and the window's strings files of the source tree.

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "Mac/Common/FoundationAdditions/NSData+VoZAdditions.h"
#include "generated/CorvTreePaths.h"

namespace prefpane::testing {

inline corv::Bytes randomKey() {
  std::random_device random;
  corv::Bytes key(16);
  for (auto& byte : key) byte = static_cast<std::uint8_t>(random());
  return key;
}

inline std::filesystem::path stringsSource(const std::string& localization) {
  return std::filesystem::path(CORV_SOURCE_DIR) / "Mac/PreferencePane/Resources" / (localization + ".lproj") /
         "Localizable.strings";
}

inline std::string hex(const corv::Bytes& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (std::uint8_t byte : bytes) text += {digits[byte >> 4], digits[byte & 15]};
  return text;
}

}  // namespace prefpane::testing
