#include "Mac/CorvBrivelMainInstaller/RootFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "Platform/hid/UniqueFd.h"

namespace setup {
namespace {

namespace fs = std::filesystem;

using Fd = hid::UniqueFd;

plist::Error systemError(const std::string& what, const fs::path& path, int error) {
  if (error == ELOOP) return {what + " " + path.string() + ": a symbolic link stands in its place"};
  if (error == ENOTDIR) return {what + " " + path.string() + ": not a folder"};
  return {what + " " + path.string() + ": " + std::strerror(error)};
}

std::string randomSuffix() {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device device;
  std::string out;
  for (int i = 0; i < 8; ++i) out += kChars[device() % (sizeof kChars - 1)];
  return out;
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

fs::path fullPath(const RootFile& file) { return file.root / file.relativePath; }

plist::Result<int> openRootFolder(const RootFile& file) {
  Fd dir(::open(file.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return systemError("cannot open", file.root, errno);
  fs::path walked = file.root;
  const fs::path folder = file.relativePath.parent_path();
  for (const fs::path& part : folder) {
    if (part.empty() || part == "/" || part == ".") continue;
    if (part == "..") return plist::Error{"refusing the path " + file.relativePath.string()};
    walked /= part;
    if (::mkdirat(dir.get(), part.c_str(), file.folderMode) != 0 && errno != EEXIST) {
      return systemError("cannot make", walked, errno);
    }
    Fd next(::openat(dir.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (next.get() < 0) return systemError("cannot open", walked, errno);
    dir = std::move(next);
  }
  // The folder that holds the file: its mode as asked (an older installation may have
  // left it writable by everyone) and root's when we are root.
  if (::fchmod(dir.get(), file.folderMode) != 0) return systemError("cannot set the mode of", walked, errno);
  if (::geteuid() == 0 && ::fchown(dir.get(), 0, 0) != 0) return systemError("cannot take", walked, errno);
  return dir.release();
}

plist::Result<void> writeRootFile(const RootFile& file, std::span<const std::uint8_t> bytes,
                                  const BeforeRename& beforeRename) {
  const fs::path target = fullPath(file);
  const std::string name = file.relativePath.filename().string();
  if (name.empty() || name == "." || name == "..") return plist::Error{"no file name in " + target.string()};
  auto opened = openRootFolder(file);
  if (!opened) return plist::Error{opened.error()};
  Fd dir(*opened);

  struct stat existing {};
  if (::fstatat(dir.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(existing.st_mode)) {
    return plist::Error{"refusing to replace " + target.string() + ": not a regular file"};
  }

  std::string temporary;
  Fd out;
  for (int attempt = 0; attempt < 5 && out.get() < 0; ++attempt) {
    temporary = "." + name + ".new-" + randomSuffix();
    out = Fd(::openat(dir.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      file.fileMode));
    if (out.get() < 0 && errno != EEXIST) return systemError("cannot create", target.parent_path() / temporary, errno);
  }
  if (out.get() < 0) return plist::Error{"cannot create a temporary file beside " + target.string()};

  auto fail = [&](const std::string& what) -> plist::Result<void> {
    int error = errno;
    ::unlinkat(dir.get(), temporary.c_str(), 0);
    return systemError(what, target, error);
  };
  if (::fchmod(out.get(), file.fileMode) != 0) return fail("cannot set the mode of");
  if (!writeAll(out.get(), bytes)) return fail("cannot write");
  if (::fsync(out.get()) != 0) return fail("cannot sync");
  out = Fd();
  if (beforeRename) beforeRename();
  if (::renameat(dir.get(), temporary.c_str(), dir.get(), name.c_str()) != 0) return fail("cannot replace");
  ::fsync(dir.get());
  return {};
}

}  // namespace setup
