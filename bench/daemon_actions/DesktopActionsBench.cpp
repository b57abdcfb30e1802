// A press of a desktop task, run through the registry as the device object runs it, to
// the request the window manager gets (a counting workspace stands for the X server):
//   PressToDesktopCommand/<task>  p50 and p99 of one press (603 next desktop, 67 show
//                                 desktop), beside the floor: the same workspace call made
//                                 directly, timed the same way in the same run, and the
//                                 ratios p50_ratio and p99_ratio of press to floor.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/actions/ActionContext.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/features/tests/NoTranslations.h"
#include "Mac/Daemon/actions/LinuxChords.h"
#include "Mac/Daemon/actions/ClipboardPaste.h"
#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Daemon/actions/LinuxDesktopCommands.h"
#include "Mac/Daemon/actions/ActionPlatform.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/actions/tests/RecordingMicrophoneMuting.h"
#include "Mac/Daemon/features/tests/RecordingWheelServices.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/UnavailableOutput.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

using Clock = std::chrono::steady_clock;

// Takes every request and counts it, like a window manager that always obeys.
class CountingWorkspace : public desktop::Workspace {
 public:
  bool toggleShowingDesktop() override {
    ++requests;
    return true;
  }
  bool switchDesktopBy(int delta) override {
    requests += delta != 0;
    return true;
  }
  long requests = 0;
};

double percentile(std::vector<double>& values, int p) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, values.size() * p / 100)];
}

void PressToDesktopCommand(benchmark::State& state) {
  const auto task = static_cast<std::int32_t>(state.range(0));
  corv::setTraceSink([](std::string_view, int, std::string_view) {});  // no log in the timing
  auto workspace = std::make_shared<CountingWorkspace>();
  RecordingActionInjector injector;
  ClipboardPaste clipboardPaste;
  ActionPlatform actionPlatform;
  actionPlatform.workspace = workspace;
  const LinuxChords chords{plist::Value(), "GNOME"};
  agent_testing::RecordingMicrophoneMuting microphones;
  agent_testing::RecordingWheelServices wheels;
  LinuxDesktopCommands desktop(injector, chords, workspace);
  input::UnavailableOutput nowhere("the desktop actions post through their recording injector");
  const input::PlainInjectorFactory injectors(nowhere.queue());
  LiveDeviceObjects devices;
  const device_strings::Lookup texts = agent_testing::noTranslations();
  runloop::ManualRunLoop loop;
  const ActionContext actions{injector, clipboardPaste, actionPlatform, chords,
                              microphones, wheels, desktop, injectors, texts, devices, loop};
  const QBActionRegistry registry = QBActionRegistry::builtIn();
  const QBActionClass& actionClass = *registry.actionClassForTask(task);
  desktop::Workspace& direct = *workspace;

  std::vector<double> press, floor;
  for (auto _ : state) {
    // In turns, so both see the same machine.
    auto start = Clock::now();
    actionClass.executeActionWithData(actions, plist::Value(), nullptr, 0x53);
    auto middle = Clock::now();
    if (task == 67) {
      direct.toggleShowingDesktop();
    } else {
      direct.switchDesktopBy(1);
    }
    auto end = Clock::now();
    press.push_back(std::chrono::duration<double, std::nano>(middle - start).count());
    floor.push_back(std::chrono::duration<double, std::nano>(end - middle).count());
  }
  const double p50 = percentile(press, 50), p99 = percentile(press, 99);
  const double f50 = percentile(floor, 50), f99 = percentile(floor, 99);
  state.counters["p50_ns"] = p50;
  state.counters["p99_ns"] = p99;
  state.counters["floor_p50_ns"] = f50;
  state.counters["floor_p99_ns"] = f99;
  state.counters["p50_ratio"] = f50 > 0 ? p50 / f50 : 0;
  state.counters["p99_ratio"] = f99 > 0 ? p99 / f99 : 0;
  state.counters["requests"] = static_cast<double>(workspace->requests);
  if (!injector.lines.empty()) state.SkipWithError("the desktop command fell back to a chord");
  corv::setTraceSink(nullptr);
}
BENCHMARK(PressToDesktopCommand)->Arg(603)->Arg(67)->Iterations(200000);

}  // namespace
