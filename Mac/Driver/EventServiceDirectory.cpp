#include "Mac/Driver/EventServiceDirectory.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "CorvBrivelDriver/host/DriverHostMessages.h"

namespace driverclient {

namespace {

// False for a socket nobody listens on: one a driver host that was killed left behind.
bool someoneListens(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return true;  // cannot tell: the opening will
  const bool refused = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
                       (errno == ECONNREFUSED || errno == ENOENT);
  ::close(fd);
  return !refused;
}

}  // namespace

SocketEventServiceDirectory::SocketEventServiceDirectory(runloop::RunLoop& loop, std::string folder,
                                                         SocketEventService::Options options)
    : loop_(loop), folder_(std::move(folder)), options_(options) {}

std::shared_ptr<EventService> SocketEventServiceDirectory::findEventService(const std::string& hidId) {
  std::error_code error;
  for (const auto& item : std::filesystem::directory_iterator(folder_, error)) {
    const auto identity = driverhost::parseSocketName(item.path().filename().string());
    if (identity && identity->hidId == hidId && item.is_socket(error) && someoneListens(item.path().string()))
      return std::make_shared<SocketEventService>(loop_, item.path().string(), identity->driverName, options_);
  }
  return nullptr;
}

}  // namespace driverclient
