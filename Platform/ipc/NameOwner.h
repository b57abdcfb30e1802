#pragma once
// Who holds a well-known name of the bus: its owner's unique name and the user that
// connection runs as. Any connection may take a name nobody holds, and on a bus other
// users reach that may be another user's: a program that hands data to a name's owner, or
// reports on it, asks this first and talks to the unique name it checked.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace sdbus {
class Error;
class IConnection;
class IProxy;
}  // namespace sdbus

namespace ipc {

struct NameOwner {
  std::string uniqueName;
  uid_t uid;
};

// Asks the bus (GetNameOwner, then GetConnectionUnixUser) and waits for its answers: for
// a program whose loop does not run yet or that waits anyway. nullopt when the name has no
// owner; throws sdbus::Error when the bus cannot tell.
std::optional<NameOwner> ownerOfName(sdbus::IConnection& connection, const std::string& name);

class SenderCheck;

// The same without waiting, for a connection driven by the caller's loop: GetNameOwner
// through `busProxy` (the bus's own object), then the owner's user through `check`.
// `done` gets the bus's error (the name has no owner among them) and no owner, or the
// owner's unique name and its user (nullopt when the bus cannot tell). Throws
// sdbus::Error when the call cannot be sent.
using NameOwnerFound =
    std::function<void(const sdbus::Error* error, const std::string& owner, std::optional<uid_t> uid)>;
void lookUpOwnerOfName(sdbus::IProxy& busProxy, SenderCheck& check, const std::string& name,
                       std::chrono::microseconds timeout, NameOwnerFound done);

}  // namespace ipc
