#include "Platform/hid/ExternalDeviceFolder.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "Platform/hid/ExternalDescriptor.h"
#include "Platform/hid/Log.h"

namespace hid {
namespace {

constexpr std::string_view kSocketSuffix = ".sock";
constexpr std::string_view kDescriptorSuffix = ".json";
// epoll data of the inotify descriptor; device watches carry their descriptor.
constexpr uint64_t kInotifyTag = ~uint64_t{0};

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() > suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::optional<std::string> readSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string data(kMaxExternalDescriptorBytes + 1, '\0');
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  data.resize(static_cast<size_t>(in.gcount()));
  return data;
}

}  // namespace

ExternalDeviceFolder::ExternalDeviceFolder(SimulatedBackend& backend, std::string folder)
    : backend_(backend), folder_(std::move(folder)) {}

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
  if (!inotify_ || !epoll_) {
    log(LogLevel::Error, "cannot create inotify or epoll descriptor for simulated devices");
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
  rescan();
  return true;
}

void ExternalDeviceFolder::dispatch() {
  epoll_event events[16];
  int n = ::epoll_wait(epoll_.get(), events, 16, 0);
  bool changed = false;
  std::vector<std::string> hungUp;
  for (int i = 0; i < n; ++i) {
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
  if (changed) rescan();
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
  for (const auto& name : sockets)
    if (descriptors.count(name) && !devices_.count(name)) connect(name);
}

void ExternalDeviceFolder::connect(const std::string& name) {
  const std::string base = folder_ + "/" + name;
  auto json = readSmallFile(base + std::string(kDescriptorSuffix));
  if (!json) return;
  std::string error;
  auto info = parseExternalDescriptor(*json, name, &error);
  if (!info) {
    log(LogLevel::Warning, "ignoring simulated device " + name + ": " + error);
    return;
  }
  const std::string socketPath = base + std::string(kSocketSuffix);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (socketPath.size() >= sizeof addr.sun_path) {
    log(LogLevel::Warning, "ignoring simulated device " + name + ": socket path too long");
    return;
  }
  std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
  UniqueFd sock(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!sock || ::connect(sock.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    log(LogLevel::Info, "simulated device " + name + " does not accept connections: " + std::strerror(errno));
    return;
  }
  // Only a server of our own user may act as a device.
  ucred peer{};
  socklen_t len = sizeof peer;
  if (::getsockopt(sock.get(), SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != ::getuid()) {
    log(LogLevel::Warning, "ignoring simulated device " + name + ": its server runs as another user");
    return;
  }
  UniqueFd watch(::fcntl(sock.get(), F_DUPFD_CLOEXEC, 0));
  if (!watch) return;
  epoll_event ev{};
  ev.events = EPOLLRDHUP;  // hang-up only (EPOLLHUP and EPOLLERR always count): reports stay unread
  ev.data.u64 = static_cast<uint64_t>(watch.get());
  if (::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, watch.get(), &ev) != 0) return;
  std::string path = info->path;
  if (!backend_.attachConnected(std::move(*info), std::move(sock))) {
    log(LogLevel::Warning, "ignoring simulated device " + name + ": path " + path + " is taken");
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, watch.get(), nullptr);
    return;
  }
  devices_.emplace(name, Device{path, std::move(watch)});
}

void ExternalDeviceFolder::remove(const std::string& name) {
  auto it = devices_.find(name);
  if (it == devices_.end()) return;
  ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, it->second.watch.get(), nullptr);
  backend_.detach(it->second.path);
  devices_.erase(it);
}

}  // namespace hid
