#pragma once
// A page of the keyboard page catalogue shown by the window over the fake agent: the
// window's own registry (the catalogue's classes among them), one device of the agent's
// with a product id, device type and variant of the test's, its page the window's first,
// laid out and with its settings read; the agent's calls so far are kept.

#include <QTest>

#include <set>

#include "Mac/PreferencePane/AppSS/AppSSPopupController.h"
#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupViewController.h"
#include "Mac/PreferencePane/KeyboardPages/TouchVideoPage.h"
#include "Mac/PreferencePane/tests/FakeChapterPlayer.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"
#include "Platform/plist/PropertyList.h"

namespace plist {
// Failures show settings as their property-list text.
inline void PrintTo(const Dictionary& d, std::ostream* os) {
  const auto xml = writeXml(Value(d));
  *os << (xml ? xml.value() : std::string("(unprintable)"));
}
}  // namespace plist

namespace prefpane::testing {

class CataloguePageOnFakeAgent : public PaneOnFakeAgent {
 protected:
  // The size the pages are laid out for.
  static constexpr QSize kPageSize{900, 520};
  struct Device {
    std::uint32_t pid;
    std::int32_t type = 0;
    std::uint32_t extended = 0;
  };

  void SetUp() override {
    // The touch pages' movies play on a recording player.
    players.chapters = [this] { return std::make_unique<FakePlayer>(playerLog); };
    PaneOnFakeAgent::SetUp();
    if (IsSkipped()) return;
    windowClock = clock;
    startAgent();
  }

  // Adds the device with `settings` and opens the window on its page; the page, or null.
  template <class Page = DeviceViewController>
  Page* openOn(Device d, const plist::Dictionary& settings = {}) {
    addAgentDevice(d, settings);
    openWindowOverAgent();
    if (!turnUntil([&] { return pane->currentPageId() == d.pid; })) return nullptr;
    DeviceViewController* shown = pane->currentViewController();
    shown->view()->resize(kPageSize);
    shown->view()->show();
    shown->refreshSettings();
    syncWithAgent();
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
    twin->setShell(pane.get());
    twin->view()->resize(kPageSize);
    twin->view()->show();
    return twin;
  }
  // Opens the window on the agent's devices as they are.
  void openWindowOverAgent() {
    openWindow();
    loop.advance(PrefsPane::kFirstAgentCallDelay);
  }
  // Shows the page of a device the window lists (once it does); the page, or null.
  template <class Page>
  Page* switchTo(std::uint32_t pid) {
    if (!turnUntil([&] { return pane->findDeviceByPid(pid) != nullptr; })) return nullptr;
    pane->changeViewController(pid);
    if (!turnUntil([&] { return pane->currentPageId() == pid; })) return nullptr;
    auto* shown = dynamic_cast<Page*>(pane->currentViewController());
    if (shown) {
      shown->view()->resize(kPageSize);
      shown->view()->show();
    }
    return shown;
  }
  void addAgentDevice(Device d, const plist::Dictionary& settings) {
    agent::testing::FakeDeviceObject device = fakeMouse(d.pid, "Test Keyboard");
    device.identity = agent::testing::FakeDeviceObject::TypeAndName{d.type, "Test Keyboard"};
    device.extended = d.extended;
    addDevice(device);
    if (!settings.contains(kDaemonKeyProfilesEnabled)) withoutProfilesSwitch_.insert(d.pid);
    const std::uint32_t unit = device.unit;
    agent->onLoop([&] {
      agent->rig().devices.servedModelIds.insert(d.pid);
      agent->rig().api->setDeviceSettingsUnitIdSettings(d.pid, unit, settings);
    });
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

  // The devices added without the application-specific settings' switch in their settings.
  std::set<std::uint32_t> withoutProfilesSwitch_;
  std::shared_ptr<corv::ui::ManualUIClock> clock = std::make_shared<corv::ui::ManualUIClock>();
  SteppedAnimationDriver driver;
  std::vector<std::string> playerLog;
};

}  // namespace prefpane::testing
