#include "Platform/net/SystemAdapters.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "Platform/net/Exception.h"

namespace net {
namespace {

bool IsAdapterChange(uint16_t type) {
  switch (type) {
    case RTM_NEWADDR:
    case RTM_DELADDR:
    case RTM_NEWLINK:
    case RTM_DELLINK:
      return true;
    default:
      return false;
  }
}

}  // namespace

SystemAdapters::SystemAdapters(runloop::RunLoop& loop, ErrorHandler reportError)
    : reportError_(std::move(reportError)) {
  fd_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (fd_ < 0) throw Exception::FromErrno(NET_HERE, errno, "socket(NETLINK_ROUTE)");
  sockaddr_nl local{};
  local.nl_family = AF_NETLINK;
  local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR;
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0) {
    int error = errno;
    ::close(fd_);
    throw Exception::FromErrno(NET_HERE, error, "bind(NETLINK_ROUTE)");
  }
  // Subscribed before the first read, so no change between the two is missed.
  Update(ReadSystemAdapters());
  source_ = loop.addFd(fd_, runloop::kReadable, [this](unsigned) { HandleReadable(); });
}

SystemAdapters::~SystemAdapters() {
  if (source_) source_->cancel();
  ::close(fd_);
}

void SystemAdapters::Refresh() { Update(ReadSystemAdapters()); }

void SystemAdapters::HandleReadable() {
  bool changed = false;
  alignas(nlmsghdr) char bytes[16384];
  for (;;) {
    ssize_t received = ::recv(fd_, bytes, sizeof(bytes), 0);
    if (received < 0) {
      if (errno == EINTR) continue;
      // ENOBUFS: messages were lost, so the list may have changed in ways not seen.
      if (errno == ENOBUFS) changed = true;
      break;
    }
    auto length = static_cast<unsigned>(received);
    for (auto* message = reinterpret_cast<nlmsghdr*>(bytes); NLMSG_OK(message, length);
         message = NLMSG_NEXT(message, length)) {
      if (IsAdapterChange(message->nlmsg_type)) changed = true;
    }
  }
  if (!changed) return;
  try {
    Refresh();
  } catch (const Exception& e) {
    // The last good list stays until the next notification reads again.
    if (reportError_) reportError_(e);
  }
}

}  // namespace net
