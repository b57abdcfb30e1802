#pragma once
// The description of one path as lstat gives it: a symbolic link is described itself,
// not its target.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace net {

struct DirectoryEntry {
  enum class Type { kFile, kFolder, kLink, kInvalid };

  Type type = Type::kInvalid;
  std::string name;  // the last component of the path
  int64_t lastStatusDate = 0;
  int64_t lastAccessedDate = 0;
  int64_t lastModifiedDate = 0;
  uint64_t size = 0;
  uint32_t mode = 0;  // the permission bits (mode & 0777)

  // Raises the kit's exception with the system's error and the path.
  static DirectoryEntry FromPath(const std::string& path);

  // "file", "folder", "link", "invalid".
  static const char* TypeName(Type type);
  static std::optional<Type> TypeFromName(std::string_view name);

  bool operator==(const DirectoryEntry&) const = default;
};

}  // namespace net
