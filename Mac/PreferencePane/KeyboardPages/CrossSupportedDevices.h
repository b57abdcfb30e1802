#pragma once
// The successor product's list of the devices it supports beside its own:
// <user Application Support>/CorvVelmora/CrossSupportedDevices.json. Keyboard pages take a
// list with at least one entry as the sign that the successor pairs the linked mice itself.
// The file is outside input: one that is larger than 1 MiB, unreadable, not JSON, or
// neither an object nor an array counts as absent.

#include <cstdint>
#include <filesystem>

namespace prefpane::keyboardpages {

class CrossSupportedDevices {
 public:
  static constexpr std::uintmax_t kMaxFileBytes = 1024 * 1024;

  // The file's place for the user.
  static std::filesystem::path defaultPath();
  // Whether the file at `path` holds a list with at least one entry.
  static bool presentAt(const std::filesystem::path& path);
  static bool present() { return presentAt(defaultPath()); }
};

}  // namespace prefpane::keyboardpages
