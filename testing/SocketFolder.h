#pragma once
// A folder of the test's own for Unix sockets. A socket's path must fit the 108 bytes of
// its address, wherever TMPDIR lies: the folder is made under TMPDIR when a socket name of
// `longestName` characters still fits there, else under XDG_RUNTIME_DIR or /tmp, the first
// that is short enough. The caller removes it.

#include <stdlib.h>
#include <sys/un.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

namespace corv::testing {

// The longest path a Unix socket address holds (its last byte ends the path).
inline constexpr std::size_t kLongestSocketPath = sizeof(sockaddr_un{}.sun_path) - 1;

// The folders a socket folder may be made in, in the order they are tried.
inline std::vector<std::filesystem::path> socketFolderParents() {
  std::vector<std::filesystem::path> parents;
  std::error_code ec;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  if (!ec) parents.push_back(temp);
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') parents.emplace_back(runtime);
  parents.emplace_back("/tmp");
  return parents;
}

// The new folder (mkdtemp, 0700) whose name starts with `prefix`; empty, with the reason on
// standard error, when no parent is short enough or none could be made.
inline std::filesystem::path makeSocketFolder(const std::string& prefix, std::size_t longestName = 64) {
  std::string tried;
  for (const std::filesystem::path& parent : socketFolderParents()) {
    std::string pattern = (parent / (prefix + "-XXXXXX")).string();
    tried += " " + parent.string();
    if (pattern.size() + 1 + longestName > kLongestSocketPath) continue;
    if (::mkdtemp(pattern.data())) return pattern;
  }
  std::cerr << "no folder for sockets with names of up to " << longestName
            << " characters: each of" << tried << " is too long or not writable\n";
  return {};
}

// A socket folder removed with everything in it when the test ends.
class SocketFolder {
 public:
  explicit SocketFolder(const std::string& prefix, std::size_t longestName = 64)
      : path_(makeSocketFolder(prefix, longestName)) {}
  ~SocketFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  SocketFolder(const SocketFolder&) = delete;
  SocketFolder& operator=(const SocketFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace corv::testing
