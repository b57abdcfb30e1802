#pragma once
// The store a program keeps key material in: the desktop's Secret Service when one
// answers, else a 0600 file at `fallbackFile` (in a folder made 0700).

#include <filesystem>
#include <memory>

#include "Platform/secrets/SecretStore.h"

namespace secrets {

std::unique_ptr<SecretStore> OpenDefaultSecretStore(const std::filesystem::path& fallbackFile);

}  // namespace secrets
