/*
 * Runs a python3-dbusmock process against a given bus and keeps a separate connection to that bus
 * for the test. Both constructors differ just in the arguments they pass to `start`, which returns
 * without waiting for the mock to claim its name. Tests therefore call `waitForName` before they
 * use the mock, and the destructor ends and reaps the process.
 */
#include "Platform/ipc/tests/DbusMockTemplate.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <vector>

#include "Platform/ipc/tests/PrivateBus.h"
#include "testing/Patience.h"
#include "testing/TiedChild.h"

extern char** environ;

namespace ipc::testing {

DbusMockTemplate::DbusMockTemplate(const std::string& address, const std::string& templateName,
                                   std::optional<uid_t> user) {
  start(address, {"--template", templateName}, user);
}

DbusMockTemplate::DbusMockTemplate(const std::string& address, const Object& object, std::optional<uid_t> user) {
  start(address, {object.busName, object.path, object.interface}, user);
}

// Fork and exec only when the mock becomes another user: the test has threads, so the child
// makes nothing but async-signal-safe calls before exec.
void DbusMockTemplate::start(const std::string& address, std::vector<std::string> arguments,
                             std::optional<uid_t> user) {
  std::string env = "DBUS_SYSTEM_BUS_ADDRESS=" + address;
  std::vector<char*> envp;
  // Drops an inherited address, so the child finds one entry for the variable and not two that
  // disagree.
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).rfind("DBUS_SYSTEM_BUS_ADDRESS=", 0) != 0) envp.push_back(*e);
  envp.push_back(env.data());
  envp.push_back(nullptr);
  // This insert must come before the pointers are collected below, since it moves the strings and
  // would leave `argv` dangling.
  arguments.insert(arguments.begin(), {"/usr/bin/python3", "-m", "dbusmock", "--system"});
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  if (user) {
    // Opened before the fork. The copy that dup2 puts on stdout lacks the close-on-exec flag and
    // survives execve, while this descriptor closes itself there.
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Taken before the fork, because a child whose parent has already died would get another pid
    // from getppid.
    const pid_t starter = ::getpid();
    pid_ = corv::testing::forkTied();
    if (pid_ == 0) {
      if (devNull >= 0) ::dup2(devNull, STDOUT_FILENO);
      // Groups go first and the uid last, since after setuid the process may no longer change its
      // groups. The group id is the user's number: user 1000 runs with group 1000.
      if (::setgroups(0, nullptr) != 0 || ::setgid(gid_t(*user)) != 0 || ::setuid(*user) != 0) ::_exit(126);
      // A change of user undoes the tie.
      if (!corv::testing::tieToStarter(starter)) ::_exit(1);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    if (devNull >= 0) ::close(devNull);
  } else {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    corv::testing::spawnTied(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
  }
  connection_ = sdbus::createSessionBusConnectionWithAddress(address);
}

DbusMockTemplate::~DbusMockTemplate() {
  // With pid -1, kill would signal every process the caller may signal, so an unset pid must not
  // get through.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

std::string DbusMockTemplate::unavailableReason() {
  if (auto why = PrivateBus::unavailableReason(); !why.empty()) return why;
  // Uses the same interpreter path as `start`, so a module installed for another Python doesn't
  // count.
  if (std::system("/usr/bin/python3 -c 'import dbusmock' >/dev/null 2>&1") != 0) return "python3-dbusmock is missing";
  return {};
}

bool DbusMockTemplate::waitForName(const std::string& busName) {
  auto bus = sdbus::createProxy(*connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus");
  // A guard for a mock that never comes up, long enough for a slow machine (the emulated
  // one of the real-kernel tier starts Python in seconds).
  for (auto until = std::chrono::steady_clock::now() + corv::testing::patience();
       std::chrono::steady_clock::now() < until;) {
    // NameHasOwner answers false for a name nobody owns yet, so the loop simply asks again after
    // 20 ms.
    bool has = false;
    bus->callMethod("NameHasOwner").onInterface("org.freedesktop.DBus").withArguments(busName).storeResultsTo(has);
    if (has) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace ipc::testing
