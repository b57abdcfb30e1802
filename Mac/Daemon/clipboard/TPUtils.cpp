#include "Mac/Daemon/clipboard/TPUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "CORVAnalytics/UuidText.h"
#include "Mac/Common/OtherAdditions/Trace.h"

namespace tp {
namespace {

constexpr const char* kTag = "Pasteboard/Utils";

// Closes its descriptor at the end of the scope.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
  if (at + count > text.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

void TPUtils::ensureFolderExists(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).lexically_normal(), error);
}

void TPUtils::ensureFolderExistsForFile(const std::string& filePath) {
  ensureFolderExists(std::filesystem::path(filePath).lexically_normal().parent_path().string());
}

void TPUtils::ensureFileExists(const std::string& path) {
  const std::string file = std::filesystem::path(path).lexically_normal().string();
  ensureFolderExistsForFile(file);
  Fd out{open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644)};
}

bool TPUtils::createLinkAt(const std::string& linkPath, const std::string& destination) {
  return symlink(destination.c_str(), linkPath.c_str()) == 0;
}

std::string TPUtils::ISO8601FromDate(std::chrono::system_clock::time_point date) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(date);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  std::string out = text;
  const long offset = local.tm_gmtoff;
  if (offset == 0) return out + "Z";
  const long minutes = (offset < 0 ? -offset : offset) / 60;
  // Room for any two longs: a zone is never cut, whatever offset the system gives.
  char zone[48];
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return out + zone;
}

std::optional<std::chrono::system_clock::time_point> TPUtils::dateFromISO8601(std::optional<std::string_view> given) {
  if (!given) return std::chrono::system_clock::now();
  const std::string_view text = *given;
  int year, month, day, hour, minute, second;
  if (text.size() < 20 || !digits(text, 0, 4, year) || text[4] != '-' || !digits(text, 5, 2, month) || text[7] != '-' ||
      !digits(text, 8, 2, day) || text[10] != 'T' || !digits(text, 11, 2, hour) || text[13] != ':' ||
      !digits(text, 14, 2, minute) || text[16] != ':' || !digits(text, 17, 2, second))
    return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  long offset = 0;
  const std::string_view zone = text.substr(19);
  if (zone == "Z") {
    offset = 0;
  } else {
    int zoneHours, zoneMinutes;
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || !digits(zone, 1, 2, zoneHours) || zone[3] != ':' ||
        !digits(zone, 4, 2, zoneMinutes) || zoneHours > 23 || zoneMinutes > 59)
      return std::nullopt;
    offset = (zoneHours * 60L + zoneMinutes) * 60L * (zone[0] == '-' ? -1 : 1);
  }
  std::tm utc{};
  utc.tm_year = year - 1900;
  utc.tm_mon = month - 1;
  utc.tm_mday = day;
  utc.tm_hour = hour;
  utc.tm_min = minute;
  utc.tm_sec = second;
  const std::time_t seconds = timegm(&utc) - offset;
  // A date the clock cannot hold (the years before 1678 or after 2261 in nanoseconds) is no
  // date: converted, it would overflow.
  using std::chrono::duration_cast;
  using Seconds = std::chrono::seconds;
  const auto first = duration_cast<Seconds>(std::chrono::system_clock::time_point::min().time_since_epoch()).count();
  const auto last = duration_cast<Seconds>(std::chrono::system_clock::time_point::max().time_since_epoch()).count();
  if (seconds <= first || seconds >= last) return std::nullopt;
  return std::chrono::system_clock::from_time_t(seconds);
}

std::uint64_t TPUtils::copyFileContentsFrom(const std::string& source, const std::string& destination) {
  ensureFolderExistsForFile(destination);
  struct stat st{};
  if (lstat(destination.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode))) {
    corv::trace(kTag, 0, "Tried to copy a file from >%s< to >%s<, but the destination is a %s!", source.c_str(),
                destination.c_str(), S_ISDIR(st.st_mode) ? "directory" : "link");
    return 0;
  }
  Fd out{open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644)};
  if (out.fd < 0) {
    corv::trace(kTag, 0, "Could not open >%s< for writing (errno %d)", destination.c_str(), errno);
    return 0;
  }
  Fd in{open(source.c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) return 0;
  std::vector<char> buffer(kCopyChunk);
  std::uint64_t total = 0;
  for (;;) {
    const ssize_t n = read(in.fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (!writeAll(out.fd, buffer.data(), static_cast<std::size_t>(n))) break;
    total += static_cast<std::uint64_t>(n);
  }
  return total;
}

std::string TPUtils::jsonFromDictionary(const Json& dictionary) {
  return dictionary.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<Json> TPUtils::dictionaryFromJson(std::string_view text) {
  Json parsed = Json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  return parsed;
}

bool TPUtils::isPasteboardId(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
      return false;
    }
  }
  return true;
}

std::string TPUtils::newPasteboardId() { return corv::newUuidText(); }

std::shared_ptr<TPMessage> TPUtils::messageForProblem(const std::string& text, const TPMessage* from) {
  auto problem = TPMessage::messageWithJson(Json{{"message_type", "problem"}});
  if (from)
    for (const char* key : {"pasteboard_id", "source_host_id", "source_host_name", "target_host_id", "transfer_id"})
      if (from->has(key)) problem->addJsonKey(key, from->json().at(key));
  problem->addJsonKey("message", text);
  return problem;
}

}  // namespace tp
