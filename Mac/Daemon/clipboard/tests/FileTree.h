#pragma once
// Trees of files as the clipboard's file tests compare them: each entry's kind, bytes (or
// a link's destination), permission bits and modification date; and the folder they copy,
// with nested files, an empty file and a link.

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "Mac/Daemon/clipboard/tests/TemporaryFolder.h"

namespace tp::testing {

struct Node {
  std::string kind;  // "file", "folder" or "link"
  std::string content;  // a file's bytes, a link's destination
  unsigned mode = 0;
  long long modified = 0;
  bool operator==(const Node&) const = default;
};

// Everything below `root` (the root itself as ""), by relative path.
inline std::map<std::string, Node> treeOf(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::map<std::string, Node> tree;
  auto add = [&](const fs::path& path, const std::string& name) {
    struct stat st{};
    lstat(path.c_str(), &st);
    Node node;
    node.mode = st.st_mode & 0777;
    node.modified = st.st_mtim.tv_sec;
    if (S_ISLNK(st.st_mode)) {
      node.kind = "link";
      node.content = fs::read_symlink(path).string();
      node.mode = 0;  // a link's own bits mean nothing
    } else if (S_ISDIR(st.st_mode)) {
      node.kind = "folder";
    } else {
      node.kind = "file";
      node.content = contentsOf(path);
    }
    tree[name] = node;
  };
  add(root, "");
  for (const auto& entry : fs::recursive_directory_iterator(root))
    add(entry.path(), fs::relative(entry.path(), root).string());
  return tree;
}

inline void stamp(const std::filesystem::path& path, unsigned mode, long long modified) {
  chmod(path.c_str(), mode);
  const timespec times[2] = {{modified, 0}, {modified, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

inline void write(const std::filesystem::path& path, const std::string& bytes, unsigned mode, long long modified) {
  std::ofstream(path, std::ios::binary) << bytes;
  stamp(path, mode, modified);
}

// `folder` made with nested files (one of them `big`), an empty file and a link, each
// with bits and a date of its own.
inline void makeNestedFolder(const std::filesystem::path& folder, const std::string& big) {
  std::filesystem::create_directories(folder / "sub" / "deeper");
  write(folder / "notes.txt", "the notes", 0640, 1600000000);
  write(folder / "sub" / "big.bin", big, 0600, 1600000100);
  write(folder / "sub" / "deeper" / "empty", "", 0644, 1600000200);
  std::filesystem::create_symlink("../notes.txt", folder / "sub" / "to-notes");
  stamp(folder / "sub" / "deeper", 0755, 1600000300);
  stamp(folder / "sub", 0750, 1600000400);
  stamp(folder, 0700, 1600000500);
}

}  // namespace tp::testing
