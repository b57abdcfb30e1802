#pragma once
// The store a program keeps key material in: the desktop's Secret Service when one
// answers, else a 0600 file at `fallbackFile` (in a folder made 0700); the file also
// keeps what an answering service refuses to store (FallbackSecretStore).

#include <filesystem>
#include <memory>
#include <string>

#include "Platform/secrets/SecretStore.h"

namespace secrets {

// `schemaName` names the Secret Service items' schema (LibsecretStore).
std::unique_ptr<SecretStore> OpenDefaultSecretStore(const std::filesystem::path& fallbackFile,
                                                    const std::string& schemaName = "com.corvane.secrets");

}  // namespace secrets
