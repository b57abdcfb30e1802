#pragma once
// A distributed notification: a name, an optional object (a string; empty for none) and
// a property-list dictionary of user info; received from the bus, also the process that
// posted it when the bus told it (a receiver that takes a notification from one process
// only compares it).

#include <sys/types.h>

#include <optional>
#include <string>

#include "Platform/plist/Value.h"

namespace ipc {

struct Notification {
  std::string name;
  std::string object;
  plist::Dictionary userInfo;
  std::optional<pid_t> senderProcess = std::nullopt;

  // The same notification, whoever posted it.
  bool operator==(const Notification& other) const {
    return name == other.name && object == other.object && userInfo == other.userInfo;
  }
};

}  // namespace ipc
