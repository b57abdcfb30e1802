#pragma once
// Bringing an application forward, or launching it, by its bundle identifier (its desktop
// file id). A running application is one that holds its identifier as a name on the
// session bus, as D-Bus-activatable desktop applications do; bringing it forward and
// asking it to reopen its window is its org.freedesktop.Application.Activate.
// Not running, it is launched through its desktop entry.

#include <filesystem>
#include <functional>
#include <string>

#include "Mac/Common/OtherAdditions/NSWorkspace+LaunchArgs.h"

namespace sdbus {
class IConnection;
}

namespace Launch {

enum Outcome : long {
  kBroughtForwardOrLaunched = 0,
  kUnknownApplication = 1,
  kCannotAddressRunningApplication = 2,
};

// The session bus seen as a list of running applications.
class RunningApplications {
 public:
  virtual ~RunningApplications() = default;
  virtual bool isRunning(const std::string& bundleId) = 0;
  // Activate on the application's object; false when it could not be sent or failed.
  virtual bool activate(const std::string& bundleId) = 0;
};

class SessionBusApplications final : public RunningApplications {
 public:
  explicit SessionBusApplications(sdbus::IConnection& connection) : connection_(connection) {}
  bool isRunning(const std::string& bundleId) override;
  bool activate(const std::string& bundleId) override;
  // "com.corv.velmora" -> "/com/corv/velmora" ("-" becomes "_").
  static std::string objectPathFor(const std::string& bundleId);

 private:
  sdbus::IConnection& connection_;
};

// Launches a new instance from its desktop entry; its outcome is not waited for.
using LaunchNew = std::function<void(const std::filesystem::path& desktopEntry)>;

long applicationLaunchOrActivateWithBundle(const std::string& bundleId, RunningApplications& running,
                                           const corv::ApplicationLaunchTools& tools, const LaunchNew& launch);
// The same for the successor settings application, "com.corv.velmora", on the session bus.
long applicationLaunchOrActivateWithVelmora();

inline constexpr const char* kVelmoraBundleId = "com.corv.velmora";

}  // namespace Launch
