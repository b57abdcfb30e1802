#pragma once
// The store a program keeps key material in: the desktop's Secret Service when one
// answers, else a 0600 file at `fallbackFile` (in a folder made 0700); the file also
// keeps what an answering service refuses, would ask the user about or does not answer
// in time (FallbackSecretStore), and what comes while no service is on the bus, until one
// comes (LookAgain moves it there). Its work runs off the caller's thread
// (BackgroundSecretStore), so a keyring never holds up the program's main loop.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "Platform/secrets/SecretStore.h"

namespace secrets {

// `schemaName` names the Secret Service items' schema, `bound` how long one of its calls
// may take (LibsecretStore).
std::unique_ptr<SecretStore> OpenDefaultSecretStore(const std::filesystem::path& fallbackFile,
                                                    const std::string& schemaName = "com.corvane.secrets",
                                                    std::chrono::milliseconds bound = std::chrono::milliseconds(5000));

}  // namespace secrets
