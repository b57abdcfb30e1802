// Costs of the touchpad's gesture logger, each beside a floor measured in the same run:
//   DumpFullRing/verbose:0|1  a ring of 10,000,000 bytes, filled by the touchpad recording
//                             strokes (reports, frames, posted events with their fingers,
//                             driver actions, timings), written as a gzip-compressed gesture
//                             log, beside the same ring's packets read out and written raw
//                             to a file (floor)
//   ReportWithLogger          a touch report through the touchpad, its engine and the
//                             platform injector to the output queue with the logger
//                             recording all of it (p50 and p99), beside the same report on
//                             a touchpad without a logger (floor); the two take turns
// Each reports p50_us, p99_us, the floor's and their ratios (p50_ratio, p99_ratio).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "CrossPlatform/GestureLibrary/replay/ReportEncoder.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/touch/GestureDeviceFactory.h"
#include "Mac/Daemon/touch/GestureLogWriter.h"
#include "Mac/Daemon/touch/InjectorGestureInjection.h"
#include "Mac/Daemon/touch/QBGestureDevice.h"
#include "Mac/Daemon/touch/QBGestureLogger.h"
#include "Mac/Daemon/touch/QBGestureSync.h"
#include "Mac/Daemon/touch/QBGestureSync2.h"
#include "Mac/Daemon/touch/tests/TouchSettings.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "bench/support/LatencyPercentiles.h"
#include "Platform/input/DesktopCommands.h"
#include "Platform/input/QBInjectorFactory.h"

namespace {

using corv::bench::Clock;
using corv::bench::micros;

// Takes the injector's output and keeps none of it.
class DiscardingSink final : public input::EventSink {
 public:
  bool available() const override { return true; }
  void writeFrame(input::VirtualDevice, std::span<const input::InputEvent>) override {}
};

// What both run in: traces silenced, a temporary home and a manual loop whose output
// queue discards.
struct BenchRig {
  BenchRig() { corv::setTraceSink([](std::string_view, int, std::string_view) {}); }
  ~BenchRig() { corv::setTraceSink({}); }
  corv::testing::TempDir home;
  runloop::ManualRunLoop loop;
  input::OutputQueue queue{loop, std::make_unique<DiscardingSink>()};
};

// The agent's touchpad on a manual loop, its injector the platform's writing to a sink
// that discards; with hot keys on it has a logger of the default ring size.
struct Touchpad {
  runloop::ManualRunLoop& loop;
  input::NoDesktopCommands noDesktop;
  const input::PlainInjectorFactory injectors;
  touch::QBGestureSync dockSync{noDesktop};
  touch::NoSystemPreferences noPreferences;
  touch::QBGestureSync2 pageSwipe{noPreferences};
  RecordedGesturePreferences dockPreferences;
  std::unique_ptr<LegacyGestureDevice> made;
  touch::QBGestureDevice* device = nullptr;

  // Its injectors post to `queue`, which must outlive it.
  Touchpad(runloop::ManualRunLoop& l, input::OutputQueue& queue, const std::filesystem::path& home, bool logged)
      : loop(l), injectors(queue) {
    auto boolDefault = [logged](const std::string& key) { return logged && key == "com.corvane.trackpad.EnableHotKeys"; };
    auto integerDefault = [](const std::string&) { return int64_t{0}; };
    const touch::GestureDeviceEnvironment e(loop, dockSync, pageSwipe, dockPreferences, boolDefault, integerDefault,
                                            home, touch::desktopGestureInjection(noDesktop, injectors),
                                            touch::gestureLoggers(loop, home, boolDefault, integerDefault),
                                            touch::gestureTesters(loop, home));
    made = touch::makeGestureDevice(0x6150, e);
    device = dynamic_cast<touch::QBGestureDevice*>(made.get());
    device->setDeviceMaxXMaxYResXResYOrgQuadrant(2835, 2356, 600, 600, 1);
    device->setupDeviceGblSettings(touchtest::touchpadSettings(), touchtest::globalSettings());
  }
  touch::QBGestureLogger* logger() { return dynamic_cast<touch::QBGestureLogger*>(device->logger()); }
};

// Driver reports of strokes: two fingers scrolling, one finger moving the pointer, a tap.
std::vector<std::vector<uint8_t>> strokes() {
  auto encoder = gesture::replay::ReportEncoder::ForProduct(gesture::ProductDoltra, 0);
  std::vector<std::vector<uint8_t>> reports;
  int timeMs = 0;
  const auto frame = [&](std::vector<gesture::replay::ScriptFinger> fingers) {
    gesture::replay::ScriptFrame f;
    f.timeMs = timeMs;
    f.fingers = std::move(fingers);
    for (const auto& report : encoder->Encode(f)) {
      std::vector<uint8_t> bytes(21, 0);
      std::copy(report.bytes.begin(), report.bytes.end(), bytes.begin() + 7);
      reports.push_back(std::move(bytes));
    }
    timeMs += 11;
  };
  // Eight of each, at other places and speeds, so that the log is not one stroke repeated.
  for (int v = 0; v < 8; ++v) {
    const double at = 0.03 * v, speed = 0.015 + 0.002 * v;
    for (int f = 0; f < 25; ++f)
      frame({{1, 0.3 + at, 0.2 + speed * f, 6, 6}, {2, 0.42 + at, 0.21 + speed * f, 5, 6}});
    frame({});
    for (int f = 0; f < 25; ++f) frame({{1, 0.2 + speed * f, 0.4 + at + 0.004 * f, 6, 5}});
    frame({});
    frame({{1, 0.5 + at, 0.5 - at, 6, 6}});
    frame({});
  }
  return reports;
}

// Sends the strokes' reports 11 ms apart (each to every touchpad given it), with the
// time inertia and tap timers need after the last.
class ReportFeeder {
 public:
  explicit ReportFeeder(runloop::ManualRunLoop& loop) : loop_(loop), reports_(strokes()) {}
  // The current report to a touchpad; how long its report path took.
  Clock::duration send(touch::QBGestureDevice& device) {
    const auto& report = reports_[at_];
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(loop_.now().time_since_epoch()).count();
    const auto start = Clock::now();
    device.processReport(report, 1, static_cast<uint64_t>(now), 0, 0, 0);
    return Clock::now() - start;
  }
  // On to the next report.
  void pace() {
    at_ = (at_ + 1) % reports_.size();
    loop_.advance(std::chrono::milliseconds(11));
    if (at_ == 0) loop_.advance(std::chrono::seconds(2));
  }

 private:
  runloop::ManualRunLoop& loop_;
  std::vector<std::vector<uint8_t>> reports_;
  size_t at_ = 0;
};

// A ring the same as another, to dump again and again.
class RingCopy {
 public:
  explicit RingCopy(const corv::CircularBuffer& source) : source_(source) { corv::cbInit(&ring_, source.capacity); }
  ~RingCopy() { corv::cbRelease(&ring_); }
  RingCopy(const RingCopy&) = delete;
  RingCopy& operator=(const RingCopy&) = delete;
  corv::CircularBuffer& fresh() {
    std::memcpy(ring_.data, source_.data, source_.capacity);
    ring_.head = source_.head;
    ring_.used = source_.used;
    return ring_;
  }

 private:
  const corv::CircularBuffer& source_;
  corv::CircularBuffer ring_{};
};

// Reads every packet out of the ring and writes its bytes as they are.
void drainRaw(corv::CircularBuffer& ring, const std::filesystem::path& path) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return;
  std::vector<uint8_t> scratch(touch::kGestureLogScratchSize);
  while (!corv::cbIsEmpty(&ring)) {
    const size_t n = corv::cbRead(&ring, scratch.data(), scratch.size());
    std::fwrite(scratch.data(), 1, std::min(n, scratch.size()), out);
  }
  std::fclose(out);
}

void BM_DumpFullRing(benchmark::State& state) {
  BenchRig rig;
  auto& loop = rig.loop;
  Touchpad pad(loop, rig.queue, rig.home.path(), true);
  touch::QBGestureLogger* logger = pad.logger();
  if (!logger) {
    state.SkipWithError("the touchpad has no logger");
    return;
  }
  ReportFeeder feeder(loop);
  // Until the ring is full and has dropped its oldest packets for a while.
  size_t wraps = 0;
  for (size_t sent = 0; wraps < 2000 && sent < 2000000; ++sent) {
    const size_t before = logger->ring().head;
    feeder.send(*pad.device);
    feeder.pace();
    if (logger->ring().head != before) ++wraps;
  }
  if (wraps == 0) {
    state.SkipWithError("the ring never filled");
    return;
  }
  touch::GestureLogHeader header;
  header.deviceName = "doltra";
  header.deviceType = 4;
  header.uiSettings = touchtest::touchpadSettings();
  header.daemonSettings = touchtest::globalSettings();
  touch::GestureLogDump request;
  request.pattern = (rig.home.path() / "bench_%s%03d.xml.gz").string();
  request.versions = 1;
  request.compressed = true;
  request.verbose = state.range(0) != 0;
  request.now = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(loop.now().time_since_epoch()).count());
  RingCopy copy(logger->ring());
  const auto raw = rig.home.path() / "raw.bin";
  std::vector<double> dump, floor;
  uint64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto& ring = copy.fresh();
    state.ResumeTiming();
    const auto start = Clock::now();
    const auto written = touch::logger_dump(request, ring, header);
    dump.push_back(micros(Clock::now() - start));
    state.PauseTiming();
    if (!written) {
      state.SkipWithError("the dump wrote nothing");
      break;
    }
    bytes = std::filesystem::file_size(*written);
    std::filesystem::remove(*written);
    auto& again = copy.fresh();
    const auto floorStart = Clock::now();
    drainRaw(again, raw);
    floor.push_back(micros(Clock::now() - floorStart));
    std::filesystem::remove(raw);
    state.ResumeTiming();
  }
  corv::bench::reportAgainstFloor(state, dump, floor);
  state.counters["log_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DumpFullRing)->ArgName("verbose")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReportWithLogger(benchmark::State& state) {
  BenchRig rig;
  auto& loop = rig.loop;
  Touchpad logged(loop, rig.queue, rig.home.path(), true), plain(loop, rig.queue, rig.home.path(), false);
  if (!logged.logger() || plain.logger()) {
    state.SkipWithError("the touchpads are not as asked");
    return;
  }
  ReportFeeder feeder(loop);
  std::vector<double> path, floor;
  for (auto _ : state) {
    const auto withLogger = feeder.send(*logged.device);
    state.PauseTiming();
    path.push_back(micros(withLogger));
    floor.push_back(micros(feeder.send(*plain.device)));
    feeder.pace();
    state.ResumeTiming();
  }
  corv::bench::reportAgainstFloor(state, path, floor);
}
BENCHMARK(BM_ReportWithLogger);

}  // namespace
