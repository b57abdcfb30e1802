#include "Mac/Common/FoundationAdditions/NSURL+ResourceValues.h"

#include <sys/stat.h>

#include <filesystem>

#include "Mac/Common/FoundationAdditions/NSFileManager+Volumes.h"

namespace CorvaneAdditions {

std::optional<corv::URLResourceValue> resourceValueForKey(std::string_view pathText, corv::URLResourceKey key) {
  if (pathText.empty()) return std::nullopt;
  const std::string path(pathText);
  struct stat itself;
  if (lstat(path.c_str(), &itself) != 0) return std::nullopt;
  struct stat target = itself;
  const bool resolved = stat(path.c_str(), &target) == 0;  // a dangling link still has its own values

  using corv::URLResourceKey;
  switch (key) {
    case URLResourceKey::kName: {
      auto name = std::filesystem::path(path).lexically_normal().filename().string();
      if (name.empty()) name = std::filesystem::path(path).lexically_normal().parent_path().filename().string();
      return name.empty() ? std::string("/") : name;
    }
    case URLResourceKey::kIsDirectory: return resolved && S_ISDIR(target.st_mode);
    case URLResourceKey::kIsRegularFile: return resolved && S_ISREG(target.st_mode);
    case URLResourceKey::kIsSymbolicLink: return static_cast<bool>(S_ISLNK(itself.st_mode));
    case URLResourceKey::kFileSize:
      if (!resolved) return std::nullopt;
      return static_cast<std::int64_t>(target.st_size);
    case URLResourceKey::kContentModificationDate: {
      if (!resolved) return std::nullopt;
      const auto since = std::chrono::seconds(target.st_mtim.tv_sec) + std::chrono::nanoseconds(target.st_mtim.tv_nsec);
      return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(since));
    }
    case URLResourceKey::kVolumeName: {
      auto volume = Volumes::volumeForPath(path);
      if (!volume) return std::nullopt;
      return *volume;
    }
  }
  return std::nullopt;
}

}  // namespace CorvaneAdditions
