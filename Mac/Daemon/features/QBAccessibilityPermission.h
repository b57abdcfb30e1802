#pragma once
// Whether the agent may post input events for the user: on Linux, whether it can write to
// the uinput device. Waiters registered while it cannot are called once, in the order they
// came (on the run loop it is handed), as soon as a check finds the device writable; while any
// wait, the device is checked again every 5 seconds. A device unit is asked for access
// once: the record of the request is kept in the unit's settings.
//
// The agent's composition makes the one it serves (over /dev/uinput, or the injection log
// when one is set) and hands it to the services that ask; a services object handed none
// checks with one of its own.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/runloop/RunLoop.h"

class QBAccessibilityPermission {
 public:
  static constexpr std::chrono::seconds kRecheckInterval{5};
  static constexpr const char* kDaemonKeyAccessibilityRequestShown = "accessibilityRequestHasBeenShown";

  // The device units' settings the request record lives in, and the prompt that asks the
  // user for access; none set: the record stays in memory and the request is only logged.
  struct Services {
    std::function<std::optional<bool>(std::uint32_t modelId, std::uint32_t unitId)> requestShown;
    std::function<void(std::uint32_t modelId, std::uint32_t unitId)> recordRequestShown;
    std::function<void()> requestAccessibilityIfNeeded;
  };

  // The checks run on `loop`, which outlives the permission. With `postsToLog` the agent's
  // input events go to the injection log (CORV_INJECT_LOG) and never to uinput: access is
  // there whatever the device allows.
  explicit QBAccessibilityPermission(runloop::RunLoop& loop, std::string uinputPath = "/dev/uinput",
                                     bool postsToLog = false);
  ~QBAccessibilityPermission();
  QBAccessibilityPermission(const QBAccessibilityPermission&) = delete;
  QBAccessibilityPermission& operator=(const QBAccessibilityPermission&) = delete;

  void setServices(Services services) { services_ = std::move(services); }

  bool isAccessibilityApproved() const;
  // Marks the wait; `granted` (when given) runs once, after a later check finds access (not
  // at once when it is there now).
  void registerForAccessibilityResponse(std::function<void()> granted);
  // Runs the waiting responses at once when access is there now.
  void accessibilityCheck();
  // Runs the waiting responses, in order, when some caller waits.
  void handleAccessibilityGrant();
  bool accessibilityBlocked() const { return accessibilityBlocked_; }
  // Tells the user once per device what is missing; does nothing while access is there.
  void requestAccessibilityIfNeededForDeviceUnitId(std::uint32_t modelId, std::uint32_t unitId);

  std::size_t waiting() const { return waiters_.size(); }

 private:
  void recheck();

  runloop::RunLoop& loop_;
  std::string path_;
  bool postsToLog_ = false;
  Services services_;
  bool accessibilityBlocked_ = false;
  std::vector<std::function<void()>> waiters_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> told_;
  runloop::SourceRef timer_;
};
