#pragma once
// Who holds a well-known name of the bus: its owner's unique name and the user that
// connection runs as. Any connection may take a name nobody holds, and on a bus other
// users reach that may be another user's: a program that hands data to a name's owner, or
// reports on it, asks this first and talks to the unique name it checked.

#include <sys/types.h>

#include <optional>
#include <string>

namespace sdbus {
class IConnection;
}

namespace ipc {

struct NameOwner {
  std::string uniqueName;
  uid_t uid;
};

// Asks the bus (GetNameOwner, then GetConnectionUnixUser) and waits for its answers: for
// a program whose loop does not run yet or that waits anyway. nullopt when the name has no
// owner; throws sdbus::Error when the bus cannot tell.
std::optional<NameOwner> ownerOfName(sdbus::IConnection& connection, const std::string& name);

}  // namespace ipc
