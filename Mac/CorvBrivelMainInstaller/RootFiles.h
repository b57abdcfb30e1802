#pragma once
// Files that the setup tools write as root, below a root folder ("/" on a real system, a
// temporary folder in tests). Every folder on the way is opened without following
// symbolic links: a link or a non-folder in a folder's place is refused, and so is a link
// or non-regular file in the target's place. Missing folders are made with the folder
// mode; the last folder gets that mode (never writable by others) and, when running as
// root, root's ownership. The file is written to a new temporary file (O_EXCL,
// O_NOFOLLOW) in the same folder, fsynced and renamed over the target, so a reader, or a
// write cut short, finds the old or the new contents, never a mix.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "Platform/plist/Result.h"

namespace setup {

struct RootFile {
  std::filesystem::path root = "/";
  std::filesystem::path relativePath;  // e.g. "etc/corvane/managed/x.plist"
  unsigned folderMode = 0755;
  unsigned fileMode = 0644;
};

// Called after the temporary file is complete and before it replaces the target; for
// tests that cut a write short.
using BeforeRename = std::function<void()>;

plist::Result<void> writeRootFile(const RootFile& file, std::span<const std::uint8_t> bytes,
                                  const BeforeRename& beforeRename = nullptr);

// The folder of `file`, made and opened as above; a descriptor the caller closes.
plist::Result<int> openRootFolder(const RootFile& file);

// The target's full path (root joined with the relative path).
std::filesystem::path fullPath(const RootFile& file);

}  // namespace setup
