/*
 * Reads and writes whole files, and property lists on top of them. A write goes to a temporary
 * file beside the target, which is synced and renamed over it, so a reader opening the path finds
 * either the old content or the new. The temporary name carries the writer's process id, which
 * temporaryFileWriter can recover from it. Failures come back as Error values with the path in the
 * text.
 */
#include "Platform/plist/File.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace plist {

namespace {

namespace fs = std::filesystem;

constexpr char kWriterMark[] = ".writer-";
// Must equal the number of X characters in the mkostemp template below, since temporaryFileWriter
// cuts this many off the end.
constexpr std::size_t kRandomPartSize = 6;

// Takes the error number as an argument so that callers can save errno before clean-up calls
// overwrite it.
Error systemError(const std::string& what, const fs::path& path, int err) {
  return Error{what + " " + path.string() + ": " + std::strerror(err)};
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

Result<void> writeAll(int fd, std::span<const std::uint8_t> bytes, const fs::path& path) {
  std::size_t done = 0;
  // write may accept only part of the bytes, so the loop goes on from done; a call interrupted by
  // a signal is repeated.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return systemError("cannot write", path, errno);
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace

Result<void> makeFolders(const fs::path& dir) {
  if (dir.empty()) return {};
  fs::path partial;
  for (const fs::path& part : dir) {
    partial /= part;
    // For a/b/c this tries a, a/b and a/b/c. Mode 0700 applies only to folders created here;
    // existing ones keep theirs.
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      return systemError("cannot create folder", partial, errno);
    }
  }
  struct stat st;
  // EEXIST is also reported for a plain file of that name, so the final path is checked to be a
  // folder.
  if (::stat(dir.c_str(), &st) != 0) return systemError("cannot reach folder", dir, errno);
  if (!S_ISDIR(st.st_mode)) return Error{dir.string() + " is not a folder"};
  return {};
}

Result<Data> readFile(const fs::path& path, std::size_t maxSize) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, which the
  // regular-file check then rejects.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return systemError("cannot open", path, errno);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return systemError("cannot stat", path, errno);
  if (!S_ISREG(st.st_mode)) return Error{path.string() + " is not a regular file"};
  const auto tooLarge = [&] {
    return Error{path.string() + " is larger than " + std::to_string(maxSize) + " bytes"};
  };
  if (static_cast<std::uint64_t>(st.st_size) > maxSize) return tooLarge();
  Data out;
  out.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return systemError("cannot read", path, errno);
    }
    if (n == 0) break;
    if (out.size() + static_cast<std::size_t>(n) > maxSize) return tooLarge();  // it grew
    out.insert(out.end(), buf, buf + n);
  }
  return out;
}

std::string temporaryFilePrefix(const std::string& target, long pid) {
  return "." + target + kWriterMark + std::to_string(pid) + ".";
}

std::optional<long> temporaryFileWriter(const std::string& name, const std::string& target) {
  const std::string head = "." + target + kWriterMark;
  if (name.size() <= head.size() + kRandomPartSize || name.compare(0, head.size(), head) != 0) return std::nullopt;
  // For target "a.plist", the name ".a.plist.writer-42.Ab12Cd" leaves "42." here: at least one
  // digit and the closing dot.
  const std::string_view pid(name.data() + head.size(), name.size() - head.size() - kRandomPartSize);
  if (pid.size() < 2 || pid.back() != '.') return std::nullopt;
  long value = 0;
  for (char c : pid.substr(0, pid.size() - 1)) {
    // Testing before the multiplication bounds the result at 1000000009, which fits even a 32-bit
    // long.
    if (c < '0' || c > '9' || value > 100000000) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

namespace {

enum class Attempt { Done, TemporaryGone };

// One write through a temporary file; TemporaryGone when the rename found it removed.
Result<Attempt> writeThroughTemporary(const fs::path& path, const fs::path& dir, std::span<const std::uint8_t> bytes) {
  // The temporary file lies in the target's own folder because rename cannot cross file systems.
  // mkostemp replaces the X characters in temp itself, so later uses see the real name.
  std::string temp = (dir / (temporaryFilePrefix(path.filename().string(), ::getpid()) + "XXXXXX")).string();
  FileDescriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) return systemError("cannot create a temporary file beside", path, errno);
  auto removeTemp = [&] { ::unlink(temp.c_str()); };

  if (::fchmod(fd.get(), 0600) != 0) {
    int err = errno;
    removeTemp();
    return systemError("cannot set the mode of", temp, err);
  }
  if (auto r = writeAll(fd.get(), bytes, temp); !r) {
    removeTemp();
    return Error{r.error()};
  }
  // The content must reach the disk before the rename, or a crash could leave the target's name on
  // an incomplete file.
  if (::fsync(fd.get()) != 0) {
    int err = errno;
    removeTemp();
    return systemError("cannot sync", temp, err);
  }
  // Closed by hand because close can report a write error; release keeps the destructor from
  // closing the same number again.
  if (::close(fd.release()) != 0) {
    int err = errno;
    removeTemp();
    return systemError("cannot close", temp, err);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int err = errno;
    // ENOENT can mean that the temporary file or the folder is gone; only when the folder still
    // exists is another attempt worthwhile.
    if (err == ENOENT && ::access(dir.empty() ? "." : dir.c_str(), F_OK) == 0) return Attempt::TemporaryGone;
    removeTemp();
    return systemError("cannot replace", path, err);
  }
  return Attempt::Done;
}

}  // namespace

Result<void> writeFileAtomically(const fs::path& path, std::span<const std::uint8_t> bytes) {
  // A path that ends in a slash, such as "a/b/", has an empty file name.
  if (path.filename().empty()) return Error{"no file name in " + path.string()};
  const fs::path dir = path.parent_path();
  if (auto r = makeFolders(dir); !r) return r;

  // Another process's cleaner may take the temporary file between writing and renaming it
  // (a writer of an older build did not mark its files); the write is then made again.
  constexpr int kAttempts = 5;
  for (int attempt = 1;; ++attempt) {
    auto written = writeThroughTemporary(path, dir, bytes);
    // Only a vanished temporary file leads to another attempt; any other failure ends the write at
    // once.
    if (!written) return Error{written.error()};
    if (*written == Attempt::Done) break;
    if (attempt == kAttempts) return Error{"cannot replace " + path.string() + ": its temporary file kept vanishing"};
  }
  // Make the rename itself durable.
  FileDescriptor dirFd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The new file is already in place here, so a failure to open or sync the folder is not
  // reported.
  if (dirFd.get() >= 0) ::fsync(dirFd.get());
  return {};
}

Result<Value> readPropertyListFile(const fs::path& path) {
  auto bytes = readFile(path);
  if (!bytes) return Error{bytes.error()};
  auto value = read(std::span<const std::uint8_t>(*bytes));
  if (!value) return Error{path.string() + ": " + value.error()};
  return value;
}

Result<void> writePropertyListFile(const fs::path& path, const Value& value, Format format) {
  // The value is encoded before the disk is touched, so one that cannot be written leaves the
  // existing file as it was.
  auto bytes = write(value, format);
  if (!bytes) return Error{bytes.error()};
  return writeFileAtomically(path, *bytes);
}

}  // namespace plist
