#include "Platform/ipc/BusReach.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>

namespace ipc {

BusReach::Answer BusReach::ofConnection(int busFd) {
  ucred daemon{};
  socklen_t credentialsSize = sizeof daemon;
  if (::getsockopt(busFd, SOL_SOCKET, SO_PEERCRED, &daemon, &credentialsSize) != 0)
    return {false, std::string("the bus daemon's user is unknown: ") + std::strerror(errno)};
  if (daemon.uid != ::geteuid()) return {false, "the bus daemon runs as user " + std::to_string(daemon.uid)};

  sockaddr_un address{};
  socklen_t addressSize = sizeof address;
  if (::getpeername(busFd, reinterpret_cast<sockaddr*>(&address), &addressSize) != 0 || address.sun_family != AF_UNIX)
    return {false, "the bus is not on a local socket"};
  const std::size_t pathSize = addressSize > offsetof(sockaddr_un, sun_path)
                                   ? std::size_t(addressSize) - offsetof(sockaddr_un, sun_path)
                                   : 0;
  // An abstract socket has no folder: every user may connect to it.
  if (pathSize == 0 || address.sun_path[0] == '\0') return {false, "the bus socket has no path (abstract or unnamed)"};
  const std::filesystem::path socket(std::string(address.sun_path, ::strnlen(address.sun_path, pathSize)));

  // Reaching the socket means searching every folder on its path; one that only this user
  // may search (its group and others have no search right, which also caps any access
  // list entry) keeps everyone else out.
  for (auto folder = socket.parent_path(); !folder.empty(); folder = folder.parent_path()) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) break;
    if (status.st_uid == ::geteuid() && (status.st_mode & (S_IXGRP | S_IXOTH)) == 0) return {true, {}};
    if (folder == folder.root_path()) break;
  }
  return {false, "other users may enter the folders of the bus socket " + socket.string()};
}

}  // namespace ipc
