#pragma once
// A small network of the test's own: a bridge in a network namespace of its own and N
// member namespaces joined to it by veth pairs, member n (from 1) at 10.231.0.n/24, the
// bridge at 10.231.0.254, and no route out. Programs run inside a member, one process
// each, driven through their standard input and output; sockets can be made on the bridge
// (a relay, a raw socket that sees every frame).
//
// Needs the ip tool, and root (or CAP_SYS_ADMIN and CAP_NET_ADMIN) or a kernel that lets
// a user make a user namespace: a user's rig lives in one of its own, where the user's ids
// stand for themselves, so its programs run as the test's user. Everything goes when the
// rig does: its processes are killed and the namespaces, held only by processes of the rig,
// vanish with them.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testing/Patience.h"
#include "testing/SentSignals.h"

namespace corv::testing {

// A program running in a member namespace.
class RigProcess {
 public:
  RigProcess(pid_t pid, int input, int output);
  ~RigProcess();
  RigProcess(const RigProcess&) = delete;
  RigProcess& operator=(const RigProcess&) = delete;

  void WriteLine(const std::string& line);
  // The next line of its output, or nothing once it ended or `timeout` passed.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout = corv::testing::patience());
  // Reads until a line containing `text`, which it returns; every line read is kept.
  std::optional<std::string> WaitForLine(const std::string& text,
                                         std::chrono::milliseconds timeout = corv::testing::patience());
  // The same, with only the lines from the `from`th on (of Lines()) counted: Lines().size()
  // waits for a line not read yet.
  std::optional<std::string> WaitForLineSince(size_t from, const std::string& text,
                                              std::chrono::milliseconds timeout = corv::testing::patience());
  // Reads what the process has written so far without waiting for more, keeping the lines:
  // a process whose lines nobody reads stops once its output pipe is full.
  void Drain();
  // Every line read so far.
  const std::vector<std::string>& Lines() const { return lines_; }
  // Every line read so far, one under the other: what a failing check saw of the process.
  std::string Transcript() const;
  size_t CountLines(const std::string& text) const;
  // Closes its input and waits for it to end; its exit status.
  int Finish();
  // From now on the process found ended by a signal (a crash: a program the rig did not
  // kill) fails the running test, as it finishes or goes; `name` names it in the failure,
  // `log` gives the log whose end the failure shows. For a program whose crash must not go
  // unnoticed (the agent).
  void FailOnSignals(std::string name, std::function<std::string()> log);

 private:
  pid_t pid_;
  int input_;
  int output_;
  // Set by FailOnSignals().
  std::optional<SentSignals> signals_;
  std::string pending_;
  std::vector<std::string> lines_;
};

class NamespaceRig {
 public:
  static constexpr const char* kBridgeAddress = "10.231.0.254";

  // Null, with the reason in `whyNot`, where this machine cannot make the namespaces.
  static std::unique_ptr<NamespaceRig> Create(size_t members, std::string& whyNot);
  ~NamespaceRig();
  NamespaceRig(const NamespaceRig&) = delete;
  NamespaceRig& operator=(const NamespaceRig&) = delete;

  static std::string MemberAddress(size_t member) { return "10.231.0." + std::to_string(member); }
  static std::string BroadcastAddress() { return "10.231.0.255"; }

  // Starts `argv` (argv[0] a path) in the member's namespace.
  std::unique_ptr<RigProcess> Start(size_t member, const std::vector<std::string>& argv);
  // A socket made in the bridge's namespace; -1 with errno on failure.
  int BridgeSocket(int domain, int type, int protocol);
  // The same in a member's namespace (from 1): a test's own sender among the members.
  int MemberSocket(size_t member, int domain, int type, int protocol);
  // Gives the member's adapter one more address of the rig's network (10.231.0.N); false
  // when the ip tool fails.
  bool AddMemberAddress(size_t member, const std::string& address);
  // The bridge adapter's name in its namespace.
  static constexpr const char* kBridgeName = "corv-br0";

 private:
  NamespaceRig() = default;
  // A process that holds a new network namespace until it is killed: the bridge's (in a
  // user namespace of its own where the user may not make one otherwise), then the
  // members' (in the bridge's user namespace, where there is one).
  pid_t HoldNamespace(std::string& whyNot);
  // In a child between fork and exec: into the rig's user namespace (where there is one)
  // and the network namespace at `path` (a holder's); 0 or the errno.
  int Enter(const char* path) const;
  // A socket made in the namespace `holder` holds; -1 with errno on failure.
  int SocketIn(pid_t holder, int domain, int type, int protocol);
  // Runs the ip tool in the namespace `holder` holds; its exit status.
  int RunIp(pid_t holder, const std::vector<std::string>& arguments) const;
  bool Configure(size_t members, std::string& whyNot);

  pid_t bridge_ = -1;
  // Whether the bridge's holder made a user namespace of its own, which the rig's other
  // processes join.
  bool ownUserNamespace_ = false;
  std::vector<pid_t> members_;
};

}  // namespace corv::testing
