/*
 * Reads the system's version and build from an os-release file once, in the constructor, and
 * serves them from memory afterwards. The raw text is kept beside the parsed numbers:
 * OSVersionString returns the text, while the other forms are computed from the numbers by the
 * static functions. The build text matters only to the at-least test. A missing file leaves empty
 * texts and version 0.0.0.
 */
#include "Mac/Common/OtherAdditions/SystemVersionUtil.h"

#include <cstdio>
#include <fstream>
#include <tuple>
#include <vector>

#include "Mac/Common/FoundationAdditions/NSString+VoZAdditions.h"

namespace {

// The value of KEY=value in an os-release file, unquoted.
std::string osReleaseValue(const std::filesystem::path& file, std::string_view key) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    // The size test makes the index of the equals sign valid, and requiring that sign right after
    // the key keeps a longer key with the same beginning from matching. The first match wins.
    if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=') {
      std::string value = line.substr(key.size() + 1);
      // Quotes are removed only as a matching pair, so a lone quote character stays in the value.
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
      return value;
    }
  }
  return {};
}

}  // namespace

SystemVersionUtil::SystemVersionUtil(std::filesystem::path root) {
  // Order matters: the first file that exists is used alone, even if it lacks a key, so etc
  // overrides usr/lib and the two are never mixed.
  for (const char* candidate : {"etc/os-release", "usr/lib/os-release"}) {
    std::filesystem::path file = root / candidate;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) continue;
    productVersion_ = osReleaseValue(file, "VERSION_ID");
    buildVersion_ = osReleaseValue(file, "BUILD_ID");
    break;
  }
  VersionUtil::parseMajorVersionMinorVersionPatchVersion(productVersion_, &version_.majorVersion,
                                                         &version_.minorVersion, &version_.patchVersion);
}

std::string SystemVersionUtil::OSVersionString() const { return productVersion_; }
OperatingSystemVersion SystemVersionUtil::operatingSystemVersion() const { return version_; }
std::string SystemVersionUtil::OSVersionStringHigher() const { return versionStringHigher(version_); }
std::uint32_t SystemVersionUtil::packedOSVersion() const { return packVersion(version_); }
std::string SystemVersionUtil::getOSVersionStringLEGACY() const { return legacyVersionString(version_); }

bool SystemVersionUtil::isOperatingSystemAtLeastVersionBuild(const OperatingSystemVersion& version,
                                                             std::uint64_t build) const {
  // For 10.16 only the build decides and the version argument is ignored; for other versions it is
  // the build that is ignored.
  if (version_.majorVersion == 10 && version_.minorVersion == 16) {
    return decodeAppleBuildNumber(buildVersion_.c_str()) >= build;
  }
  auto key = [](const OperatingSystemVersion& v) { return std::tuple(v.majorVersion, v.minorVersion, v.patchVersion); };
  // Tuples compare from left to right: 22.4.0 is at least 22.3.9 because the minor number decides
  // before the patch is looked at.
  return key(version_) >= key(version);
}

std::uint32_t SystemVersionUtil::packVersion(const OperatingSystemVersion& v) {
  // Writes two decimal digits as two hexadecimal digits: 22 becomes 0x22, so 22.4 packs to
  // 0x220400. Negative numbers count as 0 and only the last two digits are kept, so 2023 becomes
  // 0x23. The patch number is not packed.
  auto digits = [](std::int64_t n) -> std::uint32_t {
    n = n < 0 ? 0 : n % 100;
    return static_cast<std::uint32_t>(((n / 10) << 4) | (n % 10));
  };
  return (digits(v.majorVersion) << 16) | (digits(v.minorVersion) << 8);
}

std::string SystemVersionUtil::versionStringHigher(const OperatingSystemVersion& v) {
  char text[80];
  if (v.patchVersion != 0)
    std::snprintf(text, sizeof text, "%2ld.%ld.%ld", static_cast<long>(v.majorVersion),
                  static_cast<long>(v.minorVersion), static_cast<long>(v.patchVersion));
  else
    std::snprintf(text, sizeof text, "%2ld.%ld", static_cast<long>(v.majorVersion), static_cast<long>(v.minorVersion));
  return text;
}

// Minor numbers above 9 carry into the major part, so the text cannot be split back into the two:
// 10.13 and 11.3 both give 113.
std::string SystemVersionUtil::legacyVersionString(const OperatingSystemVersion& v) {
  return std::to_string(v.majorVersion * 10 + v.minorVersion);
}

// Packs the parts so that a plain integer comparison orders builds by leading number, then letter,
// then trailing number. With A as 0, 20C69 gives 20, 2 and 69, which is 0x0014000200000045.
// Reading stops at the first character that fits no group, so a lower-case suffix is ignored.
std::uint64_t SystemVersionUtil::decodeAppleBuildNumber(const char* text) {
  if (!text || !*text) return 0;
  std::uint64_t a = 0, b = 0, c = 0;
  const char* p = text;
  for (; *p >= '0' && *p <= '9'; ++p) a = a * 10 + static_cast<unsigned>(*p - '0');
  for (; *p >= 'A' && *p <= 'Z'; ++p) b = b * 100 + static_cast<unsigned>(*p - 'A');
  for (; *p >= '0' && *p <= '9'; ++p) c = c * 10 + static_cast<unsigned>(*p - '0');
  return (a << 48) | ((b & 0xFFFF) << 32) | (c & 0xFFFFFFFF);
}

namespace VersionUtil {

bool parseMajorVersionMinorVersionPatchVersion(std::string_view text, std::int64_t* major, std::int64_t* minor,
                                               std::int64_t* patch) {
  std::int64_t* outputs[] = {major, minor, patch};
  // Clearing first means that a short text such as 12 leaves minor and patch at 0, not at the
  // caller's old values.
  for (auto* out : outputs)
    if (out) *out = 0;
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (parts.empty()) return false;
  // Parts after the third are ignored, and an output passed as null is skipped.
  for (std::size_t i = 0; i < 3 && i < parts.size(); ++i) {
    if (outputs[i]) *outputs[i] = VoZAdditions::int32Value(parts[i]);
  }
  return true;
}

}  // namespace VersionUtil
