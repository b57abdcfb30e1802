#include "ulsclient/Registry.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>

#include "ulsclient/ClientState.h"
#include "ulsclient/Debug.h"
#include "ulsclient/EventQueue.h"
#include "ulsclient/EventRecords.h"
#include "ulsclient/Seams.h"
#include "ulsclient/Tunables.h"

namespace uls {
namespace {

constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;

// The open, locked registry file; unlocks, closes and clears the busy flag when it goes.
class LockedRegistry {
 public:
  LockedRegistry(int fd, std::atomic<bool>& busy) : fd_(fd), busy_(busy) {}
  ~LockedRegistry() {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    busy_ = false;
  }
  LockedRegistry(const LockedRegistry&) = delete;
  LockedRegistry& operator=(const LockedRegistry&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
  std::atomic<bool>& busy_;
};

int openRegistry(const std::string& path, const Seams& seams) {
  for (int attempt = 1;; ++attempt) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kFileMode);
    if (fd >= 0) return fd;
    if (attempt == 3) return -1;
    seams.pause(std::chrono::seconds(1));
  }
}

bool writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A leading decimal number, as the pause count is read (empty: 0).
long long leadingNumber(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

std::string folderPath(const char* base, const char* sub) { return std::string(base) + sub; }

void makeFolder(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) == 0) return;
  if (::mkdir(path.c_str(), kFolderMode) == 0) ::chmod(path.c_str(), kFolderMode);
}

// One of the client's own folders: made 0700 when missing. One that exists must be a
// folder (not a link) of this user, and is brought back to 0700 whatever mode it was given.
void makePrivateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), kFolderMode) != 0 && errno != EEXIST) throw DataFolderRefused(path, std::strerror(errno));
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    throw DataFolderRefused(path, error == ELOOP || error == ENOTDIR ? "not a folder" : std::strerror(error));
  }
  struct stat st{};
  std::string refusal;
  if (::fstat(fd, &st) != 0) refusal = std::strerror(errno);
  else if (st.st_uid != ::geteuid()) refusal = "owned by another user";
  else if ((st.st_mode & 07777) != kFolderMode && ::fchmod(fd, kFolderMode) != 0) refusal = std::strerror(errno);
  ::close(fd);
  if (!refusal.empty()) throw DataFolderRefused(path, refusal);
}

}  // namespace

RegistryParse parseRegistryText(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  RegistryParse result;
  try {
    result.value = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    result.value = nullptr;
    result.error = e.what();
  }
  return result;
}

std::string registryValueText(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
  if (value.is_number_integer()) return std::to_string(static_cast<std::uint64_t>(value.get<std::int64_t>()));
  if (value.is_number_float()) {
    double d = value.get<double>();
    if (!(d >= 0) || d >= 18446744073709551616.0) return "0";
    return std::to_string(static_cast<std::uint64_t>(d));
  }
  return {};
}

std::string GetHomeDir() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
      const passwd* pw = ::getpwuid(::getuid());
      home = pw ? pw->pw_dir : nullptr;
    }
    if (home && home[0] == '/') {
      base = std::string(home) + "/.local/share";
    }
  }
  if (!base.empty()) {
    // The data folder itself may not exist yet: make each missing folder on the way.
    for (std::size_t slash = base.find('/', 1); slash != std::string::npos; slash = base.find('/', slash + 1))
      makeFolder(base.substr(0, slash));
    makeFolder(base);
  }
  std::string corvane = base.empty() ? "corvane" : folderPath(base.c_str(), "/corvane");
  makePrivateFolder(corvane);
  std::string folder = corvane + "/ulsclient";
  makePrivateFolder(folder);
  return folder + "/";
}

Registry::Registry(const Seams& seams, Tunables& tunables, ClientState& state, EventQueue& queue,
                   DebugStream& debug)
    : seams_(seams), tunables_(tunables), state_(state), queue_(queue), debug_(debug) {}

// Queues a client event built with the busy flag set.
void Registry::queueRegistryEvent(const char* category, const char* name, const nlohmann::json& extra) {
  inregistry_ = true;
  nlohmann::json event = makeClientEvent(*this, state_, category, name);
  inregistry_ = false;
  for (auto& [k, v] : extra.items()) event[k] = v;
  queue_.addDocToQueue(event);
}

std::string Registry::RegistryValue(const std::string& key, bool force, const ValueMaker& maker) {
  if (inregistry_) return {};
  if (auto fg = state_.foregroundThread(); fg && *fg == std::this_thread::get_id()) {
    debug_.format("FOREGROUND THREAD calling RegistryValue after startup for %s", key.c_str());
    queueRegistryEvent("error", "fgcallsregvalue");
  }
  int fd = openRegistry(GetHomeDir() + "registry.json", seams_);
  if (fd < 0) {
    inregistry_ = false;
    throw RegistryFileAccess();
  }
  ::fchmod(fd, kFileMode);
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  LockedRegistry locked(fd, inregistry_);

  std::string text(kRegistryReadLimit, '\0');
  std::size_t read = 0;
  while (read < kRegistryReadLimit) {
    ssize_t n = ::pread(fd, text.data() + read, kRegistryReadLimit - read, static_cast<off_t>(read));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      debug_.line("error reading registry file");
      throw RegistryFileRead();
    }
    if (n == 0) break;
    read += static_cast<std::size_t>(n);
  }
  text.resize(read);

  RegistryParse parsed = parseRegistryText(text);
  nlohmann::json registry = std::move(parsed.value);
  if (!parsed.error.empty()) {
    queueRegistryEvent("registry", read == 0 ? "create" : "parsefail", {{"status", parsed.error}, {"data", text}});
  }

  bool missing = true;
  std::string value;
  if (registry.is_object()) {
    if (auto it = registry.find(key); it != registry.end()) {
      missing = false;
      value = registryValueText(*it);
    }
  }
  if (missing && key == "ClientId") {
    queueRegistryEvent("app", "newclientid");
    debug_.line("PANIC! A NEW CLIENTID IS CREATED!!!!");
  }
  if ((missing || force) && maker) {
    value = maker(value);
    if (!registry.is_object()) registry = nlohmann::json::object();
    registry[key] = value;
    if (::ftruncate(fd, 0) == 0) writeAll(fd, compactJson(registry) + "\n");
  }
  return value;
}

std::int64_t Registry::RegistryValueNum(const std::string& key, bool force, const ValueMaker& maker) {
  auto read = [](const std::string& text) -> std::int64_t {
    std::size_t i = text.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string::npos) return -1;
    if (text[i] == '+') ++i;
    std::uint64_t n = 0;
    auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), n);
    if (ec != std::errc() || end == text.data() + i || n > static_cast<std::uint64_t>(INT64_MAX)) return -1;
    return static_cast<std::int64_t>(n);
  };
  std::int64_t n = read(RegistryValue(key, force, maker));
  if (n < 0 && maker && !force) n = read(RegistryValue(key, true, maker));
  return n;
}

void Registry::LoadRegistryParameters() {
  for (const TunableRow& row : kTunableRows) {
    std::string fallback = row.fallback;
    std::int64_t n = RegistryValueNum(row.key, false, [&](const std::string&) { return fallback; });
    tunables_.*row.member = n < 0 ? std::strtoull(row.fallback, nullptr, 10) : static_cast<std::uint64_t>(n);
  }
  tunables_.clamp();
}

void Registry::ResetRegistry(const nlohmann::json& reply, const std::string& key,
                             std::atomic<std::uint64_t> Tunables::*member) {
  if (!reply.is_object()) return;
  auto it = reply.find(key);
  if (it == reply.end()) return;
  std::string text = it->get<std::string>();  // a member that is not a string throws
  std::int64_t n = RegistryValueNum(key, true, [&](const std::string&) { return text; });
  if (n > 0) {
    tunables_.*member = static_cast<std::uint64_t>(n);
    tunables_.clamp();
  }
}

std::string Registry::EnsureKey(const std::string& key, bool force) {
  return RegistryValue(key, force, [](const std::string&) { return guidval(); });
}

std::string Registry::clientid() {
  {
    std::lock_guard lock(cacheMutex_);
    if (!savedclientid_.empty()) return savedclientid_;
  }
  std::string id = EnsureKey("ClientId", false);
  std::lock_guard lock(cacheMutex_);
  if (!id.empty()) savedclientid_ = id;
  return id;
}

std::string Registry::uploadid() {
  {
    std::lock_guard lock(cacheMutex_);
    if (!saveduploadid_.empty()) return saveduploadid_;
  }
  std::string id = EnsureKey("UploadId", false);
  std::lock_guard lock(cacheMutex_);
  if (!id.empty()) saveduploadid_ = id;
  return id;
}

std::string Registry::newUploadid() {
  std::string id = EnsureKey("UploadId", true);
  std::lock_guard lock(cacheMutex_);
  saveduploadid_ = id;
  return id;
}

std::string Registry::getTags() {
  {
    std::lock_guard lock(cacheMutex_);
    if (tagsRead_) return savedTags_;
  }
  std::string tags = RegistryValue("Tags", false, nullptr);
  std::lock_guard lock(cacheMutex_);
  savedTags_ = tags;
  tagsRead_ = true;
  return tags;
}

std::string Registry::getLastUpload() {
  {
    std::lock_guard lock(cacheMutex_);
    if (lastUploadValid_) return savedLastUpload_;
  }
  debug_.line("last upload not valid");
  std::string last = RegistryValue("LastUpload", false, nullptr);
  std::lock_guard lock(cacheMutex_);
  savedLastUpload_ = last;
  lastUploadValid_ = true;
  return last;
}

std::string Registry::checkSetLastUpload(const ValueMaker& maker) {
  debug_.line("checkset lastupload");
  std::string written = RegistryValue("LastUpload", true, maker);
  std::string last = RegistryValue("LastUpload", false, nullptr);
  std::lock_guard lock(cacheMutex_);
  savedLastUpload_ = last;
  lastUploadValid_ = true;
  return written;
}

void Registry::refresh() {
  {
    std::lock_guard lock(cacheMutex_);
    tagsRead_ = false;
    lastUploadValid_ = false;
  }
  getLastUpload();
  uploadid();
  clientid();
  getTags();
}

void Registry::Pause() {
  RegistryValue("LastPause", true, [this](const std::string&) { return utctime(); });
  {
    std::lock_guard lock(cacheMutex_);
    if (instancePaused_) return;
    instancePaused_ = true;
  }
  RegistryValue("PauseCount", true, [](const std::string& current) { return std::to_string(leadingNumber(current) + 1); });
}

bool Registry::Unpause() {
  {
    std::lock_guard lock(cacheMutex_);
    if (!instancePaused_) return true;
    instancePaused_ = false;
  }
  std::string count = RegistryValue("PauseCount", true, [](const std::string& current) {
    return std::to_string(std::max(0LL, leadingNumber(current) - 1));
  });
  return leadingNumber(count) == 0;
}

std::string Registry::utctime() const {
  auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(seams_.now().time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(micros / 1000000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  std::snprintf(text + n, sizeof text - n, ".%06lu", static_cast<unsigned long>(micros % 1000000));
  return text;
}

double epochTime(const std::string& stamp) {
  std::size_t dot = stamp.find('.');
  double fraction = 0;
  if (dot != std::string::npos) fraction = std::strtod(("0" + stamp.substr(dot)).c_str(), nullptr);
  std::tm tm{};
  const char* end = ::strptime(stamp.substr(0, dot).c_str(), "%Y-%m-%d %H:%M:%S", &tm);
  if (!end) return 0;
  // The stamps are UTC, and differences are what callers use.
  return static_cast<double>(::timegm(&tm)) + fraction;
}

std::string UUIDToString(const std::array<std::uint8_t, 16>& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kHex[bytes[i] >> 4]);
    out.push_back(kHex[bytes[i] & 15]);
  }
  return out;
}

std::string guidval() {
  std::array<std::uint8_t, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    std::random_device device;
    for (auto& b : bytes) b = static_cast<std::uint8_t>(device());
  }
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return UUIDToString(bytes);
}

}  // namespace uls
