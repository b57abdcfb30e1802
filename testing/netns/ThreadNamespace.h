#pragma once
// A test's body in namespaces of its own: a new network namespace (only a loopback
// adapter, down) or host name (UTS). Root, or a process with CAP_SYS_ADMIN, runs the body
// on a thread of its own, made with unshare(2); threads the body starts are in them too. A
// user without it runs the body in a forked helper process in a user namespace of its own
// (a process with threads may not make one), where the user keeps its own ids and may
// administer the namespaces; the helper's test results become the test's. Such a body
// reaches the test only through its results: what it sets in the test's variables stays in
// the helper. Where the machine lets none be made the body does not run and the reason is
// given, for the test's skip.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "testing/netns/OwnNamespaces.h"
#include "testing/TiedChild.h"

namespace corv::testing {

namespace namespace_helper {

// One test result of the helper, as it crosses the pipe: four numbers, the file, the text.
inline void SendResult(int fd, const ::testing::TestPartResult& result) {
  const std::string file = result.file_name() ? result.file_name() : "";
  const std::string text = result.message();
  const std::int32_t numbers[4] = {static_cast<std::int32_t>(result.type()), result.line_number(),
                                   static_cast<std::int32_t>(file.size()), static_cast<std::int32_t>(text.size())};
  const std::string record = std::string(reinterpret_cast<const char*>(numbers), sizeof numbers) + file + text;
  for (size_t written = 0; written < record.size();) {
    const ssize_t n = ::write(fd, record.data() + written, record.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    written += static_cast<size_t>(n);
  }
}

// Reports the helper's results as the test's own, from what it sent.
inline void ReportResults(const std::string& records) {
  for (size_t at = 0; at + 4 * sizeof(std::int32_t) <= records.size();) {
    std::int32_t numbers[4];
    std::memcpy(numbers, records.data() + at, sizeof numbers);
    at += sizeof numbers;
    const std::string file = records.substr(at, static_cast<size_t>(numbers[2]));
    at += static_cast<size_t>(numbers[2]);
    const std::string text = records.substr(at, static_cast<size_t>(numbers[3]));
    at += static_cast<size_t>(numbers[3]);
    const auto type = static_cast<::testing::TestPartResult::Type>(numbers[0]);
    if (type == ::testing::TestPartResult::kSuccess) continue;
    GTEST_MESSAGE_AT_(file.empty() ? nullptr : file.c_str(), numbers[1], text.c_str(), type);
  }
}

}  // namespace namespace_helper

// The body in a forked helper made for the namespaces (in a user namespace of the user's own
// where it needs one); false, with the reason in `whyNot`, when the machine refuses them.
inline bool RunInForkedNamespaces(int flags, const std::function<void()>& body, std::string& whyNot,
                                  const std::function<int()>& prepare = {}) {
  int made[2];
  int results[2];
  if (::pipe2(made, O_CLOEXEC) != 0) {
    whyNot = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  if (::pipe2(results, O_CLOEXEC) != 0) {
    whyNot = std::string("pipe: ") + std::strerror(errno);
    ::close(made[0]);
    ::close(made[1]);
    return false;
  }
  std::fflush(nullptr);
  const pid_t pid = corv::testing::forkTied();
  if (pid == 0) {
    ::close(made[0]);
    ::close(results[0]);
    int error = UnshareForThisUser(flags);
    // The system's ip tool, run by the body, administers the helper's network as root's would.
    if (!error && ::geteuid() != 0 && (flags & CLONE_NEWNET)) error = KeepNetworkAdministrationAcrossExec();
    if (!error && prepare) error = prepare();
    (void)!::write(made[1], &error, sizeof error);
    ::close(made[1]);
    if (error) ::_exit(0);
    {
      ::testing::TestPartResultArray seen;
      {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &seen);
        body();
      }
      for (int i = 0; i < seen.size(); ++i) namespace_helper::SendResult(results[1], seen.GetTestPartResult(i));
    }
    std::fflush(nullptr);
    ::_exit(0);
  }
  ::close(made[1]);
  ::close(results[1]);
  if (pid < 0) {
    whyNot = std::string("fork: ") + std::strerror(errno);
    ::close(made[0]);
    ::close(results[0]);
    return false;
  }
  int error = -1;
  const bool answered = ::read(made[0], &error, sizeof error) == sizeof error;
  ::close(made[0]);
  std::string records;
  char chunk[4096];
  for (ssize_t n; (n = ::read(results[0], chunk, sizeof chunk)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    records.append(chunk, static_cast<size_t>(n));
  }
  ::close(results[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!answered || error != 0) {
    whyNot = std::string("this machine lets this user make no namespace of the test's own, neither alone nor in a "
                         "user namespace of its own: ") +
             (answered ? std::strerror(error) : "the helper process ended at its start");
    return false;
  }
  namespace_helper::ReportResults(records);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    ADD_FAILURE() << "the body's helper process ended "
                  << (WIFSIGNALED(status) ? "by signal " + std::to_string(WTERMSIG(status))
                                          : "with status " + std::to_string(WEXITSTATUS(status)));
  return true;
}

// False, with the reason in `whyNot`, when the namespaces (`flags` of unshare) or `prepare`
// fail; `prepare` runs in them before `body` (a host name set, say) and answers 0 or errno.
inline bool RunInNewNamespaces(int flags, const std::function<void()>& body, std::string& whyNot,
                               const std::function<int()>& prepare = {}) {
  bool made = false;
  bool refused = false;
  std::thread thread([&] {
    int error = ::unshare(flags) == 0 ? 0 : errno;
    refused = error == EPERM;
    if (!error && prepare) error = prepare();
    if (error) {
      whyNot = std::string("no namespace of the test's own can be made here: ") + std::strerror(error);
      return;
    }
    made = true;
    body();
  });
  thread.join();
  // This user may not make them alone: a helper process makes them in a user namespace.
  if (refused) return RunInForkedNamespaces(flags, body, whyNot, prepare);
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
