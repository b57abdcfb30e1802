#pragma once
// The More Settings pages over the fake agent on a private bus: the window's link to it
// (on the fixture's loop), the window's distributed notifications on that bus, a manual
// loop on a fake clock, recording analytics, account, link opener and window-log switch,
// the general settings and the user's defaults in a temporary folder, and a device page on
// screen that counts its reloads.

#include <gtest/gtest.h>

#include <QApplication>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/AgentLink/DBusAgentBus.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageClasses.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsServices.h"
#include "Mac/PreferencePane/Pages/ControllerClassesFactory.h"
#include "Mac/PreferencePane/Pages/DeviceViewController.h"
#include "Mac/PreferencePane/Pages/FixedPageClass.h"
#include "Mac/PreferencePane/tests/ControlTexts.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"
#include "Mac/PreferencePane/tests/RecordedLinks.h"
#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/plist/File.h"
#include "Platform/runloop/FakeClock.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/agent/ServedAgent.h"
#include "testing/Patience.h"
#include "Mac/PreferencePane/tests/WindowLinkOnBus.h"

namespace prefpane::testing {

class RecordingMoreSettingsAnalytics final : public MoreSettingsAnalytics {
 public:
  void record(const std::string& name, const Send&) override { events.push_back(name); }
  bool analyticsEnabled() override { return optedIn; }
  void onUserOptedIn(bool optIn) override {
    optIns.push_back(optIn);
    optedIn = optIn;
  }
  std::vector<std::string> events;
  std::vector<bool> optIns;
  bool optedIn = false;
};

// The device page on screen: it counts the times it reloads its settings.
class ReloadCountingPage final : public DeviceViewController {
 public:
  using DeviceViewController::DeviceViewController;
  void refreshSettings() override { ++reloads; }
  int reloads = 0;
};

class MoreSettingsOnFakeAgent : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    bus = std::make_unique<ipc::testing::PrivateBus>();
    agent = std::make_unique<agent::testing::ServedAgent>(bus->address());
    // The products whose settings the tests write.
    agent->onLoop([&] {
      agent->rig().devices.servedModelIds = {0x2B365, 0x2B363, 0x6B35B, 0x6B361, 0x6B350, 0x6B33B, 0x6B012, 0x4082};
    });
    paneBus = std::make_unique<DBusAgentBus>(loop, bus->address(), corv::testing::patience());
    windowLink = std::make_unique<QBUIDaemonInterface>(
        QBUIDaemonInterface::Context{&loop, paneBus.get(), nullptr, folder / "com.corvane.manager.daemon.plist"});
    ASSERT_NE(prefpane::testing::linkedProxyOf(loop, *windowLink), nullptr);
    link = moreSettingsAgentOf(*windowLink);
    ASSERT_NE(link, nullptr) << "the window's link reaches the agent";
    ipc::DBusNotificationCenter::Options options;
    options.address = bus->address();
    notifications = std::make_unique<ipc::DBusNotificationCenter>(options);
    keyboardpages::registerKeyboardPages(registry);
    registry.registerViewControllerForPid(plainPage, 0x4082);
  }
  void TearDown() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    notifications.reset();
    link.reset();
    windowLink.reset();
    paneBus.reset();
    agent.reset();
  }

  // With the window's pictures and texts `resources` (none read, every text its key, by default).
  MoreSettingsServices services(const PaneResources& resources = keylessResources()) {
    MoreSettingsServices s{resources, loop, recordedLinks.links, folder.path(), installedControlTexts()};
    s.agent = [this]() -> MoreSettingsAgentRef { return connected ? link : nullptr; };
    s.notifications = notifications.get();
    s.analytics = &analytics;
    s.settingsChanged = [this](const QBSSO::Response& response) {
      ++accountReports;
      response(true, {}, {});
    };
    s.activeDevice = [this] { return device; };
    s.currentView = [this]() -> DeviceViewController* { return shownPage.get(); };
    s.xlogDefaultsFolder = folder / "defaults";
    s.enableWindowLog = [this](bool on) { windowLog.push_back(on); };
    s.now = [this] { return wallClock; };
    s.version = "10.26";
    s.registry = &registry;
    return s;
  }

  // A device as the window's list holds it.
  static std::shared_ptr<PrefDeviceModel> deviceModel(std::uint32_t pid, std::string serial, bool battery = true) {
    auto d = std::make_shared<PrefDeviceModel>();
    d->modelId = pid;
    d->extendedModelId = 2;
    d->unitId = 0x5A6B7C00;
    d->name = "Quorrin Keys";
    d->versionStringText = "RQK 61.02.B0011";
    d->deviceSerialNumber = std::move(serial);
    d->deviceCapabilities = battery ? 1 : 0;
    return d;
  }
  void showPageFor(std::uint32_t pid) {
    shownPage = std::make_unique<ReloadCountingPage>("TestPage", pid, device, plainPage, pageLink.services);
  }
  void writeGeneralSettings(const plist::Dictionary& settings) {
    ASSERT_TRUE(plist::writePropertyListFile(folder / "etc/corvane/com.corvane.manager.generalsettings.plist",
                                             plist::Value(settings)));
  }

  // What the agent holds now.
  plist::Dictionary stored(std::uint32_t pid, std::uint32_t unit) {
    plist::Dictionary out;
    agent->onLoop([&] { out = agent->rig().api->getDeviceSettingsUnitId(pid, unit); });
    return out;
  }
  void store(std::uint32_t pid, std::uint32_t unit, const plist::Dictionary& values) {
    agent->onLoop([&] { agent->rig().api->setDeviceSettingsUnitIdSettings(pid, unit, values); });
  }
  // The settings writes the agent took: (context, unit, dictionary).
  struct Write {
    std::uint32_t context;
    std::uint32_t unit;
    plist::Dictionary settings;
  };
  std::vector<Write> writes() {
    std::vector<Write> out;
    for (const auto& call : agent->recordedCalls("setDeviceSettingsUnitIdSettings"))
      if (call.arguments.size() == 3 && call.arguments[2].asDict())
        out.push_back({static_cast<std::uint32_t>(call.arguments[0].readInteger().value_or(-1)),
                       static_cast<std::uint32_t>(call.arguments[1].readInteger().value_or(-1)),
                       *call.arguments[2].asDict()});
    return out;
  }
  // Waits until the agent has taken every call sent before (calls of one connection are
  // served in order).
  void syncWithAgent() { link->IsRequestsQueueEmpty(); }
  template <class Pred>
  bool turnUntil(Pred done) {
    const auto deadline = std::chrono::steady_clock::now() + corv::testing::patience();
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      QCoreApplication::processEvents();
      if (loop.runOnce() == 0) std::this_thread::yield();
    }
    return true;
  }
  // Runs what the loop holds now and lets Qt deliver its posted actions.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::processEvents();
      loop.runUntilIdle();
    }
  }

  corv::testing::TempDir folder;
  std::unique_ptr<ipc::testing::PrivateBus> bus;
  std::unique_ptr<agent::testing::ServedAgent> agent;
  std::unique_ptr<DBusAgentBus> paneBus;
  std::unique_ptr<QBUIDaemonInterface> windowLink;
  MoreSettingsAgentRef link;  // the pages' agent, through the window's link
  bool connected = true;
  std::unique_ptr<ipc::DBusNotificationCenter> notifications;
  runloop::FakeClock clock;
  runloop::ManualRunLoop loop{clock};
  RecordingMoreSettingsAnalytics analytics;
  int accountReports = 0;
  RecordedLinks recordedLinks;  // what the pages' links opened
  std::vector<bool> windowLog;
  std::chrono::system_clock::time_point wallClock =
      std::chrono::system_clock::time_point(std::chrono::seconds(1'798'000'000));
  ControllerClassesFactory registry;
  FixedPageClass plainPage{{"PlainTestPage", {0x4082}, {}, 1, {}, {}}};
  std::shared_ptr<PrefDeviceModel> device;
  NoAgentLink pageLink;  // the shown page's own calls reach no agent; the sheet's go through the window's
  std::unique_ptr<ReloadCountingPage> shownPage;
};

}  // namespace prefpane::testing
