// A touch report to its last injection on a configured touchpad: two fingers scroll up and
// lift, over and over; each report's time from the call to the last injection it caused is
// kept, and the run reports their median ("p50_us") and 99th percentile ("p99_us").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <chrono>
#include <vector>

#include "CrossPlatform/GestureLibrary/replay/ReportEncoder.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/touch/QBGestureDeviceTrackpad.h"
#include "Mac/Daemon/touch/QBGestureSync.h"
#include "Mac/Daemon/touch/QBGestureSync2.h"
#include "Mac/Daemon/touch/SilentGestureInjection.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Platform/input/DesktopCommands.h"

namespace {

using Clock = std::chrono::steady_clock;

// Notes the time of every injection.
class TimedInjection final : public touch::SilentGestureInjection {
 public:
  explicit TimedInjection(Clock::time_point& last) : last_(last) {}

 private:
  void injected() override { last_ = Clock::now(); }
  Clock::time_point& last_;
};

plist::Dictionary touchpadSettings() {
  plist::Dictionary d;
  for (const char* key : {"trackingSpeed", "scrollingSpeed", "secondaryClickValue", "lookupValue",
                          "swipeBetweenPagesValue", "swipeBetweenAppsValue", "missionControlValue", "appExposeValue"})
    d.set(key, plist::Value(int64_t{50}));
  for (const char* key : {"tapToClick", "secondaryClick", "smartZoom", "lookUp", "threeFingerDrag", "zoomInOrOut",
                          "rotate", "scrollDirectionNatural", "swipeBetweenPages", "swipeBetweenApps",
                          "missionControl", "appExpose", "launchpad", "showDesktop", "showNotifications"})
    d.set(key, plist::Value(true));
  return d;
}

plist::Dictionary globalSettings() {
  plist::Dictionary d;
  d.set("touchpadDoubleClickSpeed", plist::Value(int64_t{50}));
  for (const char* key : {"touchpadOneFingerDrag", "touchpadOneFingerDragLock", "touchpadScrolling",
                          "touchpadScrollingInertia"})
    d.set(key, plist::Value(true));
  return d;
}

void BM_ReportToLastInjection(benchmark::State& state) {
  corv::setTraceSink([](std::string_view, int, std::string_view) {});
  runloop::ManualRunLoop loop;
  Clock::time_point lastInjection;
  input::NoDesktopCommands noDesktop;
  touch::QBGestureSync dockSync(noDesktop);
  touch::NoSystemPreferences noPreferences;
  touch::QBGestureSync2 pageSwipe(noPreferences);
  RecordedGesturePreferences dockPreferences;
  const std::filesystem::path home = "/nonexistent-corvane-home";
  auto boolDefault = [](const std::string&) { return false; };
  auto integerDefault = [](const std::string&) { return int64_t{0}; };
  auto makeInjector = [&lastInjection](double, double, double, touch::GestureDeviceLogger*) {
    return std::unique_ptr<touch::GestureInjection>(std::make_unique<TimedInjection>(lastInjection));
  };
  const touch::GestureDeviceEnvironment environment(
      loop, dockSync, pageSwipe, dockPreferences, boolDefault, integerDefault, home, makeInjector,
      touch::gestureLoggers(loop, home, boolDefault, integerDefault), touch::gestureTesters(loop, home));
  touch::QBGestureDeviceTrackpad pad(environment);
  pad.setDeviceMaxXMaxYResXResYOrgQuadrant(2835, 2356, 600, 600, 1);
  pad.setupDeviceGblSettings(touchpadSettings(), globalSettings());

  // One stroke: 25 frames of two fingers moving up, then a lift; 21-byte driver reports.
  auto encoder = gesture::replay::ReportEncoder::ForProduct(gesture::ProductDoltra, 0);
  std::vector<std::vector<uint8_t>> stroke;
  for (int f = 0; f <= 25; ++f) {
    gesture::replay::ScriptFrame frame;
    frame.timeMs = 11 * f;
    if (f < 25) frame.fingers = {{1, 0.4, 0.2 + 0.008 * f, 6, 6}, {2, 0.52, 0.2 + 0.008 * f, 6, 6}};
    for (const auto& report : encoder->Encode(frame)) {
      std::vector<uint8_t> bytes(21, 0);
      std::copy(report.bytes.begin(), report.bytes.end(), bytes.begin() + 7);
      stroke.push_back(std::move(bytes));
    }
  }

  std::vector<double> micros;
  uint64_t time = 1000000000;
  size_t at = 0;
  for (auto _ : state) {
    const auto& report = stroke[at];
    at = (at + 1) % stroke.size();
    time += 11000000;
    const auto start = Clock::now();
    lastInjection = start;
    pad.processReport(report, 1, time, 0, 0, 0);
    micros.push_back(std::chrono::duration<double, std::micro>(lastInjection - start).count());
    state.PauseTiming();
    loop.advance(std::chrono::milliseconds(11));
    if (at == 0) loop.advance(std::chrono::seconds(3));  // inertia runs out between strokes
    state.ResumeTiming();
  }
  if (!micros.empty()) {
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  }
  corv::setTraceSink({});
}
BENCHMARK(BM_ReportToLastInjection);

}  // namespace
