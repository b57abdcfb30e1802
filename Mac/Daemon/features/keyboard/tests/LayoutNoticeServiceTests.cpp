// The Windows-layout notice through the desktop's notification service (python3-dbusmock's
// notification daemon on a private bus, driven by the agent's main loop): shown once per
// presence of the keyboard, with its "about" action; the service's ActionInvoked "about"
// opens the help page, through the desktop's launcher as GNOME and XFCE run it.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Daemon/features/keyboard/QB4530FeatureImplementation.h"
#include "Mac/Daemon/features/tests/FeatureScenarioRig.h"
#include "Platform/desktop/FreedesktopNotifications.h"
#include "Platform/desktop/Launcher.h"
#include "Platform/desktop/SpawnLauncher.h"
#include "Platform/desktop/tests/RequestedNotices.h"
#include "Platform/ipc/BusDriver.h"
#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/log/tests/PlatformLogLines.h"
#include "Simulator/DualPlatformFeature.h"
#include "testing/ShellWord.h"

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
  // The service says the user chose the notice's "about" action.
  void chooseAbout(std::uint32_t notice) {
    auto mock = sdbus::createProxy(daemon->connection(), "org.freedesktop.Notifications",
                                   "/org/freedesktop/Notifications");
    mock->callMethod("EmitSignal")
        .onInterface("org.freedesktop.DBus.Mock")
        .withArguments("org.freedesktop.Notifications", "ActionInvoked", "us",
                       std::vector<sdbus::Variant>{sdbus::Variant(notice), sdbus::Variant(std::string("about"))});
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
  chooseAbout(1);
  ASSERT_TRUE(runMainUntil([&] { return !launcher.launches.empty(); }));
  EXPECT_EQ(launcher.launches[0].at(0), "xdg-open");
  EXPECT_EQ(notifyActions().size(), 1u);

  // Removed and back: shown again.
  impl->onDeviceRemoved();
  impl->onPlatformChangeEvent(1);
  ASSERT_TRUE(waitForNotices(2));
}

// xdg-open on GNOME and XFCE hands the URL to gio, which takes all of a file URL, a query
// too, for the file's name, and ends with status 4 when it cannot open it. A stand-in on
// PATH does the same: it asks gio for the file, notes "found <URL>" or "missing <URL>", and
// ends with 4 without one; with a file "fail" beside it, it notes "failed <URL>" and ends
// with 4. PATH is set before the rig starts any thread and given back after they ended.
class LayoutNoticeThroughTheDesktopsLauncher : public LayoutNoticeService {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/corvane-xdg-open-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    bin = pattern;
    const std::string notes = corv::testing::shellWord(opened().string());
    const std::string failMark = corv::testing::shellWord((bin / "fail").string());
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\n"
                                    << "if [ -e " << failMark << " ]; then printf 'failed %s\\n' \"$1\" >> " << notes
                                    << "; exit 4; fi\n"
                                    << "if /usr/bin/gio info \"$1\" >/dev/null 2>&1; then printf 'found %s\\n' \"$1\" >> "
                                    << notes << "; else printf 'missing %s\\n' \"$1\" >> " << notes << "; exit 4; fi\n";
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    savedPath = path ? path : "/usr/bin:/bin";
    setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);
    LayoutNoticeService::SetUp();
  }
  void TearDown() override {
    LayoutNoticeService::TearDown();
    if (!savedPath.empty()) setenv("PATH", savedPath.c_str(), 1);
    std::filesystem::remove_all(bin);
  }
  std::filesystem::path opened() const { return bin / "opened.txt"; }
  std::vector<std::string> openedLines() const {
    std::ifstream in(opened());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::filesystem::path bin;
  std::string savedPath;
};

// The page of the user's language and region (ja_JP), as the agent ships it, is a file gio
// finds; a launcher that fails is logged by the agent's launcher.
TEST_F(LayoutNoticeThroughTheDesktopsLauncher, TheHelpPageIsAFileItOpensAndAFailureIsLogged) {
  if (!std::filesystem::exists("/usr/bin/gio")) GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
  platform_log::testing::PlatformLogLines log;
  const auto launcherLines = [&] {
    std::vector<std::string> lines;
    for (const std::string& line : log.lines())
      if (line.find("xdg-open") != std::string::npos) lines.push_back(line);
    return lines;
  };
  desktop::SpawnLauncher desktopLauncher;
  services->launcherUsed = &desktopLauncher;
  services->resources = CORV_AGENT_BUILD_RESOURCES;
  services->locale = "ja_JP";
  Model model = makeModel(0x4082, {sim::dualPlatformFeature(platform)});
  auto* impl = connectedImplementation<QB4530FeatureImplementation>(model);
  ASSERT_TRUE(impl);
  impl->onConnected(false);
  ASSERT_TRUE(waitForNotices(1));
  chooseAbout(1);
  const bool ran = runMainUntil([&] { return openedLines().size() == 1; });
  desktopLauncher.waitForAll();
  ASSERT_TRUE(ran);
  EXPECT_EQ(openedLines()[0].rfind("found file://", 0), 0u) << openedLines()[0];
  EXPECT_NE(openedLines()[0].find("local-corvane_keyboard_select-ja"), std::string::npos) << openedLines()[0];
  EXPECT_EQ(launcherLines(), std::vector<std::string>{});

  // A launcher that could not open the page: its status is in the log.
  std::ofstream(bin / "fail") << "";
  impl->showLayoutWebPage();
  desktopLauncher.waitForAll();
  ASSERT_EQ(openedLines().size(), 2u);
  EXPECT_EQ(openedLines()[1].rfind("failed file://", 0), 0u) << openedLines()[1];
  EXPECT_EQ(launcherLines(), std::vector<std::string>{"xdg-open ended with status 4"});
}

}  // namespace
