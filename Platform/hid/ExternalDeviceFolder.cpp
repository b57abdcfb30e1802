#include "Platform/hid/ExternalDeviceFolder.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "Platform/hid/ExternalDescriptor.h"
#include "Platform/hid/Log.h"

namespace hid {
namespace {

constexpr std::string_view kSocketSuffix = ".sock";
constexpr std::string_view kDescriptorSuffix = ".json";
// epoll data of the inotify descriptor and of the retry timer; device watches carry
// their descriptor.
constexpr uint64_t kInotifyTag = ~uint64_t{0};
constexpr uint64_t kRetryTag = ~uint64_t{0} - 1;
constexpr std::chrono::milliseconds kFirstRetryDelay{10};
constexpr std::chrono::milliseconds kLongestRetryDelay{1000};

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() > suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Reads a descriptor without ever waiting: opened non-blocking, and refused unless the
// opened file is a regular file (a FIFO would wait for a writer, a device node for data).
std::optional<std::string> readDescriptorFile(const std::string& path, std::string* error) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd) {
    *error = std::string("cannot open its descriptor: ") + std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = "its descriptor is not a regular file";
    return std::nullopt;
  }
  std::string data(kMaxExternalDescriptorBytes + 1, '\0');
  size_t filled = 0;
  while (filled < data.size()) {
    ssize_t n = ::read(fd.get(), data.data() + filled, data.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = std::string("cannot read its descriptor: ") + std::strerror(errno);
      return std::nullopt;
    }
    if (n == 0) break;
    filled += static_cast<size_t>(n);
  }
  data.resize(filled);
  return data;
}

}  // namespace

ExternalDeviceFolder::ExternalDeviceFolder(SimulatedBackend& backend, std::string folder)
    : backend_(backend), folder_(std::move(folder)), retryDelay_(kFirstRetryDelay) {}

ExternalDeviceFolder::~ExternalDeviceFolder() {
  for (auto& [name, device] : devices_) backend_.detach(device.path);
}

std::optional<std::string> ExternalDeviceFolder::folderFromEnvironment() {
  const char* value = std::getenv(kSimHidDirVariable);
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

bool ExternalDeviceFolder::start() {
  inotify_.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  epoll_.reset(::epoll_create1(EPOLL_CLOEXEC));
  retryTimer_.reset(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC));
  if (!inotify_ || !epoll_ || !retryTimer_) {
    log(LogLevel::Error, "cannot create inotify, epoll or timer descriptor for simulated devices");
    return false;
  }
  constexpr uint32_t kMask = IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM | IN_ATTRIB;
  if (::inotify_add_watch(inotify_.get(), folder_.c_str(), kMask) < 0) {
    log(LogLevel::Error, "cannot watch simulated device folder " + folder_ + ": " + std::strerror(errno));
    return false;
  }
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = kInotifyTag;
  if (::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, inotify_.get(), &ev) != 0) return false;
  ev.data.u64 = kRetryTag;
  if (::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, retryTimer_.get(), &ev) != 0) return false;
  rescan();
  return true;
}

void ExternalDeviceFolder::dispatch() {
  epoll_event events[16];
  int n = ::epoll_wait(epoll_.get(), events, 16, 0);
  bool changed = false;
  bool retry = false;
  std::vector<std::string> hungUp;
  for (int i = 0; i < n; ++i) {
    if (events[i].data.u64 == kRetryTag) {
      uint64_t expirations = 0;
      while (::read(retryTimer_.get(), &expirations, sizeof expirations) > 0) {
      }
      retry = true;
      continue;
    }
    if (events[i].data.u64 == kInotifyTag) {
      alignas(inotify_event) char buffer[4096];
      while (::read(inotify_.get(), buffer, sizeof buffer) > 0) {
      }
      changed = true;
      continue;
    }
    int fd = static_cast<int>(events[i].data.u64);
    for (auto& [name, device] : devices_)
      if (device.watch.get() == fd) hungUp.push_back(name);
  }
  for (const auto& name : hungUp) {
    log(LogLevel::Info, "simulated device " + name + " closed its connection");
    remove(name);
  }
  if (changed) {
    rescan();
  } else if (retry) {
    retryRefused();
  }
}

void ExternalDeviceFolder::rescan() {
  std::set<std::string> sockets, descriptors;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    std::string file = entry.path().filename().string();
    if (endsWith(file, kSocketSuffix)) sockets.insert(file.substr(0, file.size() - kSocketSuffix.size()));
    if (endsWith(file, kDescriptorSuffix)) descriptors.insert(file.substr(0, file.size() - kDescriptorSuffix.size()));
  }
  std::vector<std::string> gone;
  for (const auto& [name, device] : devices_)
    if (!sockets.count(name) || !descriptors.count(name)) gone.push_back(name);
  for (const auto& name : gone) remove(name);
  // A change of the folder starts the retries afresh.
  refused_.clear();
  retryDelay_ = kFirstRetryDelay;
  for (const auto& name : sockets)
    if (descriptors.count(name) && !devices_.count(name) && connect(name) == Connection::Refused) refused_.insert(name);
  armRetry();
}

void ExternalDeviceFolder::retryRefused() {
  const auto names = refused_;
  for (const auto& name : names)
    if (devices_.count(name) || connect(name) != Connection::Refused) refused_.erase(name);
  retryDelay_ = std::min(retryDelay_ * 2, kLongestRetryDelay);
  armRetry();
}

void ExternalDeviceFolder::armRetry() {
  itimerspec when{};  // all zero: disarmed
  if (!refused_.empty()) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(retryDelay_).count();
    when.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
    when.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
  }
  ::timerfd_settime(retryTimer_.get(), 0, &when, nullptr);
}

ExternalDeviceFolder::Connection ExternalDeviceFolder::connect(const std::string& name) {
  const std::string base = folder_ + "/" + name;
  std::string error;
  auto json = readDescriptorFile(base + std::string(kDescriptorSuffix), &error);
  if (!json) {
    log(LogLevel::Warning, "ignoring simulated device " + name + ": " + error);
    return Connection::Failed;
  }
  auto info = parseExternalDescriptor(*json, name, &error);
  if (!info) {
    log(LogLevel::Warning, "ignoring simulated device " + name + ": " + error);
    return Connection::Failed;
  }
  if (wanted_ && !wanted_(*info)) return Connection::Failed;  // another process's
  const std::string socketPath = base + std::string(kSocketSuffix);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (socketPath.size() >= sizeof addr.sun_path) {
    log(LogLevel::Warning, "ignoring simulated device " + name + ": socket path too long");
    return Connection::Failed;
  }
  std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
  UniqueFd sock(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!sock) return Connection::Failed;
  if (::connect(sock.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    const int error_number = errno;
    // Bound but not listening yet (or its backlog is full): the server is on its way.
    const bool refused = error_number == ECONNREFUSED || error_number == EAGAIN;
    if (!refused || !refused_.count(name))
      log(LogLevel::Info, "simulated device " + name + " does not accept connections: " + std::strerror(error_number));
    return refused ? Connection::Refused : Connection::Failed;
  }
  // Only a server of our own user may act as a device.
  ucred peer{};
  socklen_t len = sizeof peer;
  if (::getsockopt(sock.get(), SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != ::getuid()) {
    log(LogLevel::Warning, "ignoring simulated device " + name + ": its server runs as another user");
    return Connection::Failed;
  }
  UniqueFd watch(::fcntl(sock.get(), F_DUPFD_CLOEXEC, 0));
  if (!watch) return Connection::Failed;
  epoll_event ev{};
  ev.events = EPOLLRDHUP;  // hang-up only (EPOLLHUP and EPOLLERR always count): reports stay unread
  ev.data.u64 = static_cast<uint64_t>(watch.get());
  if (::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, watch.get(), &ev) != 0) return Connection::Failed;
  std::string path = info->path;
  if (!backend_.attachConnected(std::move(*info), std::move(sock))) {
    log(LogLevel::Warning, "ignoring simulated device " + name + ": path " + path + " is taken");
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, watch.get(), nullptr);
    return Connection::Failed;
  }
  devices_.emplace(name, Device{path, std::move(watch)});
  return Connection::Made;
}

void ExternalDeviceFolder::remove(const std::string& name) {
  auto it = devices_.find(name);
  if (it == devices_.end()) return;
  ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, it->second.watch.get(), nullptr);
  backend_.detach(it->second.path);
  devices_.erase(it);
}

}  // namespace hid
