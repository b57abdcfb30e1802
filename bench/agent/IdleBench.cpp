// The agent at rest and in long use, as /proc sees the process.
//
// AgentAtRestWithTwoDevices: the agent serving a simulated receiver's mouse and keyboard
// with no other computer connected and an updater installed, left alone; its wake-ups per minute (context switches
// of all its threads over the window), anonymous resident memory and threads, against the
// floor: the same agent with every service off (no device, cross-computer discovery off,
// no updater, no plug-in host asked for), each figure also as a ratio to the floor's. The
// window is CORV_BENCH_IDLE_SECONDS (20 s by default); the label names the threads and those
// that woke.
//
// AgentAnonymousMemoryInUse: the agent with the mouse while Back is clicked every 50 ms and
// Back's assignment changes every 3 s (through the bus, as the settings window sends it),
// for CORV_BENCH_SOAK_SECONDS (120 s by default; 3600 for the hour the figure stands for),
// beside its floor: a second agent set up the same way, with the same mouse, left idle
// for the same time; neither looks for other computers. Both agents' anonymous memory is
// sampled every 10 s after the warm-up (CORV_BENCH_SOAK_WARMUP_SECONDS, a third of the run
// by default), where it should stay flat: the growth in kB per minute of each (a
// least-squares slope), that of the agent in use over its floor's, the first and last
// samples after the warm-up, and the threads of each.

#include <benchmark/benchmark.h>
#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/plist/File.h"
#include "bench/agent/AgentAtRest.h"
#include "bench/agent/ProcessFigures.h"

namespace agent::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::uint32_t kMouseUnitId = 0x5C408200;  // 0x5C, the product id, slot 0

bool unavailable(benchmark::State& state) {
  if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) {
    state.SkipWithError(why.c_str());
    return true;
  }
  return false;
}

// Waits until the agent lists `count` devices (bounded by the guard).
bool waitForDevices(const std::string& address, std::size_t count) {
  for (auto until = Clock::now() + kGuard; Clock::now() < until;) {
    try {
      if (ipc::DaemonAccessClient(address).getDeviceInfoList().size() >= count) return true;
    } catch (const sdbus::Error&) {
      // not on the bus yet
    }
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

// The agent's own defaults in `home`.
bool storeAgentDefaults(const std::filesystem::path& home, plist::Dictionary defaults) {
  const auto folder = home / ".config" / "corvane";
  std::filesystem::create_directories(folder);
  return plist::writePropertyListFile(folder / "com.corvane.tarsel.plist", std::move(defaults)).ok();
}

// Every service off by the settings the agent reads: the cross-computer discovery (both
// ways) and the updater (a path that holds none).
bool switchServicesOff(const std::filesystem::path& home) {
  return storeAgentDefaults(home, plist::Dictionary{{"BroadcastDiscovery", 0},
                                                    {"NodeStoreDiscovery", 0},
                                                    {"CorvMgrUpdaterPath", (home / "no-updater").string()}});
}

// Every service there: an updater installed (one that does nothing) beside the
// cross-computer discovery the agent runs by default.
bool switchServicesOn(const std::filesystem::path& home) {
  return storeAgentDefaults(home, plist::Dictionary{{"CorvMgrUpdaterPath", "/bin/true"}});
}

double ratio(double value, double floor) { return floor > 0 ? value / floor : 0; }

void AgentAtRestWithTwoDevices(benchmark::State& state) {
  if (unavailable(state)) return;
  const std::chrono::seconds window = restWindow();
  RestFigures served, floor;
  for (auto _ : state) {
    {
      corv::testing::TempDir home;
      AgentBuses buses;
      const auto folder = home / "devices";
      std::filesystem::create_directories(folder);
      ControlledReceiver receiver(folder, {"--device", "0:0x4082:Sim Mouse", "--device", "1:0xB330:Sim Keyboard"});
      if (!receiver.ready() || !switchServicesOn(home.path())) {
        state.SkipWithError("the simulated receiver did not start or the settings could not be written");
        return;
      }
      AgentProcess agent(home, buses.session.address(), buses.system.address(), "agent.log", folder.string());
      if (!waitForDevices(buses.session.address(), 2)) {
        state.SkipWithError(("the agent did not list both devices\n" + agent.log()).c_str());
        return;
      }
      served = atRest(agent.pid(), window);
    }
    {
      corv::testing::TempDir home;
      AgentBuses buses;
      if (!switchServicesOff(home.path())) {
        state.SkipWithError("the floor's settings could not be written");
        return;
      }
      NotificationLog notes(buses.session.address());
      AgentProcess agent(home, buses.session.address(), buses.system.address(), "agent.log");
      if (!notes.waitFor(kNotificationDaemonLaunched)) {
        state.SkipWithError("the floor's agent did not start");
        return;
      }
      floor = atRest(agent.pid(), window);
    }
  }
  state.counters["wakeups_per_minute"] = served.wakeupsPerMinute;
  state.counters["anon_kB"] = double(served.anonymousKB);
  state.counters["threads"] = double(served.threads);
  state.counters["floor_wakeups_per_minute"] = floor.wakeupsPerMinute;
  state.counters["floor_anon_kB"] = double(floor.anonymousKB);
  state.counters["floor_threads"] = double(floor.threads);
  // Wake-ups above the floor's (a ratio to a floor of 0 says nothing).
  state.counters["wakeups_over_floor_per_minute"] = served.wakeupsPerMinute - floor.wakeupsPerMinute;
  state.counters["anon_ratio"] = ratio(double(served.anonymousKB), double(floor.anonymousKB));
  state.counters["threads_ratio"] = ratio(double(served.threads), double(floor.threads));
  // What runs, and what woke in the window: the figures' explanation.
  state.SetLabel("threads: " + served.threadNames + "woke: " + served.threadsThatWoke + "\nfloor's threads: " +
                 floor.threadNames + "woke: " + floor.threadsThatWoke);
}
BENCHMARK(AgentAtRestWithTwoDevices)->Iterations(1)->Unit(benchmark::kSecond);

// Back's stored preferences typing Ctrl+Shift+T, or Ctrl+Shift+U for an odd `generation`.
plist::Dictionary backKeystroke(int generation) {
  plist::Dictionary back = backTypesCtrlShiftT();
  plist::Dictionary data = *back.get("assignmentData")->asDict();
  plist::Dictionary keystroke = *data.get("0x49")->asDict();
  keystroke.set("keystroke", 23 + generation % 2);
  data.set("0x49", keystroke);
  back.set("assignmentData", data);
  return back;
}

// The least-squares slope of (seconds, kB) in kB per minute.
double slopePerMinute(const std::vector<std::pair<double, double>>& samples) {
  if (samples.size() < 2) return 0;
  double meanX = 0, meanY = 0;
  for (const auto& [x, y] : samples) meanX += x, meanY += y;
  meanX /= double(samples.size());
  meanY /= double(samples.size());
  double covariance = 0, variance = 0;
  for (const auto& [x, y] : samples) {
    covariance += (x - meanX) * (y - meanY);
    variance += (x - meanX) * (x - meanX);
  }
  return variance > 0 ? covariance / variance * 60.0 : 0;
}

// The agent with the simulated mouse, Back diverted to type a keystroke, in a home of its
// own on buses of its own; its synthetic input goes to a log in that home.
class MouseAgent {
 public:
  MouseAgent() : folder_(home_ / "devices") {
    std::filesystem::create_directories(folder_);
    receiver_ = std::make_unique<ControlledReceiver>(folder_);
    // Cross-computer discovery off: the other agent of the run, or any other agent on this
    // computer, would otherwise become a peer at a moment of their own choosing.
    if (!receiver_->ready() || !storeMouseControls(home_.path(), plist::Dictionary{{"0x53", backKeystroke(0)}}) ||
        !storeAgentDefaults(home_.path(), plist::Dictionary{{"BroadcastDiscovery", 0}, {"NodeStoreDiscovery", 0}})) {
      problem_ = "the simulated mouse or its settings are missing";
      return;
    }
    ::setenv("CORV_INJECT_LOG", (home_ / "inject.jsonl").c_str(), 1);
    agent_ = std::make_unique<AgentProcess>(home_, buses_.session.address(), buses_.system.address(), "agent.log",
                                            folder_.string());
    ::unsetenv("CORV_INJECT_LOG");
    if (!receiver_->waitUntilDiverted(0x53)) problem_ = "the agent did not set the mouse up\n" + agent_->log();
  }
  ~MouseAgent() {
    if (agent_) {
      agent_->signal(SIGTERM);
      agent_->wait();
    }
  }
  // Empty once the agent has diverted Back; otherwise what went wrong.
  const std::string& problem() const { return problem_; }
  ControlledReceiver& receiver() { return *receiver_; }
  const std::string& sessionAddress() const { return buses_.session.address(); }
  long anonymousKB() const { return anonymousKilobytes(agent_->pid()); }
  long threads() const { return threadCount(agent_->pid()); }
  // The keystrokes Back typed so far (T or U going down in the synthetic input's log).
  long keystrokesTyped() const {
    std::ifstream log(home_ / "inject.jsonl");
    long typed = 0;
    for (std::string line; std::getline(log, line);)
      typed += (line.find("\"code\":\"KEY_T\"") != std::string::npos ||
                line.find("\"code\":\"KEY_U\"") != std::string::npos) &&
               line.find("\"value\":1") != std::string::npos;
    return typed;
  }

 private:
  corv::testing::TempDir home_;
  AgentBuses buses_;
  std::filesystem::path folder_;
  std::unique_ptr<ControlledReceiver> receiver_;
  std::unique_ptr<AgentProcess> agent_;
  std::string problem_;
};

// Samples of (seconds, kB) and what they say after the warm-up.
struct MemoryCurve {
  std::vector<std::pair<double, double>> samples;

  double growthPerMinute() const { return slopePerMinute(samples); }
  double first() const { return samples.empty() ? 0 : samples.front().second; }
  double last() const { return samples.empty() ? 0 : samples.back().second; }
  // "seconds:kB ..."
  std::string text() const {
    std::string curve;
    for (const auto& [seconds, kilobytes] : samples)
      curve += std::to_string(int(seconds)) + ":" + std::to_string(long(kilobytes)) + " ";
    return curve;
  }
};

void AgentAnonymousMemoryInUse(benchmark::State& state) {
  if (unavailable(state)) return;
  const std::chrono::seconds duration(secondsFromEnvironment("CORV_BENCH_SOAK_SECONDS", 120));
  // At least one sample after the warm-up besides the last.
  const std::chrono::seconds warmUp(std::clamp<long>(
      secondsFromEnvironment("CORV_BENCH_SOAK_WARMUP_SECONDS", int(duration.count() / 3)), 0,
      std::max<long>(0, duration.count() - 10)));
  MemoryCurve used, idle;
  long clicks = 0, typed = 0, changes = 0, threadsAfterWarmUp = 0, threadsAtEnd = 0, floorThreadsAtEnd = 0;
  for (auto _ : state) {
    MouseAgent inUse, floor;
    if (!inUse.problem().empty() || !floor.problem().empty()) {
      state.SkipWithError((inUse.problem() + floor.problem()).c_str());
      return;
    }
    ipc::DaemonAccessClient client(inUse.sessionAddress());
    const auto start = Clock::now();
    auto nextChange = start + 3s, nextSample = start + warmUp;
    for (auto now = start; now - start < duration; now = Clock::now()) {
      if (now >= nextSample) {
        if (used.samples.empty()) threadsAfterWarmUp = inUse.threads();
        const double seconds = std::chrono::duration<double>(now - start).count();
        used.samples.emplace_back(seconds, double(inUse.anonymousKB()));
        idle.samples.emplace_back(seconds, double(floor.anonymousKB()));
        nextSample += 10s;
      }
      if (now >= nextChange) {
        plist::Dictionary settings = client.getDeviceSettingsUnitId(kMouseModelId, kMouseUnitId);
        plist::Dictionary controls;
        if (const plist::Value* stored = settings.get("controlIDPreferences"); stored && stored->asDict())
          controls = *stored->asDict();
        controls.set("0x53", backKeystroke(int(++changes)));
        settings.set("controlIDPreferences", controls);
        client.setDeviceSettingsUnitIdSettings(kMouseModelId, kMouseUnitId, settings);
        nextChange += 3s;
      }
      inUse.receiver().command("press 0 53");
      inUse.receiver().command("release 0 53");
      ++clicks;
      std::this_thread::sleep_for(50ms);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    used.samples.emplace_back(seconds, double(inUse.anonymousKB()));
    idle.samples.emplace_back(seconds, double(floor.anonymousKB()));
    threadsAtEnd = inUse.threads();
    typed = inUse.keystrokesTyped();
    floorThreadsAtEnd = floor.threads();
  }
  state.counters["seconds"] = double(duration.count());
  state.counters["warmup_seconds"] = double(warmUp.count());
  state.counters["clicks"] = double(clicks);
  // The clicks the agent turned into Back's keystroke: it did its work all along.
  state.counters["keystrokes_typed"] = double(typed);
  state.counters["changes"] = double(changes);
  state.counters["anon_kB_after_warmup"] = used.first();
  state.counters["anon_kB_at_end"] = used.last();
  state.counters["growth_kB_per_minute"] = used.growthPerMinute();
  state.counters["floor_anon_kB_after_warmup"] = idle.first();
  state.counters["floor_anon_kB_at_end"] = idle.last();
  state.counters["floor_growth_kB_per_minute"] = idle.growthPerMinute();
  // A thread started on demand (a worker of a pool) adds its stack and its allocator arena.
  state.counters["threads_after_warmup"] = double(threadsAfterWarmUp);
  state.counters["threads_at_end"] = double(threadsAtEnd);
  state.counters["floor_threads_at_end"] = double(floorThreadsAtEnd);
  state.counters["growth_over_floor_kB_per_minute"] = used.growthPerMinute() - idle.growthPerMinute();
  // The curves themselves after the warm-up.
  state.SetLabel("in use: " + used.text() + "\nidle: " + idle.text());
}
BENCHMARK(AgentAnonymousMemoryInUse)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace agent::testing
