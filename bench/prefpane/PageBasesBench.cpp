// The device page bases: making and filling the tests' mouse page with 20 hotspots (its
// view, its settings, every hotspot's label text, the fade-in chain run to its end on a
// stepped clock), and a settings-changed notification read again from the fake agent on a
// private bus and painted.

#include <benchmark/benchmark.h>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/app/tests/FakeDeviceObject.h"
#include "Mac/PreferencePane/AgentLink/DBusAgentBus.h"
#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Assignment/Capture/KeyboardGrab.h"
#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/Pages/AgentValues.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Mac/PreferencePane/tests/TestMousePage.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/agent/ServedAgent.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"
#include "Mac/PreferencePane/tests/RecordedLinks.h"
#include "Mac/PreferencePane/tests/WindowLinkOnBus.h"

namespace {

using namespace prefpane;
using namespace prefpane::testing;

constexpr int kHotspots = 20;
FixedPageClass benchMouseClass{{"BenchMousePage", {0x4082}, {3}, 1, {}, {}}};

plist::Dictionary twentyAssignments() {
  plist::Dictionary controls;
  for (int tag = 1; tag <= kHotspots; ++tag)
    controls.set(agentvalues::controlKey(0x4F + tag), plist::Value::dict({{"currentAssignment", tag % 2 ? 58 : 10}}));
  return plist::Dictionary{{"controlIDPreferences", plist::Value(controls)}, {"trackingSpeed", 40}};
}

void MousePageWith20HotspotsOpenedAndFilled(benchmark::State& state) {
  SteppedAnimationDriver driver;
  const plist::Dictionary settings = twentyAssignments();
  NoAgentLink noAgent;
  for (auto _ : state) {
    TestMousePage page("BenchMousePage", 0x4082, nullptr, benchMouseClass, noAgent.services, kHotspots);
    page.view()->resize(kTestPageWidth, kTestPageHeight);
    page.refreshDeviceSettings(settings);
    for (int tag = 1; tag <= kHotspots; ++tag) page.showLabelTextFieldForHotspotTagShow(tag, true);
    page.viewDidSlideOnScreen();
    for (int step = 0; step < kHotspots + 4; ++step) driver.advanceBy(115);
    benchmark::DoNotOptimize(page.hotspot(kHotspots)->isHidden());
  }
}
BENCHMARK(MousePageWith20HotspotsOpenedAndFilled)->Unit(benchmark::kMillisecond);

void SettingsChangeReadAgainAndPainted(benchmark::State& state) {
  if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  corv::testing::TempDir folder;
  ipc::testing::PrivateBus bus;
  agent::testing::ServedAgent agent{bus.address()};
  agent::testing::FakeDeviceObject mouse;
  mouse.model = mouse.product = 0x4082;
  mouse.unit = 0x1A2B4082;
  mouse.extended = 1;
  mouse.bus = 2;
  mouse.path = "sim:receiver/16514";
  mouse.name = "Bench Mouse";
  mouse.identity = agent::testing::FakeDeviceObject::TypeAndName{3, "Bench Mouse"};
  agent.onLoop([&] {
    agent.rig().api->addDevice(mouse);
    agent.rig().api->setDeviceSettingsUnitIdSettings(0x4082, mouse.unit, twentyAssignments());
  });
  runloop::ManualRunLoop loop;
  defaults::UserDefaults hostDefaults{"com.corvane.brivel", folder / "defaults"};
  DBusAgentBus paneBus{loop, bus.address(), std::chrono::seconds(10)};
  QBUIDaemonInterface link({&loop, &paneBus, &hostDefaults, folder / "daemon.plist"});
  // The window makes its pages once its link is made.
  if (!prefpane::testing::linkedProxyOf(loop, link)) {
    state.SkipWithError("the agent does not answer");
    return;
  }
  auto model = std::make_shared<PrefDeviceModel>();
  model->modelId = 0x4082;
  model->unitId = mouse.unit;
  model->deviceType = 3;
  WindowKeyboardGrabs keyboardGrabs;
  PluginLocalizedStringReader pluginTexts;
  prefpane::testing::RecordedLinks recordedLinks;
  const auto optionEditors = AssignmentOptionsControllerFactory::withWindowEditors();
  const std::set<std::string> packedLayouts;  // the page builds from none
  TestMousePage page("BenchMousePage", 0x4082, model, benchMouseClass,
                     EditorServices{link, keyboardGrabs, pluginTexts, prefpane::testing::keylessResources(), nullptr,
                                    optionEditors, recordedLinks.links, packedLayouts, loop},
                     kHotspots);
  page.view()->resize(kTestPageWidth, kTestPageHeight);
  const plist::Dictionary notice{{"notificationType", 7},
                                 {"productId", plist::Value(0x4082u)},
                                 {"unitId", plist::Value(mouse.unit)},
                                 {"data", plist::Value::dict({{"specialKeyGestures", plist::Value::dict({})}})}};
  for (auto _ : state) {
    page.dataFromDaemonViaVC(notice);
    page.view()->repaint();
  }
  if (page.reads < static_cast<int>(state.iterations())) state.SkipWithError("the page did not read its settings");
}
BENCHMARK(SettingsChangeReadAgainAndPainted)->Unit(benchmark::kMillisecond);

}  // namespace
