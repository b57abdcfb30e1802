/*
 * Reads and writes one boolean, the opt-in, held in two property lists. Both readers end in
 * analyticsValue and answer none for whatever they can't use, so a caller can't tell a missing
 * file from a refused one. The master reader checks and reads the descriptor itself; the suite
 * file is left to the plist helpers.
 */
#include "CORVAnalytics/OptInFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "Platform/plist/File.h"
#include "Platform/plist/OwnFile.h"
#include "Platform/plist/PropertyList.h"

namespace corv {
namespace {

constexpr const char* kAnalyticsKey = "analytics";
// Larger master files are not the setup tools' and are not read.
constexpr off_t kMaxMasterFileSize = 64 * 1024;

std::optional<bool> analyticsValue(const plist::Value& top) {
  const plist::Value* value = top.get(kAnalyticsKey);
  if (!value) return std::nullopt;
  return value->readBool();
}

}  // namespace

std::optional<bool> readSuiteDefaultsOptIn(const std::filesystem::path& path) {
  plist::OwnFileRead read = plist::readOwnPropertyListFile(path, kMaxMasterFileSize);
  if (read.status != plist::OwnFileStatus::Read) return std::nullopt;
  return analyticsValue(read.value);
}

std::optional<bool> readMasterOptIn(const std::filesystem::path& path) {
  // O_NONBLOCK keeps the open from hanging on a FIFO at this path; O_NOFOLLOW makes a symbolic
  // link there fail.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st{};
  // Judged on the descriptor, not the path, so the file checked is the one read. Mode 0644 passes;
  // 0664 has a bit of 022 set and does not.
  bool trusted = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == 0 && (st.st_mode & 022) == 0 &&
                 st.st_size <= kMaxMasterFileSize;
  std::vector<std::uint8_t> bytes;
  if (trusted) {
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      // The file can have shrunk since fstat; only the bytes that came are parsed.
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
  }
  ::close(fd);
  if (!trusted) return std::nullopt;
  auto value = plist::read(std::span<const std::uint8_t>(bytes));
  if (!value.ok()) return std::nullopt;
  return analyticsValue(*value);
}

bool writeSuiteDefaultsOptIn(const std::filesystem::path& path, bool optIn) {
  plist::Dictionary content;
  content.set(kAnalyticsKey, plist::Value(optIn));
  return plist::writePropertyListFile(path, plist::Value(std::move(content)), plist::Format::Xml).ok();
}

}  // namespace corv
