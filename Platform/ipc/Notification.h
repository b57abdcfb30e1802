#pragma once
// A distributed notification: a name, an optional object (a string; empty for none) and
// a property-list dictionary of user info.

#include <string>

#include "Platform/plist/Value.h"

namespace ipc {

struct Notification {
  std::string name;
  std::string object;
  plist::Dictionary userInfo;

  bool operator==(const Notification&) const = default;
};

}  // namespace ipc
