/*
 * Builds a bridged test network from idle holder processes, each of which keeps one network
 * namespace alive, and configures it with the ip tool. The test process itself never changes
 * namespace: ip commands, programs and sockets are started in forked children that first call
 * Enter(). The bridge's holder has to be made first, since the others join its user namespace
 * where it has one. Programs are driven through pipes; their output gathers in `pending_` and is
 * cut into `lines_`, which the waiting, counting and transcript methods share.
 */
#include "testing/netns/NamespaceRig.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "testing/netns/OwnNamespaces.h"
#include "testing/Patience.h"
#include "testing/TiedChild.h"

namespace corv::testing {
namespace {

std::string NamespacePath(pid_t holder) { return "/proc/" + std::to_string(holder) + "/ns/net"; }

// The user namespace a process is in, as the kernel names it (its inode).
ino_t UserNamespaceOf(const std::string& process) {
  // 0 stands for a process whose entry cannot be read.
  struct stat status {};
  return ::stat(("/proc/" + process + "/ns/user").c_str(), &status) == 0 ? status.st_ino : 0;
}

// The pointers lead into the strings of `argv`, which must stay alive and unchanged until exec.
// Callers build them before the fork, because allocating in the child of a process with threads
// can deadlock. The closing null is what exec needs to find the end.
std::vector<char*> ArgumentPointers(std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (auto& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return pointers;
}

void KillAndReap(pid_t pid) {
  // kill() takes 0 and negative numbers as groups, and -1 as every process the user may signal.
  // The -1 of a failed fork or of a holder not made yet must stop here.
  if (pid <= 0) return;
  ::kill(pid, SIGKILL);
  int status = 0;
  // Waiting removes the zombie; a signal that interrupts the wait only repeats it.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

RigProcess::RigProcess(pid_t pid, int input, int output) : pid_(pid), input_(input), output_(output) {}

RigProcess::~RigProcess() {
  // Finish() has already closed the input and left -1 here.
  if (input_ >= 0) ::close(input_);
  ::close(output_);
  if (signals_)
    signals_->killAndCheck(pid_);
  else
    KillAndReap(pid_);
}

void RigProcess::FailOnSignals(std::string name, std::function<std::string()> log) {
  signals_.emplace(std::move(name), std::move(log));
}

void RigProcess::WriteLine(const std::string& line) {
  std::string text = line + "\n";
  size_t written = 0;
  // A pipe may take only part of the text. On an error the rest is dropped without a report, so
  // the caller notices only by the missing answer.
  while (written < text.size()) {
    ssize_t n = ::write(input_, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    written += static_cast<size_t>(n);
  }
}

// Lines already buffered are served first, even with a zero timeout. The deadline is fixed once,
// so interruptions and partial lines do not extend the wait.
std::optional<std::string> RigProcess::ReadLine(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // With "a\nb" pending, "a" is returned and "b" waits for its newline.
    auto newline = pending_.find('\n');
    if (newline != std::string::npos) {
      std::string line = pending_.substr(0, newline);
      pending_.erase(0, newline + 1);
      lines_.push_back(line);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd ready{output_, POLLIN, 0};
    int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return std::nullopt;
    char bytes[4096];
    ssize_t n = ::read(output_, bytes, sizeof(bytes));
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes mean that the write end is closed: the output has ended.
    if (n <= 0) return std::nullopt;
    pending_.append(bytes, static_cast<size_t>(n));
  }
}

void RigProcess::Drain() {
  for (;;) {
    pollfd ready{output_, POLLIN, 0};
    // The zero timeout makes poll() only look, so the read below does not block.
    const int polled = ::poll(&ready, 1, 0);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) break;
    char bytes[4096];
    const ssize_t n = ::read(output_, bytes, sizeof(bytes));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending_.append(bytes, static_cast<size_t>(n));
  }
  // Only whole lines move over; an unfinished tail stays in `pending_`, where the next read
  // completes it.
  for (size_t newline; (newline = pending_.find('\n')) != std::string::npos;) {
    lines_.push_back(pending_.substr(0, newline));
    pending_.erase(0, newline + 1);
  }
}

// Starting at 0, a matching line that was read earlier satisfies the wait at once.
std::optional<std::string> RigProcess::WaitForLine(const std::string& text, std::chrono::milliseconds timeout) {
  return WaitForLineSince(0, text, timeout);
}

std::optional<std::string> RigProcess::WaitForLineSince(size_t from, const std::string& text,
                                                        std::chrono::milliseconds timeout) {
  for (size_t i = from; i < lines_.size(); ++i) {
    if (lines_[i].find(text) != std::string::npos) return lines_[i];
  }
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    // Passing on the time left keeps one deadline over all the lines, however many do not match.
    auto line = ReadLine(left);
    if (!line) return std::nullopt;
    if (line->find(text) != std::string::npos) return line;
  }
}

std::string RigProcess::Transcript() const {
  std::string text;
  for (const auto& line : lines_) text += line + "\n";
  return text;
}

// Counts only what has been read; call Drain() first to include output still in the pipe.
size_t RigProcess::CountLines(const std::string& text) const {
  return std::count_if(lines_.begin(), lines_.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// Closing the input tells a program that reads it to the end that it may stop. Its output is read
// before the wait, since a process blocked on a full pipe would not end. The result is the raw
// status of waitpid(): exit code 3 comes back as 768, which WEXITSTATUS unpacks.
int RigProcess::Finish() {
  ::close(input_);
  input_ = -1;
  while (ReadLine(corv::testing::patience())) {
  }
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  if (signals_) signals_->expectNoOther(pid_, status);
  // Once reaped, the number may be given to another process, so it must not be kept.
  pid_ = -1;
  return status;
}

std::unique_ptr<NamespaceRig> NamespaceRig::Create(size_t members, std::string& whyNot) {
  std::unique_ptr<NamespaceRig> rig(new NamespaceRig);
  // On failure the rig's destructor ends the holders made so far.
  if (!rig->Configure(members, whyNot)) return nullptr;
  return rig;
}

NamespaceRig::~NamespaceRig() {
  for (pid_t member : members_) KillAndReap(member);
  KillAndReap(bridge_);
}

// In a child between fork and exec: only calls that are safe there.
int NamespaceRig::Enter(const char* path) const {
  // Opened first: the holder is reached from where the test runs.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  // The user namespace comes first: joining the network namespace takes capabilities in the user
  // namespace that owns it.
  int error = ownUserNamespace_ ? JoinUserNamespaceOf(bridge_) : 0;
  if (!error && ::setns(fd, CLONE_NEWNET) != 0) error = errno;
  ::close(fd);
  return error;
}

// The child reports through the pipe and then sleeps. The parent returns its pid only after that
// report, so the namespace exists before anyone opens its path under /proc.
pid_t NamespaceRig::HoldNamespace(std::string& whyNot) {
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) {
    whyNot = std::string("pipe: ") + std::strerror(errno);
    return -1;
  }
  // No bridge yet means that this first holder is the bridge's.
  const bool bridge = bridge_ < 0;
  pid_t pid = corv::testing::forkTied();
  if (pid == 0) {
    // The bridge's holder makes the user namespace where one is needed; the members' join it.
    int error = bridge ? UnshareForThisUser(CLONE_NEWNET)
                       : (ownUserNamespace_ ? JoinUserNamespaceOf(bridge_) : 0);
    if (!bridge && !error && ::unshare(CLONE_NEWNET) != 0) error = errno;
    char made = error == 0 ? 1 : 0;
    (void)!::write(ready[1], &made, 1);
    (void)!::write(ready[1], &error, sizeof(error));
    // The namespace lives as long as this process; the loop goes back to sleep if a handled signal
    // ends pause().
    for (;;) ::pause();
  }
  ::close(ready[1]);
  // The parent's write end is closed by now, so a child that dies early gives an end of file here
  // instead of an endless wait.
  char made = 0;
  int error = 0;
  bool read = pid > 0 && ::read(ready[0], &made, 1) == 1 && ::read(ready[0], &error, sizeof(error)) == sizeof(error);
  ::close(ready[0]);
  if (pid < 0 || !read || !made) {
    whyNot = pid < 0 ? std::string("fork: ") + std::strerror(errno)
                     : std::string("this machine lets this user make no network namespace, neither alone nor in a "
                                   "user namespace of its own (unshare: ") +
                           std::strerror(error) + ")";
    KillAndReap(pid);
    return -1;
  }
  // Found by comparing inodes with the test's own namespace. It has to be known before the first
  // RunIp() or member holder, which act on it.
  if (bridge) ownUserNamespace_ = UserNamespaceOf(std::to_string(pid)) != UserNamespaceOf("self");
  return pid;
}

// Exit status 126 means the namespace could not be entered or prepared, 127 that no ip tool could
// be run; -1 covers a failed fork and an end by signal.
int NamespaceRig::RunIp(pid_t holder, const std::vector<std::string>& arguments) const {
  std::vector<std::string> argv{"ip"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers = ArgumentPointers(argv);
  std::string path = NamespacePath(holder);
  pid_t pid = corv::testing::forkTied();
  if (pid == 0) {
    if (Enter(path.c_str()) != 0) ::_exit(126);
    // A user's ip keeps the administration of the rig's network only as an ambient capability.
    if (ownUserNamespace_ && KeepNetworkAdministrationAcrossExec() != 0) ::_exit(126);
    ::execvp("ip", pointers.data());
    // Where the user's PATH leaves out the system's folders.
    ::execv("/usr/sbin/ip", pointers.data());
    ::execv("/sbin/ip", pointers.data());
    ::_exit(127);
  }
  if (pid < 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool NamespaceRig::Configure(size_t members, std::string& whyNot) {
  bridge_ = HoldNamespace(whyNot);
  if (bridge_ < 0) return false;
  auto ip = [&](pid_t holder, const std::vector<std::string>& arguments) {
    if (RunIp(holder, arguments) == 0) return true;
    std::string command = "ip";
    for (const auto& argument : arguments) command += " " + argument;
    whyNot = "the rig's network cannot be set up: \"" + command + "\" failed";
    return false;
  };
  // The chain stops at the first failing command, so `whyNot` names that one.
  if (!ip(bridge_, {"link", "add", kBridgeName, "type", "bridge"}) ||
      !ip(bridge_, {"addr", "add", std::string(kBridgeAddress) + "/24", "brd", BroadcastAddress(), "dev", kBridgeName}) ||
      !ip(bridge_, {"link", "set", kBridgeName, "up"}) || !ip(bridge_, {"link", "set", "lo", "up"})) {
    return false;
  }
  for (size_t member = 1; member <= members; ++member) {
    pid_t holder = HoldNamespace(whyNot);
    if (holder < 0) return false;
    // Recorded before it is configured, so that the destructor ends it if a command below fails.
    members_.push_back(holder);
    std::string veth = "corv-v" + std::to_string(member);
    if (!ip(bridge_, {"link", "add", veth, "type", "veth", "peer", "name", "eth0", "netns", std::to_string(holder)}) ||
        !ip(bridge_, {"link", "set", veth, "master", kBridgeName}) || !ip(bridge_, {"link", "set", veth, "up"}) ||
        !ip(holder, {"addr", "add", MemberAddress(member) + "/24", "brd", BroadcastAddress(), "dev", "eth0"}) ||
        !ip(holder, {"link", "set", "eth0", "up"}) || !ip(holder, {"link", "set", "lo", "up"})) {
      return false;
    }
  }
  return true;
}

// Null means a member out of range or a failed pipe or fork. A failed exec shows only later, as
// output that ends at once and exit code 127 (126 if the namespace could not be entered).
std::unique_ptr<RigProcess> NamespaceRig::Start(size_t member, const std::vector<std::string>& arguments) {
  if (member == 0 || member > members_.size()) return nullptr;
  int input[2];
  int output[2];
  // Close-on-exec keeps these ends out of other programs started meanwhile; a stray copy of a
  // write end would hold back the end of file. The copies dup2() makes lack the flag, so standard
  // input and output survive exec.
  if (::pipe2(input, O_CLOEXEC) != 0) return nullptr;
  if (::pipe2(output, O_CLOEXEC) != 0) {
    ::close(input[0]);
    ::close(input[1]);
    return nullptr;
  }
  std::vector<std::string> argv = arguments;
  std::vector<char*> pointers = ArgumentPointers(argv);
  std::string path = NamespacePath(members_[member - 1]);
  pid_t pid = corv::testing::forkTied();
  if (pid == 0) {
    if (Enter(path.c_str()) != 0) ::_exit(126);
    ::dup2(input[0], STDIN_FILENO);
    ::dup2(output[1], STDOUT_FILENO);
    ::execv(pointers[0], pointers.data());
    ::_exit(127);
  }
  ::close(input[0]);
  ::close(output[1]);
  if (pid < 0) {
    ::close(input[1]);
    ::close(output[0]);
    return nullptr;
  }
  // The process object now owns the pid and the two remaining pipe ends.
  return std::make_unique<RigProcess>(pid, input[1], output[0]);
}

// A socket stays in the namespace it was made in, whichever process uses it afterwards.
int NamespaceRig::BridgeSocket(int domain, int type, int protocol) { return SocketIn(bridge_, domain, type, protocol); }

int NamespaceRig::MemberSocket(size_t member, int domain, int type, int protocol) {
  if (member == 0 || member > members_.size()) {
    // Set by hand, so that a bad member number reads like any other failed socket call.
    errno = EINVAL;
    return -1;
  }
  return SocketIn(members_[member - 1], domain, type, protocol);
}

bool NamespaceRig::AddMemberAddress(size_t member, const std::string& address) {
  if (member == 0 || member > members_.size()) return false;
  return RunIp(members_[member - 1], {"addr", "add", address + "/24", "dev", "eth0"}) == 0;
}

int NamespaceRig::SocketIn(pid_t holder, int domain, int type, int protocol) {
  // A helper process of its own enters the namespaces (a process with threads, as a test
  // is, may not join a user namespace) and hands the socket over; the test's threads stay
  // where they are.
  int channel[2];
  // This socket type keeps each message whole and still reports the end when the helper dies.
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, channel) != 0) return -1;
  std::string path = NamespacePath(holder);
  pid_t pid = corv::testing::forkTied();
  if (pid == 0) {
    int error = Enter(path.c_str());
    int fd = -1;
    if (!error && (fd = ::socket(domain, type, protocol)) < 0) error = errno;
    // The error number travels as ordinary data, 0 on success, and the descriptor beside it as
    // control data.
    iovec payload{&error, sizeof error};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &payload;
    message.msg_iovlen = 1;
    if (fd >= 0) {
      message.msg_control = control;
      message.msg_controllen = sizeof control;
      cmsghdr* rights = CMSG_FIRSTHDR(&message);
      rights->cmsg_level = SOL_SOCKET;
      // The kernel gives the receiver a descriptor of its own for the same socket, so the helper's
      // exit does not close it.
      rights->cmsg_type = SCM_RIGHTS;
      rights->cmsg_len = CMSG_LEN(sizeof(int));
      std::memcpy(CMSG_DATA(rights), &fd, sizeof fd);
    }
    ::_exit(::sendmsg(channel[1], &message, MSG_NOSIGNAL) < 0 ? 1 : 0);
  }
  ::close(channel[1]);
  if (pid < 0) {
    // close() may change errno, so the fork's error is kept across it.
    const int error = errno;
    ::close(channel[0]);
    errno = error;
    return -1;
  }
  int error = EIO;  // the helper ended without an answer
  int fd = -1;
  iovec payload{&error, sizeof error};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &payload;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t received;
  // Close-on-exec belongs to a descriptor, not to the socket, and does not travel with it; it is
  // asked for again when `type` had it.
  while ((received = ::recvmsg(channel[0], &message, (type & SOCK_CLOEXEC) ? MSG_CMSG_CLOEXEC : 0)) < 0 &&
         errno == EINTR) {
  }
  if (received > 0)
    for (cmsghdr* part = CMSG_FIRSTHDR(&message); part; part = CMSG_NXTHDR(&message, part))
      if (part->cmsg_level == SOL_SOCKET && part->cmsg_type == SCM_RIGHTS) std::memcpy(&fd, CMSG_DATA(part), sizeof fd);
  ::close(channel[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Set last, because close() and waitpid() may have overwritten errno.
  if (fd < 0) errno = error;
  return fd;
}

}  // namespace corv::testing
