#pragma once
// Whether the account service's host can be reached before a sign-in: one ICMP echo through
// NetCheck, and, where the system forbids unprivileged ICMP sockets (the kernel's default
// ping_group_range "1 0") so that the echo says nothing, a TCP connection to the service's
// own HTTPS port, each within the time-out.

#include <functional>
#include <string>

namespace agent {

struct ServiceEndpoint {
  std::string host;
  std::string port = "443";
};

// The host and port of an "https://host[:port][/...]" URL; an empty host when it is none.
ServiceEndpoint serviceEndpointOf(const std::string& url);

// One echo to the host: NetCheck's answer (kReachable, kUnreachable, kUnknown).
using EchoCheck = std::function<int(const std::string& host, int timeoutMs)>;

// True when the host answers the echo, or, the echo being forbidden, accepts a connection.
bool serviceReachable(const ServiceEndpoint& endpoint, int timeoutMs);
bool serviceReachable(const ServiceEndpoint& endpoint, int timeoutMs, const EchoCheck& echo);

// True when a TCP connection to the endpoint is accepted within the time-out.
bool acceptsConnection(const ServiceEndpoint& endpoint, int timeoutMs);

}  // namespace agent
