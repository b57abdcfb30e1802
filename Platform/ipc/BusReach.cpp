#include "Platform/ipc/BusReach.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <sdbus-c++/sdbus-c++.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "Platform/ipc/ProcessOwner.h"

namespace ipc {

namespace {

constexpr const char* kBusName = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";
constexpr auto kLookUpTimeout = std::chrono::seconds(10);
// The flag of a listening socket in /proc/net/unix (__SO_ACCEPTCON).
constexpr unsigned long kListening = 0x10000;

// The socket inode a descriptor link names ("socket:[123]"); 0 for anything else.
unsigned long socketInode(const std::filesystem::path& link) {
  std::error_code error;
  const std::string target = std::filesystem::read_symlink(link, error).string();
  if (error || target.rfind("socket:[", 0) != 0) return 0;
  return std::strtoul(target.c_str() + 8, nullptr, 10);
}

// A named Unix socket's entry of /proc/net/unix.
struct UnixSocket {
  unsigned long flags = 0;
  std::string path;  // "@name" for an abstract one, empty for an unnamed one
};

std::map<unsigned long, UnixSocket> unixSockets(const std::string& file) {
  std::map<unsigned long, UnixSocket> sockets;
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);  // the heading
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string slot, references, protocol, flags, type, state;
    unsigned long inode = 0;
    if (!(fields >> slot >> references >> protocol >> flags >> type >> state >> inode)) continue;
    UnixSocket socket;
    socket.flags = std::strtoul(flags.c_str(), nullptr, 16);
    std::getline(fields >> std::ws, socket.path);
    sockets[inode] = socket;
  }
  return sockets;
}

// The inodes of the sockets a /proc/net table of another family lists (its column
// `column`, counted from 0).
std::set<unsigned long> inodesOf(const std::string& file, int column) {
  std::set<unsigned long> inodes;
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string field;
    for (int i = 0; i < column && fields >> field; ++i) {
    }
    unsigned long inode = 0;
    if (fields >> inode) inodes.insert(inode);
  }
  return inodes;
}

// Why users other than this one (and the superuser) may connect to the socket bound at
// `bound`; nullopt when none may.
std::optional<std::string> whyOthersMayConnect(const std::string& bound) {
  if (bound.empty() || bound[0] != '/') return "the bus listens at the path \"" + bound + "\", not a full one";
  const std::filesystem::path named(bound);
  char* resolved = ::realpath(named.parent_path().c_str(), nullptr);
  if (!resolved) return "the folder of the bus socket " + bound + " cannot be resolved: " + std::strerror(errno);
  const std::filesystem::path folder(resolved);
  std::free(resolved);
  const std::filesystem::path socket = folder / named.filename();
  struct stat status {};
  if (::lstat(socket.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode))
    return "the bus socket " + bound + " is not at its path";
  // A second name could lie in any folder.
  if (status.st_nlink != 1) return "the bus socket " + socket.string() + " has more than one name";
  const uid_t self = ::geteuid();
  // Connecting needs the right to write the socket.
  if (status.st_uid == self && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0) return std::nullopt;
  // Reaching it means searching every folder on its real path; one that only this user may
  // search (its group and others have no search right, which also caps any access list
  // entry) keeps everyone else out. Each folder is looked at as it is: a link met now was
  // put there since the path was resolved.
  bool closed = false;
  std::filesystem::path walked = folder.root_path();
  for (auto part = folder.begin(); part != folder.end(); ++part) {
    if (part != folder.begin()) walked /= *part;
    if (::lstat(walked.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
      return "the folder " + walked.string() + " of the bus socket changed while it was looked at";
    if (status.st_uid == self && (status.st_mode & (S_IXGRP | S_IXOTH)) == 0) closed = true;
  }
  if (closed) return std::nullopt;
  return "other users may enter the folders of the bus socket " + socket.string();
}

}  // namespace

BusReach::BusReach(sdbus::IConnection& connection, std::function<void()> afterCall)
    : connection_(connection), afterCall_(std::move(afterCall)) {
  ask();
}

BusReach::~BusReach() = default;

void BusReach::ask() {
  const auto answered = [this](const sdbus::Error* error, std::uint32_t process) {
    told_ = true;
    if (!error && process > 0) busProcess_ = pid_t(process);
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& then : waiting) then();
  };
  try {
    busProxy_ = sdbus::createProxy(connection_, kBusName, kBusPath);
    busProxy_->callMethodAsync("GetConnectionUnixProcessID")
        .onInterface(kBusName)
        .withTimeout(kLookUpTimeout)
        .withArguments(std::string(kBusName))
        .uponReplyInvoke(answered);
  } catch (const sdbus::Error&) {
    answered(nullptr, 0);  // not sent: the bus's process stays unknown
  }
}

void BusReach::whenTold(std::function<void()> then) {
  if (told_) return then();
  waiting_.push_back(std::move(then));
  // The question may still wait to be written, its time-out to be watched.
  if (afterCall_) afterCall_();
}

BusReach::Answer BusReach::answer() const {
  if (!told_) return {false, "the bus has not told its process yet"};
  return ofConnection(connection_.getEventLoopPollData().fd, busProcess_);
}

BusReach::Answer BusReach::ofConnection(int busFd, std::optional<pid_t> busProcess) {
  ucred daemon{};
  socklen_t credentialsSize = sizeof daemon;
  if (::getsockopt(busFd, SOL_SOCKET, SO_PEERCRED, &daemon, &credentialsSize) != 0)
    return {false, std::string("the bus daemon's user is unknown: ") + std::strerror(errno)};
  const uid_t self = ::geteuid();
  if (daemon.uid != self) return {false, "the bus daemon runs as user " + std::to_string(daemon.uid)};

  sockaddr_un address{};
  socklen_t addressSize = sizeof address;
  if (::getpeername(busFd, reinterpret_cast<sockaddr*>(&address), &addressSize) != 0 || address.sun_family != AF_UNIX)
    return {false, "the bus is not on a local socket"};
  const std::size_t pathSize = addressSize > offsetof(sockaddr_un, sun_path)
                                   ? std::size_t(addressSize) - offsetof(sockaddr_un, sun_path)
                                   : 0;
  // An abstract socket has no folder: every user may connect to it.
  if (pathSize == 0 || address.sun_path[0] == '\0') return {false, "the bus socket has no path (abstract or unnamed)"};
  const std::string ours(address.sun_path, ::strnlen(address.sun_path, pathSize));

  const pid_t process = busProcess.value_or(daemon.pid);
  const std::string root = "/proc/" + std::to_string(process);
  if (process <= 0 || EffectiveUidOfProcess(process) != self)
    return {false, "the bus daemon's process " + std::to_string(process) + " is not one of this user"};
  std::error_code error;
  const auto ourMounts = std::filesystem::read_symlink("/proc/self/ns/mnt", error);
  const auto itsMounts = error ? ourMounts : std::filesystem::read_symlink(root + "/ns/mnt", error);
  if (error || ourMounts != itsMounts) return {false, "the bus daemon's folders cannot be seen as it sees them"};

  // The inodes of its sockets.
  std::set<unsigned long> held;
  for (std::filesystem::directory_iterator fd(root + "/fd", error), end; !error && fd != end; fd.increment(error))
    if (const unsigned long inode = socketInode(fd->path())) held.insert(inode);
  if (error) return {false, "the bus daemon's descriptors cannot be read: " + error.message()};

  const auto local = unixSockets(root + "/net/unix");
  // The daemon's other network: TCP (its "tcp:" and "nonce-tcp:" addresses).
  std::set<unsigned long> network = inodesOf(root + "/net/tcp", 9);
  network.merge(inodesOf(root + "/net/tcp6", 9));
  std::vector<std::string> listening;
  for (const unsigned long inode : held) {
    if (network.count(inode)) return {false, "the bus daemon holds a TCP socket (inode " + std::to_string(inode) + ")"};
    const auto found = local.find(inode);
    if (found == local.end() || !(found->second.flags & kListening)) continue;
    if (found->second.path.empty() || found->second.path[0] == '@')
      return {false, "the bus daemon listens on an abstract socket " + found->second.path};
    listening.push_back(found->second.path);
  }
  bool reachedThere = false;
  for (const std::string& path : listening) {
    if (auto why = whyOthersMayConnect(path)) return {false, *why};
    reachedThere = reachedThere || path == ours;
  }
  if (!reachedThere)
    return {false, "the bus daemon's process " + std::to_string(process) + " does not listen at " + ours};
  return {true, {}};
}

}  // namespace ipc
