// The newcomer check, keyboard half: what a newcomer sees beside scripts/run, which pairs
// the simulated mouse and three keyboards (the devices are read from the script itself, so
// the check follows what it pairs). The agent runs as a process on private buses with the
// simulated receiver. The window from its desktop entry, on a private X server, lists the
// keyboards beside the mouse; its screenshot goes to <build>/screenshots/24/newcomer.png.
// The window in process over the same agent opens the keyboard 0x6B35B's page from its
// tile, and a task chosen in a key's popup (over the model's agent defaults) is stored by
// the agent.

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

#include "Platform/desktop/DesktopEntry.h"
#include "Mac/Common/tests/PrivateXServer.h"
#include "Mac/CorvUIControls/UIClock.h"
#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Mac/PreferencePane/KeyboardPages/HotspotKeyboardPage.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Selector/DeviceSelectorController.h"
#include "Mac/PreferencePane/tests/AssignmentPopupRows.h"
#include "Mac/PreferencePane/tests/DesktopProcess.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Mac/PreferencePane/tests/WindowOnRealAgent.h"
#include "Mac/PreferencePane/tests/XWindowShot.h"
#include "Platform/plist/File.h"
#include "generated/CorvTreePaths.h"

namespace prefpane::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::uint32_t kKeyboard = 0x6B35B;

// The simulator's device arguments in scripts/run: each --device and --model with its value,
// from the simulator's command line (up to its first line without a continuation).
std::vector<std::string> devicesScriptsRunPairs() {
  const std::string script = readText(fs::path(CORV_SOURCE_DIR) / "scripts/run");
  const std::size_t start = script.find("\"$simulator\" --dir");
  if (start == std::string::npos) return {};
  std::size_t end = start;
  while ((end = script.find('\n', end)) != std::string::npos && end > 0 && script[end - 1] == '\\') ++end;
  const std::string command = script.substr(start, end == std::string::npos ? std::string::npos : end - start);
  std::vector<std::string> arguments;
  const std::regex option(R"re(--(device|model) "([^"]+)")re");
  for (auto it = std::sregex_iterator(command.begin(), command.end(), option); it != std::sregex_iterator(); ++it) {
    arguments.push_back("--" + (*it)[1].str());
    arguments.push_back((*it)[2].str());
  }
  return arguments;
}

// The name scripts/run gives the device of a product id, or "".
std::string nameOf(const std::vector<std::string>& arguments, const char* productId) {
  for (const std::string& argument : arguments) {
    const std::size_t at = argument.find(std::string(":") + productId + ":");
    if (at != std::string::npos) return argument.substr(at + std::strlen(productId) + 2);
  }
  return {};
}

// The agent on private buses with the simulated receiver holding scripts/run's devices.
class BesideScriptsRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    devices = devicesScriptsRunPairs();
    ASSERT_GE(devices.size(), 8u) << "scripts/run pairs a mouse and three keyboards";
    ASSERT_FALSE(nameOf(devices, "0x6B35B").empty());
    fs::create_directories(home / "hid");
    receiver = std::make_unique<agent::testing::ControlledReceiver>(home / "hid", devices);
    ASSERT_TRUE(receiver->ready());
    buses = std::make_unique<agent::testing::AgentBuses>();
    notes = std::make_unique<agent::testing::NotificationLog>(buses->session.address());
    agentProcess = std::make_unique<agent::testing::AgentProcess>(
        home, buses->session.address(), buses->system.address(), "agent.log", (home / "hid").string());
    ASSERT_TRUE(notes->waitFor(agent::kNotificationDaemonLaunched)) << agentProcess->log();
    client = std::make_unique<ipc::DaemonAccessClient>(buses->session.address());
    ASSERT_TRUE(agentListsDevices(*client, devices.size() / 2, agent::testing::kGuard)) << agentProcess->log();
  }
  void TearDown() override {
    if (!agentProcess) return;
    client.reset();
    agentProcess->signal(SIGTERM);
    EXPECT_EQ(agentProcess->wait(), 0);
  }

  corv::testing::TempDir home;
  std::vector<std::string> devices;
  std::unique_ptr<agent::testing::ControlledReceiver> receiver;
  std::unique_ptr<agent::testing::AgentBuses> buses;
  std::unique_ptr<agent::testing::NotificationLog> notes;
  std::unique_ptr<agent::testing::AgentProcess> agentProcess;
  std::unique_ptr<ipc::DaemonAccessClient> client;
};

TEST_F(BesideScriptsRun, TheWindowFromItsDesktopEntryListsTheKeyboardsBesideTheMouse) {
  if (!fs::exists(corv::testing::kXvfb)) GTEST_SKIP() << "Xvfb is not installed";
  const auto entry = corv::DesktopEntry::find("com.corvane.Corv-Brivel.desktop",
                                              corv::DesktopEntryDirectories{{fs::path(CORV_BINARY_DIR) / "share"}});
  ASSERT_TRUE(entry);
  const auto command = entry->commandLine("C");
  ASSERT_TRUE(command && !command->empty());
  writeWindowLogSettings(home.path());
  corv::testing::PrivateXServer display("1024x768x24");
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  std::vector<std::string> settings{"DISPLAY=" + display.name(),
                                    "HOME=" + home.path().string(),
                                    "DBUS_SESSION_BUS_ADDRESS=" + buses->session.address(),
                                    "DBUS_SYSTEM_BUS_ADDRESS=" + buses->system.address(),
                                    "QT_QPA_PLATFORM=xcb",
                                    "CORV_PREFPANE_RESOURCES=" + std::string(CORV_PREFPANE_RESOURCES_DIR),
                                    "CORV_RESOURCE_KEY_FILE=" + std::string(CORV_RESOURCE_KEY_FILE),
                                    "LANG=en_US.UTF-8",
                                    "LC_ALL=",
                                    "LC_MESSAGES="};
  // The window presents its first sign-in onboarding in the web engine, whose sandbox does
  // not run for root (the tests' user here).
  if (::geteuid() == 0) settings.push_back("QTWEBENGINE_DISABLE_SANDBOX=1");
  // The X platform's and the web engine's libraries leave their allocations behind at exit;
  // the window's own code is leak-checked in process by the other tests.
  if (const char* sanitizer = std::getenv("ASAN_OPTIONS"))
    settings.push_back(std::string("ASAN_OPTIONS=") + sanitizer + ":detect_leaks=0");
  DesktopProcess window(*command, settings, home / "window.out");
  ASSERT_TRUE(window.running());

  XWindowShot x(display.name());
  ASSERT_TRUE(x.connected());
  unsigned long shown = 0;
  ASSERT_TRUE(waitFor([&] { return (shown = x.findViewableWindow("Corvane Brivel")) != 0; }))
      << readText(home / "window.out");
  // Every device listed, then the picture settled (it stays as it is).
  auto listed = [&](const std::string& line) { return readText(home / "window.out").find(line) != std::string::npos; };
  char keyboardLine[128];
  std::snprintf(keyboardLine, sizeof keyboardLine, "-- device: %s pid 0x%08x", nameOf(devices, "0x6B35B").c_str(),
                kKeyboard);
  EXPECT_TRUE(waitFor([&] { return listed(keyboardLine); })) << readText(home / "window.out");
  WindowPicture picture;
  int unchanged = 0;
  EXPECT_TRUE(waitFor([&] {
    const WindowPicture now = x.grab(shown);
    unchanged = !now.pixels.empty() && now == picture ? unchanged + 1 : 0;
    picture = now;
    return unchanged >= 5;
  }));
  ASSERT_FALSE(picture.pixels.empty());
  QImage image(picture.width, picture.height, QImage::Format_ARGB32);
  for (int row = 0; row < picture.height; ++row)
    for (int column = 0; column < picture.width; ++column)
      image.setPixel(column, row, picture.pixels[static_cast<std::size_t>(row * picture.width + column)]);
  fs::create_directories(CORV_PAGE_GRABS_DIR);
  EXPECT_TRUE(image.save(QString::fromStdString((fs::path(CORV_PAGE_GRABS_DIR) / "newcomer.png").string())));

  x.close(shown);
  EXPECT_EQ(window.waitForExit(), 0) << readText(home / "window.out");
  const std::string log = readText(home / "window.out");
  EXPECT_NE(log.find("-- the agent lists " + std::to_string(devices.size() / 2) + " devices"), std::string::npos)
      << log;
  for (const char* pid : {"0x6B35B", "0x6B350", "0x6B353", "0x2B030"})
    EXPECT_NE(log.find("-- device: " + nameOf(devices, pid)), std::string::npos) << pid << "\n" << log;
  for (std::uint32_t pid : {0x6B35Bu, 0x6B350u, 0x6B353u}) {
    char line[64];
    std::snprintf(line, sizeof line, " pid 0x%08x ", pid);
    EXPECT_NE(log.find(line), std::string::npos) << "a page for " << std::hex << pid << "\n" << log;
  }
}

TEST_F(BesideScriptsRun, AKeysChosenTaskReachesTheAgent) {
  auto clock = std::make_shared<corv::ui::ManualUIClock>();
  SteppedAnimationDriver driver;
  const PaneResources windowResources{fs::path(CORV_PREFPANE_RESOURCES_DIR), std::nullopt, corv::BrandDomains{}};
  WindowOnRealAgent window(buses->session.address(), home.path());
  window.resources = &windowResources;
  window.clock = clock;
  ASSERT_TRUE(window.open()) << agentProcess->log();
  std::unique_ptr<PrefsPane>& pane = window.pane;
  ASSERT_EQ(pane->currentPageId(), kDeviceSelectorViewPid);

  // Its tile beside the mouse's opens the keyboard's page.
  auto* selector = dynamic_cast<DeviceSelectorController*>(pane->currentViewController());
  ASSERT_NE(selector, nullptr);
  DeviceSelectorItemView* keyboardTile = nullptr;
  std::vector<std::uint32_t> tiles;
  for (DeviceSelectorItemView* tile : selector->deviceCollectionView()->tiles()) {
    tiles.push_back(tile->device()->modelId);
    if (tile->device()->modelId == kKeyboard) keyboardTile = tile;
  }
  for (std::uint32_t keyboard : {0x6B35Bu, 0x6B350u, 0x6B353u})
    EXPECT_NE(std::find(tiles.begin(), tiles.end(), keyboard), tiles.end()) << std::hex << keyboard;
  ASSERT_NE(keyboardTile, nullptr) << ::testing::PrintToString(tiles);
  QTest::mouseClick(keyboardTile, Qt::LeftButton, {}, keyboardTile->rect().center());
  ASSERT_TRUE(turnUntil(window.loop, [&] { return pane->currentPageId() == kKeyboard; })) << agentProcess->log();
  auto* page = dynamic_cast<keyboardpages::HotspotKeyboardPage*>(pane->currentViewController());
  ASSERT_NE(page, nullptr);
  EXPECT_STREQ(page->pageClass().name(), "XX_6b35bCTRL");
  page->view()->resize(keyboardpages::HotspotKeyboardPage::kPageWidth, keyboardpages::HotspotKeyboardPage::kPageHeight);
  driver.settle();

  // The agent's settings of the fresh simulated keyboard hold no key assignments yet: its
  // keys get the model's defaults as the agent builds them, stored through the agent.
  auto defaults = plist::readPropertyListFile(fs::path(CORV_ASSIGNMENT_GOLDEN_DIR) / "model-0x6b35b.plist");
  ASSERT_TRUE(defaults.ok());
  const plist::Dictionary* keys =
      defaults.value().asDict() ? defaults.value().asDict()->getDict("controlIDPreferences") : nullptr;
  ASSERT_NE(keys, nullptr);
  client->setDeviceSettingsUnitIdSettings(kKeyboard, page->unitId(),
                                          plist::Dictionary{{"controlIDPreferences", plist::Value(*keys)}});
  page->refreshDeviceSettings();
  // Volume up (control 0xE9): a task of its list other than its own, chosen in its popup.
  ASSERT_TRUE(turnUntil(window.loop, [&] { return page->controlEntry(0xE9) != nullptr; }))
      << plist::Value(page->dictPreferences).describe();
  const std::int64_t before = page->controlEntry(0xE9)->getInteger("currentAssignment", -1);
  clock->advance(1s);
  CorvaneBezierPathHotspotView* volumeUp = page->hotspotOutlet("FnVolumeUp");
  ASSERT_NE(volumeUp, nullptr);
  QTest::mouseClick(volumeUp, Qt::LeftButton, {}, volumeUp->rect().center());
  driver.advanceBy(0);
  AssignmentPopupViewControllerProtocol* popup = page->assignmentPopupViewController();
  ASSERT_NE(popup, nullptr);
  driver.settle();
  std::int64_t chosen = -1;
  for (std::int64_t task : listedTasks(popup))
    if (task != before && chosen < 0) chosen = task;
  ASSERT_GE(chosen, 0) << "listed: " << ::testing::PrintToString(listedTasks(popup));
  QWidget* row = rowOfTask(popup, chosen);
  ASSERT_NE(row, nullptr);
  clock->advance(1s);
  QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(6, row->height() / 2));
  driver.advanceBy(0);
  auto assignment = [&] {
    const plist::Dictionary stored = client->getDeviceSettingsUnitId(kKeyboard, page->unitId());
    const plist::Dictionary* controls = stored.getDict("controlIDPreferences");
    const plist::Dictionary* entry = controls ? controls->getDict("0xe9") : nullptr;
    return entry ? entry->getInteger("currentAssignment", -1) : -1;
  };
  EXPECT_TRUE(waitFor([&] { return assignment() == chosen; })) << "stored: " << assignment() << "\n"
                                                               << agentProcess->log();
  QTest::keyClick(popup->view(), Qt::Key_Escape);
  driver.settle(300);

  pane.reset();
}

}  // namespace
}  // namespace prefpane::testing
