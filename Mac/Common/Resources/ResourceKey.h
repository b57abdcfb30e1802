#pragma once
// The resource key: 16 bytes used as an AES-128 key for the product's enciphered
// resources and for the values the settings window enciphers for the agent. It is
// configuration, not code: the package installs it, as 32 hexadecimal digits, as
// "/etc/corvane/resource.key", readable by every user (it hides the product's resources
// from casual reading; it guards no secret of the user's).

#include <filesystem>
#include <optional>

#include "Mac/Common/FoundationAdditions/Bytes.h"

namespace corv {

inline constexpr const char* kResourceKeyFile = "/etc/corvane/resource.key";

// The key file under root; nullopt when it is missing or does not hold exactly 16 bytes
// in hexadecimal.
std::optional<Bytes> readResourceKey(const std::filesystem::path& root = "/");
// The key in that file, by the same rule.
std::optional<Bytes> readResourceKeyFile(const std::filesystem::path& file);

}  // namespace corv

namespace CorvaneAdditions {

// The resource key as a new 16-byte block (read from the configuration once).
std::optional<corv::Bytes> process7642();

}  // namespace CorvaneAdditions
