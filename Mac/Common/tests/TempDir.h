#pragma once
// A temporary folder removed with everything in it when the test ends.

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "testing/SocketFolder.h"

namespace corv::testing {

// A new folder of the test's own (mkdtemp under TMPDIR) whose name starts with `prefix`;
// the caller removes it. Empty when none could be made.
inline std::filesystem::path makeTestFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  return mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

// A test's own folder, often a HOME whose programs put Unix sockets in it (a device folder,
// a runtime folder): it lies under TMPDIR while a socket path of kRoomForSockets more
// characters still fits there, else in a shorter folder (testing/SocketFolder.h).
class TempDir {
 public:
  static constexpr std::size_t kRoomForSockets = 64;

  TempDir() : path_(makeSocketFolder("corv-test", kRoomForSockets)) {}
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace corv::testing
