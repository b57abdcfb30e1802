#pragma once
// Whether the agent may post input events for the user: on Linux, whether it can write to
// the uinput device. Waiters registered while it cannot are called once (on the main run
// loop) as soon as a check finds the device writable; while any wait, the device is
// checked again every 5 seconds.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/runloop/RunLoop.h"

class QBAccessibilityPermission {
 public:
  static constexpr std::chrono::seconds kRecheckInterval{5};

  explicit QBAccessibilityPermission(std::string uinputPath = "/dev/uinput");
  ~QBAccessibilityPermission();
  QBAccessibilityPermission(const QBAccessibilityPermission&) = delete;
  QBAccessibilityPermission& operator=(const QBAccessibilityPermission&) = delete;

  // The agent's instance, over /dev/uinput.
  static QBAccessibilityPermission& shared();

  bool isAccessibilityApproved() const;
  // `granted` runs once, after a later check finds access (not at once when it is there now).
  void registerForAccessibilityResponse(std::function<void()> granted);
  // Tells the user once per device what is missing; does nothing while access is there.
  void requestAccessibilityIfNeededForDeviceUnitId(std::uint32_t modelId, std::uint32_t unitId);

  std::size_t waiting() const { return waiters_.size(); }

 private:
  void recheck();

  std::string path_;
  std::vector<std::function<void()>> waiters_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> told_;
  runloop::SourceRef timer_;
};
