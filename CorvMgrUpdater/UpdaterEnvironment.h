#pragma once
// What one run of the updater takes from the machine rather than from its command line:
// the default server, the key, where downloads go, the transfer settings. main() fills it
// from the installation; tests hand in their own server, key folder and chunk size.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "Platform/security/SignatureCheck.h"

namespace purvek {

struct UpdaterEnvironment {
  // Scheme and host of the update server when the request names none.
  std::string defaultServerHost;
  // The public key when the request names none.
  std::filesystem::path publicKey;
  signature_check::KeyTrust keyTrust;
  // Downloads go to <downloadsRoot>/<application name> ($XDG_CACHE_HOME/corvane/updater).
  std::filesystem::path downloadsRoot;
  // Trusted CA certificates in place of the system's (test builds only); empty: the system's.
  std::string caFile;
  std::int32_t chunkSize = 16 * 1024 * 1024;
  // Called between the check of a payload's signature and its unpacking (tests).
  std::function<void(const std::filesystem::path& payload)> afterPayloadVerified;
};

// The machine's: the server of the root-owned updater configuration, the package's key,
// the user's cache folder.
UpdaterEnvironment installedEnvironment();

// "serverHost=<origin>" of a configuration file that root owns and no one else may write
// (its folders too); empty when it is missing, not trusted or names no server.
std::string readServerHost(const std::filesystem::path& configurationFile,
                           const signature_check::KeyTrust& trust = {});

inline constexpr const char* kUpdaterConfigurationFile = "/etc/corvane/updater.conf";

}  // namespace purvek
