#pragma once
// File modes in tests: a process umask held open while alive, so that a folder or file made
// with the default mode shows it, and the permission bits of a path.

#include <sys/stat.h>

#include <filesystem>

namespace corv::testing {

// Sets the process umask (0 by default) and restores the previous one on destruction.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask = 0) : previous_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(previous_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t previous_;
};

// The permission bits of `path` (07777), or -1 when it cannot be read.
inline int permissionBits(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<int>(st.st_mode & 07777);
}

}  // namespace corv::testing
