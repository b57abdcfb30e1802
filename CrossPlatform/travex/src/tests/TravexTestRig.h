#pragma once
// What the feature's tests share: a computer of their own in the container (its system
// information scripted), the trace lines the feature wrote, a fixed clock, and a
// configuration with three host entries.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CrossPlatform/travex/lib/core_cpp/ISystemInfo.h"
#include "CrossPlatform/travex/lib/core_cpp/IoC.h"
#include "CrossPlatform/travex/src/TravexClock.h"
#include "CrossPlatform/travex/src/TravexDeviceConfiguration.h"
#include "CrossPlatform/travex/src/TravexLog.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/Patience.h"

namespace corvane::travex::testing {

class ScriptedSystemInfo : public ISystemInfo {
 public:
  int OSType() const override { return osType; }
  Version OSVersion() const override { return osVersion; }
  std::string HostName() const override { return "bench-host.example"; }
  std::string CurrentUserName() const override { return "tester"; }
  Point CursorPos() const override { return {}; }
  MonitorInfo GetMainMonitor() const override {
    for (const MonitorInfo& monitor : monitors)
      if (monitor.isMain) return monitor;
    return {};
  }
  MonitorInfo GetMonitor(const Point&) override { return GetMainMonitor(); }
  std::vector<MonitorInfo> GetMonitors() override { return monitors; }

  int osType = 5;
  Version osVersion{6, 1, 2, 0};
  std::vector<MonitorInfo> monitors{MonitorInfo(true, Rect(Point(0, 0), 1920, 1080))};
};

class TraceRecorder {
 public:
  struct Line {
    std::string tag;
    unsigned level;
    std::string text;
  };
  TraceRecorder() {
    SetTraceListener([this](const std::string& tag, unsigned level, const std::string& text) {
      std::lock_guard lock(mutex_);
      lines_.push_back({tag, level, text});
    });
  }
  ~TraceRecorder() { SetTraceListener({}); }

  std::vector<Line> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // How many lines contain `text` (at `level`, or any level when it is negative).
  int count(const std::string& text, int level = -1) const {
    std::lock_guard lock(mutex_);
    int found = 0;
    for (const Line& line : lines_)
      if (line.text.find(text) != std::string::npos && (level < 0 || static_cast<int>(line.level) == level)) ++found;
    return found;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

// This test's computer: the container's services resolve here while it lives; the tests
// hand its system information where it is read.
class TestComputer {
 public:
  TestComputer() : scope_(context_), systemInfo(std::make_shared<ScriptedSystemInfo>()) {}
  ~TestComputer() {
    ::corvane::IoC::Close();
  }

 private:
  ::corvane::IoC::Context context_;
  ::corvane::IoC::ContextScope scope_;

 public:
  // The computer's container context, the current one while the computer lives.
  ::corvane::IoC::Context& context() { return context_; }
  std::shared_ptr<ScriptedSystemInfo> systemInfo;
  // The loop the facades made for this computer run their jobs on.
  runloop::ManualRunLoop mainLoop;
  // This computer's time, the clock the tests hand the feature.
  std::int64_t now = 1'700'000'000'000;
  MillisecondsClock clock() {
    return [this] { return now; };
  }
};

// Waits until `done` holds (another thread makes it so); false after a deadline far beyond
// any wait of the tests, so that a hang fails instead of stalling.
inline bool Eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + corv::testing::patience();
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

inline HostInfo MakeHost(std::uint32_t index, const std::string& id, std::uint32_t status = 1,
                         std::uint32_t revision = 1) {
  HostInfo host;
  host.host_index = index;
  host.host_id = id;
  host.host_name = id.empty() ? std::string() : id + "-name";
  host.status = status;
  host.configured = status == 1;
  host.revision = revision;
  return host;
}

inline Bridge MakeBridge(std::uint32_t target, const std::string& edge) {
  Bridge bridge;
  bridge.target_host_index = target;
  bridge.edge = edge;
  return bridge;
}

// Three paired hosts "alpha", "bravo" and "charlie" on channels 0, 1 and 2.
inline TravexDeviceConfiguration ThreeHosts() {
  TravexDeviceConfiguration configuration;
  configuration.device = DeviceInfo(0xB0340, 0x1A2B3C4D, "Test Mouse", "MPM 17.01");
  configuration.current_host = 0;
  configuration.hostsinfos[0] = MakeHost(0, "alpha");
  configuration.hostsinfos[1] = MakeHost(1, "bravo");
  configuration.hostsinfos[2] = MakeHost(2, "charlie");
  return configuration;
}

}  // namespace corvane::travex::testing
