#include "CrossPlatform/vurov/Source/PrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace vurov {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now; false when close reported an error.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool write_all(int fd, const std::string& contents) {
  size_t written = 0;
  while (written < contents.size()) {
    const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<size_t>(n);
  }
  return true;
}

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

PrivateFileRead read_private_file(const std::string& path, std::string& contents, size_t max_size) {
  // O_NONBLOCK: a FIFO planted under the name must not hang the reader.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (file.get() < 0) return errno == ELOOP ? PrivateFileRead::Refused : PrivateFileRead::Absent;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return PrivateFileRead::Absent;
  if (S_ISDIR(info.st_mode)) return PrivateFileRead::Absent;
  if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) return PrivateFileRead::Refused;
  if (static_cast<uint64_t>(info.st_size) > max_size) return PrivateFileRead::TooLarge;

  contents.clear();
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return PrivateFileRead::Absent;
    }
    if (n == 0) break;
    // The file may grow while it is read.
    if (contents.size() + static_cast<size_t>(n) > max_size) {
      contents.clear();
      return PrivateFileRead::TooLarge;
    }
    contents.append(buffer.data(), static_cast<size_t>(n));
  }
  return PrivateFileRead::Read;
}

bool write_private_file(const std::string& path, const std::string& contents) {
  std::string temporary = folder_of(path) + "/.tmp-XXXXXX";
  Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (file.get() < 0) return false;
  const bool written = ::fchmod(file.get(), 0600) == 0 && write_all(file.get(), contents) &&
                       ::fsync(file.get()) == 0 && file.close() && ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!written) {
    ::unlink(temporary.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  Descriptor folder(::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());
  return true;
}

}  // namespace vurov
