#pragma once
// System information of this platform: Linux (OSType 5) with the kernel's version, the
// user of $USER, and the pointer and displays of the desktop's screens. The main display
// is the primary monitor, else the first.

#include <memory>

#include "CrossPlatform/travex/lib/core_cpp/SystemInfo.h"
#include "Platform/pointer/Screens.h"

namespace corvane {

class SystemInfoMac : public SystemInfo {
 public:
  static constexpr int kOSTypeLinux = 5;
  static constexpr size_t kMaxMonitors = 10;

  // By default the X11 desktop of $DISPLAY.
  SystemInfoMac();
  explicit SystemInfoMac(std::shared_ptr<pointing::Screens> screens);

  int OSType() const override { return kOSTypeLinux; }
  // Major, minor and patch of the kernel's release (uname); 0.0.0.0 when it cannot be read.
  Version OSVersion() const override;
  std::string CurrentUserName() const override;
  // (0, 0) without a desktop.
  Point CursorPos() const override;
  // The main display; without displays one marked main with empty bounds.
  MonitorInfo GetMainMonitor() const override;
  // The first display whose bounds hold the point (the right and bottom edges belong to
  // the next display); on no display, one with empty bounds that is not main.
  MonitorInfo GetMonitor(const Point& point) override;
  // The first ten displays in the desktop's order.
  std::vector<MonitorInfo> GetMonitors() override;

  // The version of a kernel release text ("6.1.0-18-amd64" gives 6.1.0.0).
  static Version ReleaseVersion(const std::string& release);

 private:
  std::shared_ptr<pointing::Screens> screens_;
};

}  // namespace corvane
