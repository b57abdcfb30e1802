#pragma once
// The running system's version in the forms that callers and stored data expect. On
// Linux the version is the distribution's VERSION_ID of /etc/os-release ("12",
// "22.04"); BUILD_ID, where present, is the build.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct OperatingSystemVersion {
  std::int64_t majorVersion = 0;
  std::int64_t minorVersion = 0;
  std::int64_t patchVersion = 0;
};

class SystemVersionUtil {
 public:
  // Reads the version from root/etc/os-release (or root/usr/lib/os-release) once.
  explicit SystemVersionUtil(std::filesystem::path root = "/");

  std::string OSVersionString() const;  // "" when unknown
  OperatingSystemVersion operatingSystemVersion() const;
  // "%2ld.%ld.%ld" when the patch is not 0, else "%2ld.%ld".
  std::string OSVersionStringHigher() const;
  // Major and minor as decimal digits in hexadecimal places (10.13 gives 0x101300).
  std::uint32_t packedOSVersion() const;
  // Decimal text of major * 10 + minor (10.13 gives "113").
  std::string getOSVersionStringLEGACY() const;
  bool isOperatingSystemAtLeastVersionBuild(const OperatingSystemVersion& version, std::uint64_t build) const;

  static std::uint32_t packVersion(const OperatingSystemVersion& version);
  static std::string versionStringHigher(const OperatingSystemVersion& version);
  static std::string legacyVersionString(const OperatingSystemVersion& version);
  // Leading number << 48 | upper-case letter group (base 100) << 32 | trailing number;
  // 0 for an empty or missing text.
  static std::uint64_t decodeAppleBuildNumber(const char* text);

 private:
  std::string productVersion_;
  std::string buildVersion_;
  OperatingSystemVersion version_;
};

namespace VersionUtil {

// Splits at "."; each given output is set to 0 first, then to the leading decimal
// integer of its part. false only when splitting gives no part.
bool parseMajorVersionMinorVersionPatchVersion(std::string_view text, std::int64_t* major, std::int64_t* minor,
                                               std::int64_t* patch);

}  // namespace VersionUtil
