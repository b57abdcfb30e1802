// The reachability check before a sign-in: the service URL's host and port, and an echo
// the system forbids settled by a connection to that port.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "Mac/Common/Network/NetCheck.h"
#include "Mac/Daemon/account/ServiceReachability.h"

namespace agent {
namespace {

TEST(ServiceReachability, TheEndpointIsTheUrlsHostAndHttpsPort) {
  struct Case {
    const char* url;
    const char* host;
    const char* port;
  } cases[] = {
      {"https://accounts.corvane.example", "accounts.corvane.example", "443"},
      {"https://accounts.corvane.example/identity?x=1", "accounts.corvane.example", "443"},
      {"https://127.0.0.1:8443", "127.0.0.1", "8443"},
      {"https://user@[::1]:9443/path", "::1", "9443"},
      {"http://accounts.corvane.example", "", "443"},
      {"", "", "443"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const ServiceEndpoint e = serviceEndpointOf(c.url);
    EXPECT_EQ(e.host, c.host);
    EXPECT_EQ(e.port, c.port);
  }
}

// A loopback port that accepts connections while the object lives, and one that does not.
struct LoopbackPort {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  std::string port;
  explicit LoopbackPort(bool listening) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    port = std::to_string(ntohs(a.sin_port));
    if (listening) ::listen(fd, 4);
  }
  ~LoopbackPort() { ::close(fd); }
};

TEST(ServiceReachability, AForbiddenEchoIsSettledByAConnectionToTheServicePort) {
  LoopbackPort open(true), closed(false);
  const auto echo = [](int answer) { return [answer](const std::string&, int) { return answer; }; };
  struct Case {
    int echo;
    const std::string* port;
    bool reachable;
  } cases[] = {
      {corv::NetCheck::kUnknown, &open.port, true},
      {corv::NetCheck::kUnknown, &closed.port, false},
      {corv::NetCheck::kUnreachable, &open.port, false},
      {corv::NetCheck::kReachable, &closed.port, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.echo) + " " + *c.port);
    EXPECT_EQ(serviceReachable({"127.0.0.1", *c.port}, 3000, echo(c.echo)), c.reachable);
  }
  EXPECT_FALSE(serviceReachable({"", open.port}, 3000, echo(corv::NetCheck::kReachable)));
}

}  // namespace
}  // namespace agent
