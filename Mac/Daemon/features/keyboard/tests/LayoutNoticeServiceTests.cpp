// The Windows-layout notice through the desktop's notification service (python3-dbusmock's
// notification daemon on a private bus, driven by the agent's main loop): shown once per
// presence of the keyboard, with its "about" action; the service's ActionInvoked "about"
// opens the help page.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "Mac/Daemon/features/keyboard/QB4530FeatureImplementation.h"
#include "Mac/Daemon/features/tests/FeatureScenarioRig.h"
#include "Platform/desktop/FreedesktopNotifications.h"
#include "Platform/desktop/Launcher.h"
#include "Platform/desktop/tests/RequestedNotices.h"
#include "Platform/ipc/BusDriver.h"
#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Simulator/DualPlatformFeature.h"

namespace {

class LayoutNoticeService : public agent_testing::FeatureScenarioRig {
 protected:
  LayoutNoticeService() : FeatureScenarioRig("layout-notice-service") {}
  void SetUp() override {
    FeatureScenarioRig::SetUp();
    if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    bus = std::make_unique<ipc::testing::PrivateBus>();
    daemon = std::make_unique<ipc::testing::DbusMockTemplate>(bus->address(), "notification_daemon");
    ASSERT_TRUE(daemon->waitForName("org.freedesktop.Notifications"));
    connection = sdbus::createSessionBusConnectionWithAddress(bus->address());
    driver = std::make_unique<ipc::BusDriver>(*connection, mainLoop, [](const std::string&) {});
    notices = std::make_unique<desktop::FreedesktopNotifications>(*connection, "CorvMgrDaemon",
                                                                  [this] { driver->refresh(); });
    services->notifications = notices.get();
    services->launcherUsed = &launcher;
    services->resources = dataDir + "/resources";
    std::filesystem::create_directories(services->resources);
    std::ofstream(services->resources + "/local-corvane_keyboard_select-en.html") << "<p>layout</p>";
  }
  void TearDown() override {
    FeatureScenarioRig::TearDown();
    notices.reset();
    driver.reset();
    connection.reset();
  }
  // The Notify calls the daemon received (their action lists).
  std::vector<std::vector<std::string>> notifyActions() {
    std::vector<std::vector<std::string>> actions;
    for (auto& notice : desktop::testing::requestedNotices(*daemon)) actions.push_back(std::move(notice.actions));
    return actions;
  }
  bool waitForNotices(std::size_t count) {
    return runMainUntil([&] { return notifyActions().size() >= count; });
  }

  std::unique_ptr<ipc::testing::PrivateBus> bus;
  std::unique_ptr<ipc::testing::DbusMockTemplate> daemon;
  std::unique_ptr<sdbus::IConnection> connection;
  std::unique_ptr<ipc::BusDriver> driver;
  std::unique_ptr<desktop::FreedesktopNotifications> notices;
  desktop::RecordingLauncher launcher;
  std::shared_ptr<sim::Guarded<uint8_t>> platform = std::make_shared<sim::Guarded<uint8_t>>(1);
};

TEST_F(LayoutNoticeService, ShownOncePerPresenceAndItsAboutActionOpensThePage) {
  Model model = makeModel(0x4082, {sim::dualPlatformFeature(platform)});
  auto* impl = connectedImplementation<QB4530FeatureImplementation>(model);
  ASSERT_TRUE(impl);
  impl->onConnected(false);
  ASSERT_TRUE(waitForNotices(1));
  EXPECT_EQ(notifyActions()[0], (std::vector<std::string>{"default", "", "about", "About"}));

  // Reconnected in the same layout: no second notice. The about action, as the service
  // sends it, opens the page.
  impl->onDisconnected();
  impl->onConnected(true);
  auto mock = sdbus::createProxy(daemon->connection(), "org.freedesktop.Notifications",
                                 "/org/freedesktop/Notifications");
  mock->callMethod("EmitSignal")
      .onInterface("org.freedesktop.DBus.Mock")
      .withArguments("org.freedesktop.Notifications", "ActionInvoked", "us",
                     std::vector<sdbus::Variant>{sdbus::Variant(std::uint32_t(1)), sdbus::Variant(std::string("about"))});
  ASSERT_TRUE(runMainUntil([&] { return !launcher.launches.empty(); }));
  EXPECT_EQ(launcher.launches[0].at(0), "xdg-open");
  EXPECT_EQ(notifyActions().size(), 1u);

  // Removed and back: shown again.
  impl->onDeviceRemoved();
  impl->onPlatformChangeEvent(1);
  ASSERT_TRUE(waitForNotices(2));
}

}  // namespace
