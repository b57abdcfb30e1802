#pragma once
// A bus on which some programs run as another user, for tests that run as one user (no
// root needed): other-user-bus.py beside this file passes connections through to a private
// bus, and answers the bus's GetConnectionUnixUser about a program that connected through
// otherAddress() with kOtherUid. Programs of the test's own user connect through
// ownAddress(), which the bus's every other answer reaches unchanged.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "Platform/ipc/tests/PrivateBus.h"
#include "generated/CorvTreePaths.h"
#include "testing/TiedChild.h"

extern char** environ;

namespace ipc::testing {

class OtherUserBus {
 public:
  static constexpr unsigned kOtherUid = 65534;  // nobody

  // Empty when the bus can be presented here, else why not.
  static std::string unavailableReason() {
    if (std::string why = PrivateBus::unavailableReason(); !why.empty()) return why;
    return ::access("/usr/bin/python3", X_OK) == 0 ? "" : "no /usr/bin/python3";
  }

  // Throws std::runtime_error when the pass-through does not start.
  OtherUserBus() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-other-user-bus-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no folder for the bus's sockets");
    folder_ = pattern;
    const std::string own = (folder_ / "own").string(), other = (folder_ / "other").string();
    std::string program = "/usr/bin/python3",
                script = std::string(CORV_SOURCE_DIR) + "/Platform/ipc/tests/other-user-bus.py", bus = bus_.address(),
                uid = std::to_string(kOtherUid);
    std::string ownPath = own, otherPath = other;
    char* argv[] = {program.data(), script.data(), bus.data(), ownPath.data(), otherPath.data(), uid.data(), nullptr};
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for the bus's start");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], STDOUT_FILENO);
    const int failed = corv::testing::spawnTied(&pid_, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ready[1]);
    std::string line;
    char c;
    while (!failed) {
      const ssize_t got = ::read(ready[0], &c, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0 || c == '\n') break;
      line += c;
    }
    ::close(ready[0]);
    if (failed || line != "ready") {
      stop();
      throw std::runtime_error("the bus that presents another user did not start");
    }
    own_ = "unix:path=" + own;
    other_ = "unix:path=" + other;
  }
  ~OtherUserBus() { stop(); }
  OtherUserBus(const OtherUserBus&) = delete;
  OtherUserBus& operator=(const OtherUserBus&) = delete;

  // Where programs of the test's user connect.
  const std::string& ownAddress() const { return own_; }
  // Where programs connect that the bus says run as kOtherUid.
  const std::string& otherAddress() const { return other_; }

 private:
  void stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
      }
      pid_ = -1;
    }
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

  PrivateBus bus_;
  std::filesystem::path folder_;
  std::string own_, other_;
  pid_t pid_ = -1;
};

}  // namespace ipc::testing
