#pragma once
// A program of another user (python3-dbusmock, run as nobody) that holds the settings
// window's host name on a bus every user reaches and would take HandOver: what a second
// start of the window and the agent must not hand anything to. Needs root to start.

#include <sdbus-c++/sdbus-c++.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>

#include "Mac/PreferencePane/host/HostInstance.h"
#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/MockCalls.h"

namespace brivel::testing {

class OtherUsersHost {
 public:
  static constexpr uid_t kUid = 65534;  // nobody

  // Why it cannot run here, or empty.
  static std::string unavailableReason() {
    if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) return why;
    if (::geteuid() != 0)
      return "starting a process as a second user needs root (in a user namespace of its own the bus still sees this "
             "same user)";
    return {};
  }

  explicit OtherUsersHost(const std::string& address)
      : mock_(address, {HostInstance::kBusName, HostInstance::kObjectPath, HostInstance::kInterface}, kUid) {
    if (!mock_.waitForName(HostInstance::kBusName)) return;
    sdbus::createProxy(mock_.connection(), HostInstance::kBusName, HostInstance::kObjectPath)
        ->callMethod("AddMethod")
        .onInterface("org.freedesktop.DBus.Mock")
        .withArguments(std::string(HostInstance::kInterface), std::string("HandOver"), std::string("v"),
                       std::string(""), std::string(""));
    sdbus::createProxy(mock_.connection(), "org.freedesktop.DBus", "/org/freedesktop/DBus")
        ->callMethod("GetNameOwner")
        .onInterface("org.freedesktop.DBus")
        .withArguments(std::string(HostInstance::kBusName))
        .storeResultsTo(uniqueName_);
  }

  // Whether it holds the name and takes HandOver.
  bool ready() const { return !uniqueName_.empty(); }
  // Its unique name on the bus.
  const std::string& uniqueName() const { return uniqueName_; }
  // Whether HandOver reached it.
  bool wasHandedOver() {
    return !ipc::testing::recordedCallsOf(mock_, HostInstance::kBusName, HostInstance::kObjectPath, "HandOver")
                .empty();
  }

 private:
  ipc::testing::DbusMockTemplate mock_;
  std::string uniqueName_;
};

}  // namespace brivel::testing
