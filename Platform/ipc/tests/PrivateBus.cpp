/*
 * Starts a dbus-daemon for one object and ends it again. The constructor makes a folder, writes
 * the daemon's configuration there, forks and execs the daemon, then blocks until it has read the
 * daemon's address from a pipe, so a finished object has a bus that is already listening. stop()
 * undoes this for the destructor and for start failures after the fork.
 */
#include "Platform/ipc/tests/PrivateBus.h"

#include "Platform/ipc/tests/BusAddressValue.h"
#include "testing/SocketFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>
#include "testing/TiedChild.h"

extern char** environ;

namespace ipc::testing {

namespace {

constexpr const char* kDaemon = "/usr/bin/dbus-daemon";
// The child puts the pipe's write end on this descriptor, and --print-address names the same
// number to the daemon.
constexpr int kAddressFd = 3;

}  // namespace

std::string PrivateBus::unavailableReason() {
  if (::access(kDaemon, X_OK) != 0) return std::string(kDaemon) + " is not installed";
  return {};
}

PrivateBus::PrivateBus(Users users) : PrivateBus(users, {}) {}

PrivateBus::PrivateBus(Users users, const std::vector<std::string>& listen) {
  // The daemon names its socket "dbus-" and ten characters.
  folder_ = corv::testing::makeSocketFolder("corv-bus", 20).string();
  if (folder_.empty()) throw std::runtime_error("no folder for the bus's socket");
  // Other users need search permission on the folder to reach a socket inside it. With `listen`
  // given, the sockets are not placed here by this configuration.
  if (users == Users::kEveryone && listen.empty()) std::filesystem::permissions(folder_, std::filesystem::perms(0755));
  const std::string config = folder_ + "/bus.conf";
  {
    std::ofstream out(config);
    out << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n";
    // The folder's name is escaped here, but the addresses in `listen` are written as they stand,
    // so callers must pass them already escaped.
    if (listen.empty()) out << "  <listen>unix:dir=" << BusAddressValue(folder_) << "</listen>\n";
    for (const std::string& address : listen) out << "  <listen>" << address << "</listen>\n";
    out << "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
        << (users == Users::kEveryone ? "    <allow user=\"*\"/>\n" : "")
        << "  </policy>\n"
           "</busconfig>\n";
  }

  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // The argument strings are built before the fork, because allocating memory in the child is not
  // async-signal-safe.
  std::string configArg = "--config-file=" + config;
  std::string printArg = "--print-address=" + std::to_string(kAddressFd);
  std::vector<char*> argv = {const_cast<char*>(kDaemon), configArg.data(), const_cast<char*>("--nofork"),
                             const_cast<char*>("--nopidfile"), const_cast<char*>("--nosyslog"), printArg.data(),
                             nullptr};
  daemon_ = corv::testing::forkTied();
  if (daemon_ == 0) {
    // Only async-signal-safe calls from here to exec. The daemon ends with the test
    // process, even one that is killed, and keeps no pipe of the caller's output open.
    int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull >= 0) ::dup2(devNull, STDOUT_FILENO);
    ::dup2(pipeFds[1], kAddressFd);
    ::execve(kDaemon, argv.data(), environ);
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  if (daemon_ < 0) {
    ::close(pipeFds[0]);
    daemon_ = -1;
    stop();
    throw std::runtime_error("cannot start dbus-daemon");
  }

  // The daemon prints its address, then a newline, once it listens.
  std::string line;
  char c;
  // The parent has closed its write end, so a daemon that exits early gives end-of-file here
  // instead of a read that blocks forever.
  for (;;) {
    ssize_t got = ::read(pipeFds[0], &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || c == '\n') break;
    line += c;
  }
  ::close(pipeFds[0]);
  if (line.empty()) {
    // A constructor that throws never reaches its destructor, so the child and folder are cleaned
    // up by hand.
    stop();
    throw std::runtime_error("dbus-daemon printed no address");
  }
  address_ = line;
}

PrivateBus::~PrivateBus() { stop(); }

void PrivateBus::stop() {
  if (daemon_ > 0) {
    ::kill(daemon_, SIGTERM);
    int status;
    while (::waitpid(daemon_, &status, 0) < 0 && errno == EINTR) {
    }
    // Resetting the pid and the folder's name makes a second call do nothing.
    daemon_ = -1;
  }
  if (!folder_.empty()) {
    std::error_code ignored;
    // The error_code overload reports failures without throwing, which matters in a destructor.
    std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
  }
}

}  // namespace ipc::testing
