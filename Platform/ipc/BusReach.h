#pragma once
// Who can reach a bus at all. A connection still on the bus is judged by its own
// credentials (SenderCheck.h); once a sender has left the bus, the bus can no longer say
// whose it was (dbus-daemon attaches no credentials to the messages it relays). What the
// kernel enforces still holds then, and is what is asked here: a bus is this user's alone
// when its daemon runs as this user and every socket it listens on is a named Unix socket
// that only this user may connect to (its real path, symbolic links resolved and each of
// its folders looked at as it is, passes a folder of this user that nobody else may search,
// or the socket itself is this user's and nobody else may write it). A daemon that listens
// anywhere else (an abstract socket, a TCP port, a second path others may reach), or whose
// process, folders or descriptors cannot be looked at, is not taken to be this user's
// alone. The superuser, who may act as this user anyway, is not counted.
//
// The daemon is the process the bus names as its own (GetConnectionUnixProcessID of
// org.freedesktop.DBus, asked once per connection): the process that made the socket we
// are connected through may be another (a service manager that handed it over). It is
// looked at through /proc: its user, its mount namespace (ours, or its paths would mean
// other folders), its descriptors and the sockets of its network namespace.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdbus {
class IConnection;
class IProxy;
}  // namespace sdbus

namespace ipc {

class BusReach {
 public:
  struct Answer {
    bool onlyThisUser = false;
    // Why not, for the log; empty when onlyThisUser.
    std::string why;
  };

  // For the bus on `connection`, asked for its process now, without waiting (so that the
  // answer is there when a sender gone before its look-up is judged, in the order of the
  // look-ups). `afterCall` (the driver's refresh) runs where something waits for the
  // answer. Lives on the connection's thread.
  BusReach(sdbus::IConnection& connection, std::function<void()> afterCall);
  ~BusReach();
  BusReach(const BusReach&) = delete;
  BusReach& operator=(const BusReach&) = delete;

  // Whether the bus has answered (or failed to) about its process.
  bool told() const { return told_; }
  // Runs `then` once told() holds: at once when it does, else on the connection's thread
  // as the answer comes (never after this object is gone).
  void whenTold(std::function<void()> then);
  // The answer now (not this user's alone before told()).
  Answer answer() const;

  // For the bus connected on `busFd` (a connected Unix socket) whose daemon is the
  // process `busProcess` (as our process table numbers it; none: the process that made
  // the socket).
  static Answer ofConnection(int busFd, std::optional<pid_t> busProcess);

 private:
  void ask();

  sdbus::IConnection& connection_;
  std::function<void()> afterCall_;
  std::unique_ptr<sdbus::IProxy> busProxy_;
  bool told_ = false;
  std::optional<pid_t> busProcess_;
  std::vector<std::function<void()>> waiting_;
};

}  // namespace ipc
