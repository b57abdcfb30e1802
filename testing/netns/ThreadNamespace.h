#pragma once
// A test's body on a thread of its own in namespaces of its own, made with unshare(2): a
// new network namespace (only a loopback adapter, down) or host name (UTS). Threads the
// body starts are in them too. Needs root or CAP_SYS_ADMIN; where the machine lets none
// be made the body does not run and the reason is given, for the test's skip.

#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace corv::testing {

// False, with the reason in `whyNot`, when the namespaces (`flags` of unshare) or `prepare`
// fail; `prepare` runs in them before `body` (a host name set, say) and answers 0 or errno.
inline bool RunInNewNamespaces(int flags, const std::function<void()>& body, std::string& whyNot,
                               const std::function<int()>& prepare = {}) {
  bool made = false;
  std::thread thread([&] {
    int error = ::unshare(flags) == 0 ? 0 : errno;
    if (!error && prepare) error = prepare();
    if (error) {
      whyNot = std::string("no namespace of the test's own can be made here: ") + std::strerror(error) +
               "; it needs root or CAP_SYS_ADMIN";
      return;
    }
    made = true;
    body();
  });
  thread.join();
  return made;
}

inline bool RunInNewNetworkNamespace(const std::function<void()>& body, std::string& whyNot) {
  return RunInNewNamespaces(CLONE_NEWNET, body, whyNot);
}

inline bool RunWithHostName(const std::string& name, const std::function<void()>& body, std::string& whyNot) {
  return RunInNewNamespaces(CLONE_NEWUTS, body, whyNot,
                            [&] { return ::sethostname(name.c_str(), name.size()) == 0 ? 0 : errno; });
}

// The loopback adapter of the calling thread's network namespace up or down.
inline void SetLoopbackUp(bool up) {
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  ifreq request{};
  std::strcpy(request.ifr_name, "lo");
  ASSERT_EQ(::ioctl(fd, SIOCGIFFLAGS, &request), 0);
  request.ifr_flags = static_cast<short>(up ? (request.ifr_flags | IFF_UP) : (request.ifr_flags & ~IFF_UP));
  ASSERT_EQ(::ioctl(fd, SIOCSIFFLAGS, &request), 0);
  ::close(fd);
}

}  // namespace corv::testing
