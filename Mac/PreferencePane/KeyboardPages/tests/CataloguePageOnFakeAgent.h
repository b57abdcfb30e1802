#pragma once
// A page of the keyboard page catalogue over the fake agent on a private bus, without the
// settings window: the registry holds the catalogue's classes (and those a test adds), the
// page is made through it for one device of the agent's with a product id, device type and
// variant of the test's, over the window's link to the agent, and shown in a stand-in of
// the window (PageWindowStandIn.h) that lists the agent's devices; it is laid out, its
// settings are read and the window's animations run out. The loop is a manual loop on a
// fake clock; the agent's calls so far are kept.

#include <gtest/gtest.h>

#include <QTest>

#include <map>
#include <memory>
#include <optional>
#include <set>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/CorvUIControls/UIClock.h"
#include "Mac/Daemon/app/tests/FakeDeviceObject.h"
#include "Mac/PreferencePane/AgentLink/DBusAgentBus.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/AppSS/AppSSPopupController.h"
#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Assignment/Capture/KeyboardGrab.h"
#include "Mac/PreferencePane/Assignment/EditorServices.h"
#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"
#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupViewController.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageClasses.h"
#include "Mac/PreferencePane/KeyboardPages/TouchVideoPage.h"
#include "Mac/PreferencePane/KeyboardPages/tests/PageWindowStandIn.h"
#include "Mac/PreferencePane/Pages/ControllerClassesFactory.h"
#include "Mac/PreferencePane/Pages/FixedPageClass.h"
#include "Mac/PreferencePane/tests/AgentSync.h"
#include "Mac/PreferencePane/tests/FakeChapterPlayer.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"
#include "Mac/PreferencePane/tests/RecordedLinks.h"
#include "Mac/PreferencePane/tests/ScriptedAgentBus.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Mac/PreferencePane/tests/TurnUntil.h"
#include "Mac/PreferencePane/tests/WindowLinkOnBus.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/plist/PropertyList.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/Patience.h"
#include "testing/agent/ServedAgent.h"

namespace plist {
// Failures show settings as their property-list text.
inline void PrintTo(const Dictionary& d, std::ostream* os) {
  const auto xml = writeXml(Value(d));
  *os << (xml ? xml.value() : std::string("(unprintable)"));
}
}  // namespace plist

namespace prefpane::testing {

class CataloguePageOnFakeAgent : public ::testing::Test {
 protected:
  // The size the pages are laid out for.
  static constexpr QSize kPageSize{900, 520};
  struct Device {
    std::uint32_t pid;
    std::int32_t type = 0;
    std::uint32_t extended = 0;
  };

  CataloguePageOnFakeAgent() { keyboardpages::registerKeyboardPages(pages); }
  void SetUp() override {
    if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    // The touch pages' movies play on a recording player.
    players.chapters = [this] { return std::make_unique<FakePlayer>(playerLog); };
    bus = std::make_unique<ipc::testing::PrivateBus>();
    paneBus = std::make_unique<DBusAgentBus>(loop, bus->address(), corv::testing::patience());
    paneNotifications = windowNotificationsOn(bus->address());
    link = windowLinkOn(loop, *paneBus, hostDefaults, folder.path());
    agent = std::make_unique<agent::testing::ServedAgent>(bus->address());
  }
  void TearDown() override {
    if (window) window->close();
    pagesShown_.clear();
    window.reset();
    paneNotifications.reset();
    link.reset();
    paneBus.reset();
    agent.reset();
  }

  // Adds the device with `settings` and opens the window on its page; the page, or null.
  template <class Page = DeviceViewController>
  Page* openOn(Device d, const plist::Dictionary& settings = {}) {
    addAgentDevice(d, settings);
    openWindowOverAgent();
    DeviceViewController* shown = showPage(d.pid);
    if (!shown) return nullptr;
    shown->view()->resize(kPageSize);
    shown->view()->show();
    shown->refreshSettings();
    syncWithAgent();
    // What the page's first showing put in the window's queue comes up (its shade faded in).
    settleWindow(driver, loop);
    return dynamic_cast<Page*>(shown);
  }
  // A page of `shown`'s class and device in the window, over a link that reaches no agent:
  // the page as it is while the agent cannot be reached. Its view is made and shown.
  template <class Page>
  std::unique_ptr<Page> unreachableTwinOf(const Page& shown, const EditorServices& noAgent) {
    std::unique_ptr<DeviceViewController> made =
        shown.pageClass().initWithNibNameModelIdModel(shown.nibName(), shown.modelId(), shown.model(), noAgent);
    std::unique_ptr<Page> twin(dynamic_cast<Page*>(made.get()));
    if (!twin) return nullptr;
    made.release();
    twin->setShell(window.get());
    twin->view()->resize(kPageSize);
    twin->view()->show();
    return twin;
  }
  // Opens the window (once) over the agent's devices as they are: it lists those the
  // registry has a page for.
  void openWindowOverAgent() {
    if (!window) {
      services_.emplace(EditorServices{*link, *keyboardGrabs, pluginTexts, *windowResources, nullptr, optionEditors,
                                       recordedLinks.links, packedLayouts, loop});
      window = std::make_unique<PageWindowStandIn>(PageWindowStandIn::Context{
          &loop, link.get(), windowResources, &recordedLinks.links, &hostDefaults, paneNotifications.get(),
          folder.path(), clock, controlTexts, deviceTours, featureTours, guidedTours, players});
      window->mainView()->resize(kPageSize);
      window->mainView()->show();
    }
    auto proxy = linkedProxyOf(loop, *link);
    ASSERT_NE(proxy, nullptr);
    for (const plist::Dictionary& record : proxy->getDeviceInfoList()) {
      const auto pid = static_cast<std::uint32_t>(record.getInteger("productId"));
      const auto type = static_cast<std::int32_t>(record.getInteger("deviceType"));
      if (window->findDeviceByPid(pid) || !pages.isSupportedPidWithDeviceType(pid, type)) continue;
      window->addDevice(
          std::make_shared<PrefDeviceModel>(PrefDeviceModel::createWithAKDevice(record, pages, *windowResources)));
    }
  }
  // Shows the page of a device the window lists; the page, or null.
  template <class Page>
  Page* switchTo(std::uint32_t pid) {
    auto* shown = dynamic_cast<Page*>(showPage(pid));
    if (shown) {
      shown->view()->resize(kPageSize);
      shown->view()->show();
    }
    return shown;
  }
  void addAgentDevice(Device d, const plist::Dictionary& settings) {
    agent::testing::FakeDeviceObject device;
    device.model = device.product = d.pid;
    device.unit = 0x1A2B0000 + d.pid;
    device.extended = d.extended;
    device.bus = 2;
    device.path = "sim:receiver/" + std::to_string(d.pid);
    device.name = "Test Keyboard";
    device.serial = "SN-" + std::to_string(d.pid);
    device.firmware = "RQM 1.2.3";
    device.identity = agent::testing::FakeDeviceObject::TypeAndName{d.type, "Test Keyboard"};
    agent->onLoop([&] { agent->rig().api->addDevice(device); });
    if (!settings.contains(kDaemonKeyProfilesEnabled)) withoutProfilesSwitch_.insert(d.pid);
    const std::uint32_t unit = device.unit;
    agent->onLoop([&] {
      agent->rig().devices.servedModelIds.insert(d.pid);
      agent->rig().api->setDeviceSettingsUnitIdSettings(d.pid, unit, settings);
    });
  }
  // Waits until the agent has taken every call sent before (AgentSync.h).
  void syncWithAgent() { syncWithAgentOf(loop, *link); }
  template <class Pred>
  bool turnUntil(Pred done) {
    return prefpane::testing::turnUntil(loop, done);
  }
  // Forgets the agent's calls so far, once every call sent before has arrived.
  void clearAgentCalls() {
    syncWithAgent();
    agent->clearCalls();
  }
  // The agent's calls of a name since the last clear.
  std::vector<agent::testing::ServedAgent::RecordedCall> calls(const char* name) {
    syncWithAgent();
    return agent->recordedCalls(name);
  }
  // The whole-settings writes of the page since the last clear.
  std::vector<plist::Dictionary> settingsWrites() {
    std::vector<plist::Dictionary> writes;
    for (const auto& call : calls("setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroupRefreshContext"))
      if (const plist::Dictionary* d = call.arguments.at(2).asDict()) writes.push_back(*d);
    return writes;
  }
  // The writes of single entries (setDeviceSettings:unitId:settings:) for `pid` since the
  // last clear, without the window's own count of its restarts and without the
  // application-specific settings' first look at a device whose settings lack their switch
  // (the settings written back with the switch off, once: profilesSwitchCreations()).
  std::vector<plist::Dictionary> plainWrites(std::uint32_t pid) {
    std::vector<plist::Dictionary> writes;
    bool switchCreated = false;
    for (const plist::Dictionary& d : allPlainWrites(pid)) {
      if (d.size() == 1 && d.contains("deviceUIRestartedCount")) continue;
      if (!switchCreated && createsProfilesSwitch(pid, d)) {
        switchCreated = true;
        continue;
      }
      writes.push_back(d);
    }
    return writes;
  }
  // The application-specific settings' writes that create their switch, off, for `pid`.
  std::vector<plist::Dictionary> profilesSwitchCreations(std::uint32_t pid) {
    std::vector<plist::Dictionary> writes;
    for (const plist::Dictionary& d : allPlainWrites(pid))
      if (createsProfilesSwitch(pid, d)) writes.push_back(d);
    return writes;
  }

  // Every single-entry write for `pid` since the last clear.
  std::vector<plist::Dictionary> allPlainWrites(std::uint32_t pid) {
    std::vector<plist::Dictionary> writes;
    for (const auto& call : calls("setDeviceSettingsUnitIdSettings")) {
      const plist::Dictionary* d = call.arguments.at(2).asDict();
      const auto product = call.arguments.at(0).asInt64();
      if (d && product && *product == pid) writes.push_back(*d);
    }
    return writes;
  }
  bool createsProfilesSwitch(std::uint32_t pid, const plist::Dictionary& write) const {
    const plist::Value* on = write.get(kDaemonKeyProfilesEnabled);
    return withoutProfilesSwitch_.count(pid) && on && on->asBool() == false;
  }

  // The registry: the keyboard catalogue's classes and those a test adds before opening.
  ControllerClassesFactory pages;
  WindowKeyboardGrabs windowKeyboardGrabs;
  KeyboardGrabMaker* keyboardGrabs = &windowKeyboardGrabs;  // the capture fields' grabs: the window's own
  PluginLocalizedStringReader pluginTexts;                  // the plug-in texts
  const AssignmentOptionsControllerFactory optionEditors = AssignmentOptionsControllerFactory::withWindowEditors();
  std::set<std::string> packedLayouts;  // the mouse pages' packed layouts: none on these pages
  // What the window is made with, set before it opens: its device tours, its features'
  // presentations and its families' guided tours (empty: none), its pages' players.
  PageShell::DeviceTourOpener deviceTours;
  OnboardingOpener featureTours;
  GuidedTourMaker guidedTours;
  PagePlayers players;
  std::shared_ptr<const corv::ui::UIStrings> controlTexts = installedControlTexts();  // the texts its controls read
  // Its pictures and texts: none read (every text its key) or a test's own.
  const PaneResources* windowResources = &keylessResources();
  RecordedLinks recordedLinks;  // what its links open: recorded, never started
  corv::testing::TempDir folder;
  std::unique_ptr<ipc::testing::PrivateBus> bus;
  runloop::ManualRunLoop loop;
  defaults::UserDefaults hostDefaults{"com.corvane.brivel", folder / "defaults"};
  std::unique_ptr<DBusAgentBus> paneBus;
  std::unique_ptr<ipc::DBusNotificationCenter> paneNotifications;  // the window's distributed notifications
  std::unique_ptr<QBUIDaemonInterface> link;
  std::unique_ptr<agent::testing::ServedAgent> agent;
  std::unique_ptr<PageWindowStandIn> window;
  CapturedLog log;
  std::shared_ptr<corv::ui::ManualUIClock> clock = std::make_shared<corv::ui::ManualUIClock>();
  SteppedAnimationDriver driver;
  std::vector<std::string> playerLog;

 private:
  // The page of a listed device, made through the registry on its first showing and kept;
  // shown in the window. Null when the window lists no such device or it has no page.
  DeviceViewController* showPage(std::uint32_t pid) {
    if (!window) return nullptr;
    auto it = pagesShown_.find(pid);
    if (it == pagesShown_.end()) {
      const PageShell::DeviceRef model = window->findDeviceByPid(pid);
      if (!model) return nullptr;
      auto made = pages.createControllerFromPidWithDeviceTypeWithDeviceModel(pid, model->deviceType, model, *services_);
      if (!made) return nullptr;
      it = pagesShown_.emplace(pid, std::move(made)).first;
    }
    window->show(*it->second);
    return it->second.get();
  }

  // The devices added without the application-specific settings' switch in their settings.
  std::set<std::uint32_t> withoutProfilesSwitch_;
  std::optional<EditorServices> services_;
  std::map<std::uint32_t, std::unique_ptr<DeviceViewController>> pagesShown_;
};

}  // namespace prefpane::testing
