/*
 * Reads stored property lists so that each outcome gets its own status, sets corrupt ones aside
 * and tidies up what writers left. The reading of the user's own files checks type and owner
 * through a descriptor, hands over to the reader for stored files and then compares the file's
 * identity; a mismatch makes the outer function try again. Setting aside and tidying both work
 * from the names in a folder, so the name patterns here must match those the writers use. No state
 * is kept between calls: everything is taken from the file system.
 */
#include "Platform/plist/OwnFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string_view>

#include "Platform/plist/PropertyList.h"

namespace plist {

namespace {

namespace fs = std::filesystem;

// No write of a settings file takes this long: a temporary file older than this is left
// over, whoever its writer was (its pid may have been given to another process).
constexpr std::time_t kTemporaryFileLifetimeSeconds = 60 * 60;

constexpr char kCorruptSuffix[] = ".corrupt";
// Marks a result worth another attempt: readOwnOnce puts it into the error and
// readOwnPropertyListFile searches for it, so both must use this one text.
constexpr char kReplacedWhileRead[] = "was replaced while it was read";

std::string reason(const fs::path& path, const std::string& what) { return path.string() + ": " + what; }

bool writerRuns(long pid) {
  // kill() takes zero and negative numbers as process groups, so these must not reach it.
  if (pid <= 0) return false;
  if (pid == ::getpid()) return true;
  // Signal 0 sends nothing and only tests that the process exists; EPERM means it exists but may
  // not be signalled.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The number of a corrupt copy's name: 0 for "<name>.corrupt", n for "<name>.corrupt.n".
std::optional<std::uint64_t> copyNumber(const std::string& name, const std::string& base) {
  const std::string head = base + kCorruptSuffix;
  if (name.compare(0, head.size(), head) != 0) return std::nullopt;
  if (name.size() == head.size()) return 0;
  // At most 18 digits may follow the dot, so the number stays below 10^18 and cannot overflow. For
  // base a.plist, "a.plist.corrupt.12" gives 12 and "a.plist.corrupt." gives nullopt.
  if (name[head.size()] != '.' || name.size() == head.size() + 1 || name.size() > head.size() + 19) return std::nullopt;
  std::uint64_t number = 0;
  for (std::size_t i = head.size() + 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return std::nullopt;
    number = number * 10 + static_cast<std::uint64_t>(name[i] - '0');
  }
  return number;
}

// Renames `from` to `to` unless `to` exists (errno EEXIST then). Where the file system
// cannot rename that way, a second link and the removal of the first do the same.
bool moveWithoutReplacing(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // link() also fails with EEXIST when the target exists, so the caller sees the same errno on
  // both ways.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

fs::path copyPath(const fs::path& path, std::uint64_t number) {
  fs::path copy = path;
  copy += number == 0 ? std::string(kCorruptSuffix) : std::string(kCorruptSuffix) + "." + std::to_string(number);
  return copy;
}

OwnFileRead readOwnOnce(const fs::path& path, std::size_t maxSize) {
  OwnFileRead result;
  // O_NONBLOCK keeps the open of a FIFO without a writer from waiting; O_NOFOLLOW makes a symbolic
  // link at the last component fail with ELOOP.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT) return result;
    result.status = OwnFileStatus::Unreadable;
    result.error = reason(path, err == ELOOP ? "is a symbolic link; refused" : std::strerror(err));
    return result;
  }
  struct stat st {};
  const bool stated = ::fstat(fd, &st) == 0;
  // Saved before close(), which may change errno.
  const int statError = errno;
  ::close(fd);
  result.status = OwnFileStatus::Unreadable;
  if (!stated) {
    result.error = reason(path, std::strerror(statError));
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    result.error = reason(path, "is not a regular file; refused");
    return result;
  }
  if (st.st_uid != ::geteuid()) {
    result.error = reason(path, "belongs to another user (uid " + std::to_string(st.st_uid) + "); refused");
    return result;
  }
  // Opened again by the reader below; a file swapped in between must pass the same checks.
  result = readStoredPropertyListFile(path, maxSize);
  struct stat again {};
  // Device and inode number together identify a file, and lstat() looks at a link itself, not at
  // its target. Results without content need no comparison.
  if ((result.status == OwnFileStatus::Read || result.status == OwnFileStatus::Corrupt) &&
      (::lstat(path.c_str(), &again) != 0 || again.st_ino != st.st_ino || again.st_dev != st.st_dev)) {
    result = OwnFileRead{OwnFileStatus::Unreadable, Value(), reason(path, kReplacedWhileRead)};
  }
  return result;
}

}  // namespace

OwnFileRead readOwnPropertyListFile(const fs::path& path, std::size_t maxSize) {
  // A writer's rename between the checks and the read is read again: it is no fault.
  constexpr int kAttempts = 3;
  OwnFileRead result;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    result = readOwnOnce(path, maxSize);
    if (result.error.find(kReplacedWhileRead) == std::string::npos) break;
  }
  return result;
}

OwnFileRead readStoredPropertyListFile(const fs::path& path, std::size_t maxSize) {
  OwnFileRead result;
  auto bytes = readFile(path, maxSize);
  if (!bytes) {
    std::error_code ec;
    // After a failed read, Absent is given only when nothing stands at the path. The link itself
    // is looked at, so a dangling symbolic link counts as Unreadable, as does a failed look-up.
    if (fs::symlink_status(path, ec).type() == fs::file_type::not_found) return result;
    result.status = OwnFileStatus::Unreadable;
    result.error = bytes.error();
    return result;
  }
  auto value = read(std::span<const std::uint8_t>(*bytes));
  if (!value) {
    result.status = OwnFileStatus::Corrupt;
    result.error = reason(path, value.error());
    return result;
  }
  result.status = OwnFileStatus::Read;
  result.value = std::move(*value);
  return result;
}

Result<fs::path> keepCorruptCopy(const fs::path& path) {
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  const std::string base = path.filename().string();
  std::map<std::uint64_t, fs::path> copies;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (auto number = copyNumber(it->path().filename().string(), base)) copies.emplace(*number, it->path());
  }
  if (ec) return Error{reason(folder, "cannot list the folder: " + ec.message())};

  // One past the highest number, not the first gap: with .corrupt.3 and .corrupt.7 left, the next
  // is 8. A higher number thus means a later copy, and the map's first entry is the oldest.
  std::uint64_t next = copies.empty() ? 0 : copies.rbegin()->first + 1;
  fs::path copy;
  for (;; ++next) {
    copy = copyPath(path, next);
    // Never over a copy: another process may have kept one under this number meanwhile.
    if (moveWithoutReplacing(path, copy)) break;
    // EEXIST alone moves on to the next number; another error ends the loop, as a further number
    // would not cure it.
    if (errno != EEXIST) return Error{reason(path, std::string("cannot keep it aside: ") + std::strerror(errno))};
  }
  copies.emplace(next, copy);
  while (copies.size() > kCorruptCopiesKept) {
    std::error_code removeError;
    fs::remove(copies.begin()->second, removeError);
    copies.erase(copies.begin());
  }
  return copy;
}

std::vector<std::string> removeStrayTemporaryFiles(const fs::path& folder, const std::string& targetPrefix) {
  std::vector<std::string> removed;
  const std::string head = "." + targetPrefix;
  const std::time_t now = std::time(nullptr);
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The tail is a dot and six characters, seven in all; the name must be longer than head and
    // tail together.
    if (name.size() <= head.size() + 7 || name.compare(0, head.size(), head) != 0 || name[name.size() - 7] != '.') {
      continue;
    }
    bool stray = false;
    const std::size_t mark = name.rfind(".writer-");
    if (mark != std::string::npos) {
      // The text between the leading dot and the last mark: ".a.plist.writer-42.AbCdEf" gives
      // a.plist.
      const std::string target = name.substr(1, mark - 1);
      const auto writer = temporaryFileWriter(name, target);
      if (!writer) continue;
      struct stat st {};
      // When lstat() fails the age is unknown and the pid alone decides.
      const bool old = ::lstat(it->path().c_str(), &st) == 0 && now - st.st_mtime > kTemporaryFileLifetimeSeconds;
      stray = old || !writerRuns(*writer);
    } else {
      // An earlier build's temporary file: "." + "<name>.plist" + "." + six characters.
      const std::string_view target(name.data() + 1, name.size() - 8);
      stray = target.ends_with(".plist");
    }
    if (!stray) continue;
    std::error_code removeError;
    if (fs::remove(it->path(), removeError)) removed.push_back(name);
  }
  return removed;
}

Result<void> makePrivateFolder(const fs::path& folder) {
  if (auto made = makeFolders(folder); !made) return made;
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return Error{reason(folder, std::strerror(errno))};
  if (!S_ISDIR(st.st_mode)) return Error{reason(folder, "is not a folder")};
  if (st.st_uid != ::geteuid()) {
    return Error{reason(folder, "belongs to another user (uid " + std::to_string(st.st_uid) + "); refused")};
  }
  // Mode 0755 & 077 leaves 055, so it is narrowed; 0700 leaves 0 and needs no chmod().
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
    return Error{reason(folder, std::string("cannot narrow its mode to 0700: ") + std::strerror(errno))};
  }
  return {};
}

}  // namespace plist
