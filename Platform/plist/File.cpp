#include "Platform/plist/File.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace plist {

namespace {

namespace fs = std::filesystem;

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

// Creates each missing folder of `dir` with mode 0700; existing folders are left as they are.
Result<void> makeFolders(const fs::path& dir) {
  if (dir.empty()) return {};
  fs::path partial;
  for (const fs::path& part : dir) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      return systemError("cannot create folder", partial, errno);
    }
  }
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0) return systemError("cannot reach folder", dir, errno);
  if (!S_ISDIR(st.st_mode)) return Error{dir.string() + " is not a folder"};
  return {};
}

Result<void> writeAll(int fd, std::span<const std::uint8_t> bytes, const fs::path& path) {
  std::size_t done = 0;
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

Result<Data> readFile(const fs::path& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return systemError("cannot open", path, errno);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return systemError("cannot stat", path, errno);
  if (!S_ISREG(st.st_mode)) return Error{path.string() + " is not a regular file"};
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
    out.insert(out.end(), buf, buf + n);
  }
  return out;
}

Result<void> writeFileAtomically(const fs::path& path, std::span<const std::uint8_t> bytes) {
  if (path.filename().empty()) return Error{"no file name in " + path.string()};
  const fs::path dir = path.parent_path();
  if (auto r = makeFolders(dir); !r) return r;

  std::string temp = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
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
    return r;
  }
  if (::fsync(fd.get()) != 0) {
    int err = errno;
    removeTemp();
    return systemError("cannot sync", temp, err);
  }
  if (::close(fd.release()) != 0) {
    int err = errno;
    removeTemp();
    return systemError("cannot close", temp, err);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int err = errno;
    removeTemp();
    return systemError("cannot replace", path, err);
  }
  // Make the rename itself durable.
  FileDescriptor dirFd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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
  auto bytes = write(value, format);
  if (!bytes) return Error{bytes.error()};
  return writeFileAtomically(path, *bytes);
}

}  // namespace plist
