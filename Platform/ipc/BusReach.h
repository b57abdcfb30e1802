#pragma once
// Who can reach a bus at all. The bus daemon refuses a connection of a user its
// configuration does not admit, but once a sender has left the bus, the bus can no longer
// say whose it was (dbus-daemon attaches no credentials to the messages it relays). What
// the kernel enforces still holds then: a bus whose socket lies in a folder that no other
// user may enter, served by a daemon of this user, carries connections of this user only
// (and of the superuser, who may act as this user anyway).

#include <string>

namespace ipc {

class BusReach {
 public:
  struct Answer {
    bool onlyThisUser = false;
    // Why not, for the log; empty when onlyThisUser.
    std::string why;
  };

  // For the bus connected on `busFd` (a connected Unix socket).
  static Answer ofConnection(int busFd);
};

}  // namespace ipc
