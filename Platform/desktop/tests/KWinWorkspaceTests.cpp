// Virtual desktops and the shown desktop under KDE Plasma through KWin's bus interfaces,
// played on a private bus by a connection of the test's own that owns KWin's and the
// global shortcuts service's names: each step of a switch is one previousDesktop or
// nextDesktop call, show desktop invokes KWin's own shortcut by its name, and without KWin
// on the bus both answer that nothing was done.

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/desktop/KWinWorkspace.h"
#include "Platform/desktop/tests/ConnectionOnLoop.h"
#include "Platform/ipc/tests/PrivateBus.h"

namespace desktop {
namespace {

using testing::ConnectionOnLoop;

// KWin's desktop calls and its global shortcuts, recorded.
struct FakeKWinDesktops {
  explicit FakeKWinDesktops(ConnectionOnLoop& bus) : bus(bus) {
    bus.onLoop([&] {
      bus.connection->requestName(KWinWorkspace::kKWinName);
      bus.connection->requestName(KWinWorkspace::kShortcutsName);
      kwin = sdbus::createObject(*bus.connection, KWinWorkspace::kKWinObject);
      for (const char* method : {"previousDesktop", "nextDesktop"})
        kwin->registerMethod(method).onInterface(KWinWorkspace::kKWinInterface).implementedAs([this, method] {
          record(method);
        });
      kwin->finishRegistration();
      shortcuts = sdbus::createObject(*bus.connection, KWinWorkspace::kKWinShortcutsObject);
      shortcuts->registerMethod("invokeShortcut")
          .onInterface(KWinWorkspace::kShortcutsInterface)
          .implementedAs([this](const std::string& name) { record("invokeShortcut " + name); });
      shortcuts->finishRegistration();
      bus.driver->refresh();
    });
  }
  ~FakeKWinDesktops() {
    bus.onLoop([&] {
      shortcuts.reset();
      kwin.reset();
    });
  }
  void record(const std::string& call) {
    std::lock_guard lock(mutex);
    calls.push_back(call);
  }
  std::vector<std::string> recorded() {
    std::lock_guard lock(mutex);
    return calls;
  }

  ConnectionOnLoop& bus;
  std::unique_ptr<sdbus::IObject> kwin, shortcuts;
  std::mutex mutex;
  std::vector<std::string> calls;
};

TEST(KWinWorkspace, SwitchesStepByStepAndShowsTheDesktopByKWinsShortcutAndSaysWhenKWinIsAbsent) {
  if (const std::string why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  ipc::testing::PrivateBus bus;
  KWinWorkspace workspace(bus.address());
  EXPECT_FALSE(workspace.switchDesktopBy(1)) << "no KWin on the bus";
  EXPECT_FALSE(workspace.toggleShowingDesktop());

  ConnectionOnLoop kwinSide(bus.address());
  {
    FakeKWinDesktops kwin(kwinSide);
    EXPECT_TRUE(workspace.switchDesktopBy(-2));
    EXPECT_TRUE(workspace.switchDesktopBy(1));
    EXPECT_TRUE(workspace.switchDesktopBy(0));
    EXPECT_TRUE(workspace.toggleShowingDesktop());
    EXPECT_EQ(kwin.recorded(), (std::vector<std::string>{"previousDesktop", "previousDesktop", "nextDesktop",
                                                         "invokeShortcut Show Desktop"}));
  }
  kwinSide.stop();
}

}  // namespace
}  // namespace desktop
