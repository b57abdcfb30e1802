/*
 * Gathers the updater's defaults from the configuration file and the path helpers; without a
 * server entry or a cache folder, that field stays empty.
 */
#include "CorvMgrUpdater/UpdaterEnvironment.h"

#include <fstream>

#include "Mac/Common/OtherAdditions/PathUtils.h"

namespace purvek {

std::string readServerHost(const std::filesystem::path& configurationFile, const signature_check::KeyTrust& trust) {
  // The configuration is trusted as the key is: only root can have written it.
  if (!signature_check::isTrustedFile(configurationFile, trust)) return {};
  std::ifstream file(configurationFile);
  // The key must start the line; the first match wins and the rest is returned untrimmed, trailing
  // spaces included.
  constexpr std::string_view kKey = "serverHost=";
  for (std::string line; std::getline(file, line);)
    if (line.rfind(kKey, 0) == 0) return line.substr(kKey.size());
  return {};
}

UpdaterEnvironment installedEnvironment() {
  UpdaterEnvironment environment;
  environment.defaultServerHost = readServerHost(kUpdaterConfigurationFile);
  environment.publicKey = PathUtils::GetUpdaterPublicKeyFile();
  const std::filesystem::path cache = PathUtils::GetCacheFolder();
  // Without this test an empty cache path would give the relative folder "updater".
  if (!cache.empty()) environment.downloadsRoot = cache / "updater";
  return environment;
}

}  // namespace purvek
