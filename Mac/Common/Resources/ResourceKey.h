#pragma once
// The resource key: 16 bytes used as an AES-128 key for the product's enciphered
// resources and for the values the settings window enciphers for the agent. It is
// configuration, not code: the installation puts it, as 32 hexadecimal digits, into
// "/etc/corvane/resource.key" (readable by the owner only).

#include <filesystem>
#include <optional>

#include "Mac/Common/FoundationAdditions/Bytes.h"

namespace corv {

// The key file under root; nullopt when it is missing or does not hold exactly 16 bytes
// in hexadecimal.
std::optional<Bytes> readResourceKey(const std::filesystem::path& root = "/");

}  // namespace corv

namespace CorvaneAdditions {

// The resource key as a new 16-byte block (read from the configuration once).
std::optional<corv::Bytes> process7642();

}  // namespace CorvaneAdditions
