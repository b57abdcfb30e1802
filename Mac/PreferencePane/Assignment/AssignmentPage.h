#pragma once
// What the assignment room asks of the device page the window shows: its product and
// variant, the application profile and settings group being edited, and the report of a new
// master pointer speed set in an editor. The device pages implement it (their base,
// DeviceViewController); the window hands the page it shows out through AssignmentWindow.
//
// May call: nothing (an interface).

#include <cstdint>
#include <string>

#include "Platform/plist/Value.h"

namespace prefpane {

class AssignmentPage {
 public:
  virtual std::uint32_t modelId() const = 0;
  virtual std::uint32_t extendedModelId() const = 0;
  // The application profile being edited (empty: all applications) and the settings group.
  virtual const std::string& configuredProfilePath() const = 0;
  virtual const std::string& configuredSettingsGroup() const = 0;
  // An editor set the device's master pointer speed ("TrackingSpeed", "DevicePid"): a page
  // that shows that speed follows it, the others ignore it.
  virtual void masterTrackingSpeedChangeNotification(const plist::Dictionary& userInfo) = 0;

 protected:
  ~AssignmentPage() = default;
};

}  // namespace prefpane
