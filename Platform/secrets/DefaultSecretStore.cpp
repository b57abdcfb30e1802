#include "Platform/secrets/DefaultSecretStore.h"

#include <stdexcept>

#include "Platform/secrets/FallbackSecretStore.h"
#include "Platform/secrets/FileSecretStore.h"
#include "Platform/secrets/LibsecretStore.h"

namespace secrets {

std::unique_ptr<SecretStore> OpenDefaultSecretStore(const std::filesystem::path& fallbackFile, const std::string& schemaName) {
  try {
    return std::make_unique<FallbackSecretStore>(std::make_unique<LibsecretStore>(schemaName),
                                                 std::make_unique<FileSecretStore>(fallbackFile));
  } catch (const std::runtime_error&) {
    // No Secret Service in this session (a headless machine): the file keeps them.
    return std::make_unique<FileSecretStore>(fallbackFile);
  }
}

}  // namespace secrets
