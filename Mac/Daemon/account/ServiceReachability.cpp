/*
 * Splits a service URL into host and port and tests whether that endpoint answers. A definite echo
 * result is final either way; only an unknown one leads on to a TCP connection attempt. An empty
 * host marks an unusable URL, and both tests return false for it.
 */
#include "Mac/Daemon/account/ServiceReachability.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "Mac/Common/Network/NetCheck.h"

namespace agent {

ServiceEndpoint serviceEndpointOf(const std::string& url) {
  ServiceEndpoint endpoint;
  const std::string scheme = "https://";
  if (url.rfind(scheme, 0) != 0) return endpoint;
  std::string authority = url.substr(scheme.size());
  // The cut comes before the search for "@", so that one in the path or query is not taken for the
  // end of user information.
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  // An IPv6 address has colons of its own, so the port is looked for only after the bracket:
  // "[::1]:8443" gives "::1" and "8443".
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string::npos) return endpoint;
    endpoint.host = authority.substr(1, close - 1);
    if (close + 1 < authority.size() && authority[close + 1] == ':') endpoint.port = authority.substr(close + 2);
  } else if (const auto colon = authority.rfind(':'); colon != std::string::npos) {
    endpoint.host = authority.substr(0, colon);
    endpoint.port = authority.substr(colon + 1);
  } else {
    endpoint.host = authority;
  }
  if (endpoint.port.empty()) endpoint.port = "443";
  return endpoint;
}

bool acceptsConnection(const ServiceEndpoint& endpoint, int timeoutMs) {
  if (endpoint.host.empty()) return false;
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(endpoint.host.c_str(), endpoint.port.c_str(), &hints, &found) != 0) return false;
  bool accepted = false;
  for (addrinfo* a = found; a && !accepted; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      accepted = true;
    } else if (errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int ready;
      do {
        ready = ::poll(&p, 1, timeoutMs);
      } while (ready < 0 && errno == EINTR);
      int error = 0;
      socklen_t length = sizeof error;
      // A socket also becomes writable when its connection fails, so SO_ERROR decides. A time-out
      // leaves ready at 0 and counts as not accepted.
      accepted = ready == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    ::close(fd);
  }
  ::freeaddrinfo(found);
  return accepted;
}

bool serviceReachable(const ServiceEndpoint& endpoint, int timeoutMs) {
  return serviceReachable(endpoint, timeoutMs, corv::NetCheck::checkNetworkForHostTimeout);
}

bool serviceReachable(const ServiceEndpoint& endpoint, int timeoutMs, const EchoCheck& echo) {
  if (endpoint.host.empty()) return false;
  const int answer = echo(endpoint.host, timeoutMs);
  if (answer == corv::NetCheck::kReachable) return true;
  if (answer == corv::NetCheck::kUnknown) return acceptsConnection(endpoint, timeoutMs);
  return false;
}

}  // namespace agent
