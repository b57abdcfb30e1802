// CorvMgrUninstaller: removes the suite after the user's confirmation.

#include <memory>

#include "Platform/runloop/QtMainLoop.h"
#include "Mac/Common/Gui/QBDevicePowerCycleRequiredWindowController.h"
#include "Mac/Uninstaller/QtUninstallerWindows.h"
#include "Mac/Uninstaller/UninstallerApp.h"
#include "Mac/Uninstaller/UninstallerApplicationDelegate.h"
#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/ipc/InProcessNotificationCenter.h"

int main(int argc, char** argv) {
  setup::UninstallerApp app(argc, argv);
  runloop::QtMainLoop loop;
  runloop::RunLoop::setMain(&loop);

  std::unique_ptr<ipc::NotificationCenter> notifications;
  try {
    notifications = std::make_unique<ipc::DBusNotificationCenter>();
  } catch (const std::exception& e) {
    // Without a session bus the agent cannot report devices; the uninstall goes on.
    std::fprintf(stderr, "CorvMgrUninstaller: no session bus (%s)\n", e.what());
    notifications = std::make_unique<ipc::InProcessNotificationCenter>();
  }
  setup::QtUninstallerAlerts alerts;
  setup::SpawningCommandRunner commands;
  // The agent's power-cycle window, in its uninstall mode.
  auto powerCycle = corv::QBDevicePowerCycleRequiredWindowController::initForUninstall();
  // The brand's web domains its texts are branded with: it names none.
  setup::UninstallerApplicationDelegate delegate(loop, *notifications, setup::UninstallerSettings::forCurrentUser(),
                                                 corv::BrandDomains{}, alerts, commands, powerCycle.get(),
                                                 [&loop] { loop.stop(); });
  loop.perform([&delegate] { delegate.applicationDidFinishLaunching(); });
  loop.run();
  return 0;
}
