#pragma once
// Names of a device's feature-cache files: its own file, tied to its platform path, and
// the generic file shared by every device of its product id. Both are plain
// concatenations onto the directory, which ends with a separator.

#include <cstdint>
#include <string>

namespace vurov {

// <directory><PID>_<sha256 of the path, 64 lower-case digits>.xml
std::string feature_cache_file_name(const std::string& directory, uint32_t pid, const std::string& device_path);

// <directory><PID>.xml
std::string feature_cache_generic_file_name(const std::string& directory, uint32_t pid);

// SHA-256 of the text's bytes as 64 lower-case hexadecimal digits.
std::string sha256_hex(const std::string& text);

// "$HOME/.cache/corvane/featurecache/", created (folders 0700) when missing; empty when
// HOME is not set or the folder cannot be made.
std::string default_feature_cache_directory();

}  // namespace vurov
