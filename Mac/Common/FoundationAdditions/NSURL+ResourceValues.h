#pragma once
// Resource values of a file: what the file system records about the item at a path.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace corv {

enum class URLResourceKey {
  kName,                     // text: the item's own name
  kIsDirectory,              // boolean (links followed)
  kIsRegularFile,            // boolean (links followed)
  kIsSymbolicLink,           // boolean: the item itself
  kFileSize,                 // integer: bytes (links followed)
  kContentModificationDate,  // date (links followed)
  kVolumeName,               // text: the name of the volume holding the item
};

using URLResourceValue = std::variant<std::string, bool, std::int64_t, std::chrono::system_clock::time_point>;

}  // namespace corv

namespace CorvaneAdditions {

// The value for the key; nullopt when the item cannot be examined or has no such value.
std::optional<corv::URLResourceValue> resourceValueForKey(std::string_view path, corv::URLResourceKey key);

}  // namespace CorvaneAdditions
