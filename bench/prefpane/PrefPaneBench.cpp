// The settings window against the fake agent on a private bus: from the pane's load to
// its first page (the link coming up, the device list built from two devices), and a
// page's write of a 50 KB settings dictionary (one-way) followed by a read that waits
// for the agent to have taken it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/app/tests/FakeDeviceObject.h"
#include "Mac/PreferencePane/AgentLink/DBusAgentBus.h"
#include "Mac/PreferencePane/Assignment/Capture/KeyboardGrab.h"
#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"
#include "Mac/PreferencePane/Pages/FixedPageClass.h"
#include "Mac/PreferencePane/PrefsPane.h"
#include "Mac/PreferencePane/PrefsPanePages.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"
#include "Mac/PreferencePane/tests/RecordingHost.h"
#include "Mac/PreferencePane/tests/WindowLinkOnBus.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/agent/ServedAgent.h"

namespace {

using namespace prefpane;

agent::testing::FakeDeviceObject mouse(std::uint32_t pid) {
  agent::testing::FakeDeviceObject d;
  d.model = d.product = pid;
  d.unit = 0x1A2B0000 + pid;
  d.extended = 1;
  d.bus = 2;
  d.path = "sim:receiver/" + std::to_string(pid);
  d.name = "Bench Mouse";
  d.identity = agent::testing::FakeDeviceObject::TypeAndName{3, "Bench Mouse"};
  return d;
}

struct Rig {
  corv::testing::TempDir folder;
  ipc::testing::PrivateBus bus;
  agent::testing::ServedAgent agent{bus.address()};
  runloop::ManualRunLoop loop;
  defaults::UserDefaults hostDefaults{"com.corvane.brivel", folder / "defaults"};
  DBusAgentBus paneBus{loop, bus.address(), std::chrono::seconds(10)};
  FixedPageClass page{{"BenchMousePage", {0x4082, 0x4083}, {3}, 1, {}, {}}};
  WindowKeyboardGrabs keyboardGrabs;
  PluginLocalizedStringReader pluginTexts;
  ControllerClassesFactory pages;
  testing::RecordingHost host;
  agent::testing::FakeDeviceObject first = mouse(0x4082), second = mouse(0x4083);
  Rig() {
    registerPageControllers(pages);
    pages.registerViewControllerForPid(page, 0x4082);
    agent.onLoop([&] {
      agent.rig().api->addDevice(first);
      agent.rig().api->addDevice(second);
    });
  }
};

void StartToFirstPage(benchmark::State& state) {
  if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  Rig rig;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    QBUIDaemonInterface link({&rig.loop, &rig.paneBus, &rig.hostDefaults, rig.folder / "daemon.plist"});
    PrefsPane pane(prefpane::testing::withKeylessResources(PrefsPane::Context{
        &rig.host, &rig.loop, &link, &rig.hostDefaults, nullptr, &rig.keyboardGrabs, &rig.pluginTexts, &rig.pages, {}, {}, rig.folder.path()}));
    pane.assignMainView();
    pane.mainViewDidLoad();
    pane.willSelect();
    pane.didSelect();
    rig.loop.advance(PrefsPane::kFirstAgentCallDelay);  // the deferred first call, on the fake clock
    while (!pane.hasCurrentPage()) {
      if (rig.loop.runOnce() == 0) std::this_thread::yield();
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    if (pane.currentPageId() != kDeviceSelectorViewPid) state.SkipWithError("not the device selector");
  }
}
BENCHMARK(StartToFirstPage)->UseManualTime()->Unit(benchmark::kMillisecond);

void PageWriteOf50KB(benchmark::State& state) {
  if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  Rig rig;
  QBUIDaemonInterface link({&rig.loop, &rig.paneBus, &rig.hostDefaults, rig.folder / "daemon.plist"});
  auto proxy = prefpane::testing::linkedProxyOf(rig.loop, link);
  if (!proxy) {
    state.SkipWithError("the agent does not answer");
    return;
  }
  plist::Dictionary settings;
  for (int i = 0; i < 800; ++i)
    settings.set("control" + std::to_string(i),
                 plist::Value::dict({{"name", "keystroke"}, {"keys", std::string(40, 'k')}, {"task", i}}));
  for (auto _ : state) {
    proxy->setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroupRefreshContext(0x4082, rig.first.unit, settings, "",
                                                                                 "", 2);
    benchmark::DoNotOptimize(proxy->getDaemonVersion());
  }
  state.SetBytesProcessed(state.iterations() * 50 * 1024);
}
BENCHMARK(PageWriteOf50KB)->Unit(benchmark::kMillisecond);

}  // namespace
