#pragma once
// Checks a file the maker signed (a device list the updater delivered, the suite's package)
// against its ".sigx" companion: the companion holds, in Base64 (characters outside the
// alphabet ignored), a SHA-256 signature made with the maker's private key; the updater's
// public key (PEM) verifies it.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace signature_check {

bool verify(std::span<const std::uint8_t> data, const std::string& signatureText,
            const std::filesystem::path& publicKeyPem);

}  // namespace signature_check
