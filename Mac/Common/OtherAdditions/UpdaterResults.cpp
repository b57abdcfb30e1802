#include "Mac/Common/OtherAdditions/UpdaterResults.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "Platform/plist/PropertyList.h"

namespace purvek {

bool makeResultChannel(int (&ends)[2]) { return ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) == 0; }

int takeResultDescriptor() {
  const char* named = std::getenv(kResultDescriptorVariable);
  if (!named) return -1;
  const std::string text(named);
  ::unsetenv(kResultDescriptorVariable);
  if (text != std::to_string(kResultDescriptor)) return -1;
  // Only a socket counts: a descriptor left open by whoever else started this program is
  // not the agent's channel.
  struct stat status {};
  if (::fstat(kResultDescriptor, &status) != 0 || !S_ISSOCK(status.st_mode)) return -1;
  if (::fcntl(kResultDescriptor, F_SETFD, FD_CLOEXEC) != 0) return -1;
  return kResultDescriptor;
}

bool sendResult(int fd, const plist::Dictionary& result) {
  if (fd < 0) return false;
  const auto bytes = plist::writeBinary(plist::Value(result));
  if (!bytes || bytes->size() > kMaxResultPacket) return false;
  ssize_t sent;
  do {
    sent = ::send(fd, bytes->data(), bytes->size(), MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  return sent == static_cast<ssize_t>(bytes->size());
}

std::optional<plist::Dictionary> resultOfPacket(std::string_view packet) {
  auto read = plist::readBinary(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(packet.data()), packet.size()));
  if (!read) return std::nullopt;
  if (const plist::Dictionary* result = read->asDict()) return *result;
  return std::nullopt;
}

}  // namespace purvek
