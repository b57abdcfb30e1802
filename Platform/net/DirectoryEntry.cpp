/*
 * Describes one path from a single lstat call and converts entry types to and from their text
 * names. Both conversions walk the same table, so a type and its name cannot drift apart.
 */
#include "Platform/net/DirectoryEntry.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "Platform/net/Exception.h"

namespace net {
namespace {

struct TypeNameRow {
  DirectoryEntry::Type type;
  const char* name;
};

constexpr TypeNameRow kTypeNames[] = {
    {DirectoryEntry::Type::kFile, "file"},
    {DirectoryEntry::Type::kFolder, "folder"},
    {DirectoryEntry::Type::kLink, "link"},
    {DirectoryEntry::Type::kInvalid, "invalid"},
};

}  // namespace

DirectoryEntry DirectoryEntry::FromPath(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) throw Exception::FromErrno(NET_HERE, errno, path);
  DirectoryEntry entry;
  // Devices, sockets and pipes match no branch and keep the default kInvalid, with the other
  // fields still filled.
  if (S_ISREG(status.st_mode)) {
    entry.type = Type::kFile;
  } else if (S_ISDIR(status.st_mode)) {
    entry.type = Type::kFolder;
  } else if (S_ISLNK(status.st_mode)) {
    entry.type = Type::kLink;
  }
  std::filesystem::path name = std::filesystem::path(path).lexically_normal();
  // A trailing slash leaves no filename: "/a/b/" is cut to "/a/b" and gives "b". For "/" the name
  // stays empty.
  if (!name.has_filename()) name = name.parent_path();
  entry.name = name.filename().string();
  entry.lastStatusDate = status.st_ctim.tv_sec;
  entry.lastAccessedDate = status.st_atim.tv_sec;
  entry.lastModifiedDate = status.st_mtim.tv_sec;
  entry.size = static_cast<uint64_t>(status.st_size);
  // Drops the file-type and set-id bits: 0104755 becomes 0755.
  entry.mode = status.st_mode & 0777;
  return entry;
}

const char* DirectoryEntry::TypeName(Type type) {
  for (const TypeNameRow& row : kTypeNames) {
    if (row.type == type) return row.name;
  }
  return "invalid";
}

std::optional<DirectoryEntry::Type> DirectoryEntry::TypeFromName(std::string_view name) {
  for (const TypeNameRow& row : kTypeNames) {
    if (name == row.name) return row.type;
  }
  return std::nullopt;
}

}  // namespace net
