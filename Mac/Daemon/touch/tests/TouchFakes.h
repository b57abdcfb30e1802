/*
 * Turns the calls touch code makes on its driver and its injection into plain strings and structs
 * that a test can compare. DeviceRig::environment() wires a GestureDeviceEnvironment to the rig's
 * own loop, syncs and preferences, and its injector factory hands out RecordingInjection objects
 * that append to vectors the rig holds, so the records outlast the injection. Recorders and
 * lambdas keep references or raw pointers, so a rig or Calls must outlive what was built from it
 * and must not be moved. Of the recorders, TraceRecorder alone takes a lock.
 */
#pragma once
// What the gesture device tests share: a driver client and an injection that record every
// call as a line of text, a device environment on a manual loop's fake clock, the engine's
// properties by name, and a trace recorder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CrossPlatform/GestureLibrary/GestureEngine.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/touch/GestureDeviceEnvironment.h"
#include "Mac/Daemon/touch/GestureInjection.h"
#include "Mac/Daemon/touch/QBGestureSync.h"
#include "Mac/Daemon/touch/QBGestureSync2.h"
#include "Mac/Daemon/devices/legacy/QBSpreadPinchGestureSync109.h"
#include "Mac/Daemon/touch/TouchDriverClient.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Platform/input/DesktopCommands.h"

namespace touchtest {

// All four doubles are passed whatever the text uses, and surplus ones are ignored. The format may
// therefore hold at most four conversions, each for a double: "%g" works, "%d" would be undefined
// behaviour. Output is cut at 159 characters.
inline std::string format(const char* f, double a = 0, double b = 0, double c = 0, double d = 0) {
  char text[160];
  std::snprintf(text, sizeof text, f, a, b, c, d);
  return text;
}

struct Calls {
  std::vector<std::string> lines;
  void add(std::string line) { lines.push_back(std::move(line)); }
  // Leaves the list empty, so each take() returns just the calls made since the one before.
  std::vector<std::string> take() { return std::exchange(lines, {}); }
  // rfind with position 0 can match only at the start of a line, so this is a prefix test. The
  // prefix "button" counts "button 1 1" and also "buttonLock 1 1"; write "button " with the space
  // to tell them apart.
  size_t count(const std::string& prefix) const {
    size_t n = 0;
    for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
  }
};

class RecordingDriver final : public touch::TouchDriverClient {
 public:
  // Holds a reference to the caller's Calls, which must live longer than the driver.
  explicit RecordingDriver(Calls& calls, bool touchTask = false) : calls_(calls), touchTask_(touchTask) {}
  bool hasHidDevice() override { return true; }
  // With touchTask false, the default, the request is refused and leaves no line; with true it is
  // recorded and accepted.
  bool setTouchFeatureMode(int mode) override {
    if (touchTask_) calls_.add("featureMode " + std::to_string(mode));
    return touchTask_;
  }
  void setTouchMode(uint32_t mode) override { calls_.add("touchMode " + std::to_string(mode)); }
  // %g keeps six significant digits: 400.0 is recorded as "400", 1234567.0 as "1.23457e+06".
  void setPointerResolution(double r) override { calls_.add(format("pointerResolution %g", r)); }
  void setWheelResolution(double r) override { calls_.add(format("wheelResolution %g", r)); }
  void setPointerAccelerationPercent(int p) override { calls_.add("acceleration " + std::to_string(p)); }
  void setPointerSpeedMultiplierPercent(int p) override { calls_.add("speed " + std::to_string(p)); }
  void disableMouseButtonsButtonsToPrimary(uint32_t d, uint32_t p) override {
    calls_.add("disableButtons " + std::to_string(d) + " " + std::to_string(p));
  }
  void disableMouseWheel(bool d) override { calls_.add(std::string("disableWheel ") + (d ? "1" : "0")); }
  // std::to_string promotes the uint8_t to int, so state 1 is written as the digit, giving "button
  // 1 1", and not as a control character.
  void postMouseButtonState(uint32_t b, uint8_t s) override {
    calls_.add("button " + std::to_string(b) + " " + std::to_string(s));
  }
  void postMouseButtonLockState(uint32_t b, uint8_t s) override {
    calls_.add("buttonLock " + std::to_string(b) + " " + std::to_string(s));
  }

 private:
  Calls& calls_;
  bool touchTask_;
};

// One recorded injection: the call's name and its numbers.
struct Injected {
  std::string call;
  // A field the recorded call does not carry keeps its zero, so a zero here can mean "not passed"
  // as well as "passed as zero". InjectEvent and InjectMouseRelativeEvent both fill type.
  int type = 0, subtype = 0, begend = 0, state = 0;
  unsigned mask = 0;
  int motion = 0;
  // progress is shared: it holds the scale for "zoom" and the rotation for "rotate".
  double dx = 0, dy = 0, progress = 0, vx = 0, vy = 0, cx = 0, cy = 0;
  double x = 0, y = 0, xInches = 0, yInches = 0;
  int scrollPhase = 0, inertia = 0;
  // Filled by "event" and "scroll" only; zoom and rotate drop the times they are given.
  uint64_t time = 0;
  bool pageswipe = false;
};

// The times of one frame's end as the injection is told them.
struct FrameTimes {
  uint64_t actionTime = 0, fingerTime = 0;
};

class RecordingInjection final : public touch::GestureInjection {
 public:
  // Without a frames vector the frame ends are dropped and everything else is still recorded.
  explicit RecordingInjection(std::vector<Injected>& out, std::vector<FrameTimes>* frames = nullptr)
      : out_(out), frames_(frames) {}
  // The braces set only the call name of an Injected; its numbers keep their defaults.
  void setNaturalScrolling(bool n) override { add({n ? "natural on" : "natural off"}); }
  void setSilent(bool s) override { add({s ? "silent on" : "silent off"}); }
  void frameStart() override {}
  // Frame ends go to their own vector, so they never appear between the entries of the injected
  // list.
  void frameEnd(uint64_t actionTime, uint64_t fingerTime, double, double, double, std::span<const gesture::TouchPoint>,
                int) override {
    if (frames_) frames_->push_back({actionTime, fingerTime});
  }
  void SetSamePointsInNextEvent(bool) override {}
  // The unnamed parameters (the second time, the touch points and the int after them) are not
  // recorded, so a test cannot check them through Injected.
  void InjectEvent(int type, int subtype, int begend, uint64_t actionTime, uint64_t, std::span<const gesture::TouchPoint>,
                   int, int state, unsigned mask, uint16_t motion, double dx, double dy, double progress, double vx,
                   double vy, double cx, double cy) override {
    Injected i{"event"};
    i.type = type, i.subtype = subtype, i.begend = begend, i.time = actionTime, i.state = state, i.mask = mask;
    i.motion = motion, i.dx = dx, i.dy = dy, i.progress = progress, i.vx = vx, i.vy = vy, i.cx = cx, i.cy = cy;
    add(i);
  }
  void InjectZoom(uint64_t, uint64_t, std::span<const gesture::TouchPoint>, int, int state, unsigned mask, double scale,
                  double cx, double cy) override {
    Injected i{"zoom"};
    i.state = state, i.mask = mask, i.progress = scale, i.cx = cx, i.cy = cy;
    add(i);
  }
  void InjectRotate(uint64_t, uint64_t, std::span<const gesture::TouchPoint>, int, int state, unsigned mask,
                    double rotation, double cx, double cy) override {
    Injected i{"rotate"};
    i.state = state, i.mask = mask, i.progress = rotation, i.cx = cx, i.cy = cy;
    add(i);
  }
  void InjectMouseRelativeEvent(double x, double y, int type) override {
    Injected i{"motion"};
    i.x = x, i.y = y, i.type = type;
    add(i);
  }
  void InjectScroll(double x, double y, double xInches, double yInches, int scrollPhase, int inertia, uint64_t time,
                    bool pageswipe, bool) override {
    Injected i{"scroll"};
    i.x = x, i.y = y, i.xInches = xInches, i.yInches = yInches, i.scrollPhase = scrollPhase, i.inertia = inertia;
    i.time = time, i.pageswipe = pageswipe;
    add(i);
  }
  void InjectDictionaryLookup() override { add({"lookup"}); }
  void InjectSmartZoom() override { add({"smartZoom"}); }
  // Answers from the public flag, which the test sets. The toggle below is recorded but does not
  // flip it.
  bool isNotificationCenterOpen() override { return notificationCenterOpen; }
  void injectNotificationCenterToggle() override { add({"notificationCenterToggle"}); }
  // The index becomes part of the name: index 2 is recorded as "dock 2", so looking for "dock"
  // with DeviceRig::of() finds nothing.
  void InjectDockAction(int index) override { add({"dock " + std::to_string(index)}); }
  bool primaryButtonDown() override { return primaryDown; }

  bool notificationCenterOpen = false;
  bool primaryDown = false;

 private:
  void add(Injected i) { out_.push_back(std::move(i)); }
  std::vector<Injected>& out_;
  std::vector<FrameTimes>* frames_;
};

// A device environment on a manual loop, with the defaults a test sets, the rig's own dock
// gestures' bending and a recording injection.
struct DeviceRig {
  // Members are built in the order written and destroyed in reverse. noDesktop must stay above
  // dockSync, and noPreferences above pageSwipe, because each is passed to the other's
  // constructor.
  runloop::ManualRunLoop loop;
  // No desktop layer: the dock actions fall back to the injection.
  input::NoDesktopCommands noDesktop;
  touch::QBGestureSync dockSync{noDesktop};
  touch::NoSystemPreferences noPreferences;
  touch::QBGestureSync2 pageSwipe{noPreferences};
  RecordedGesturePreferences dockPreferences;
  std::vector<Injected> injected;
  std::vector<FrameTimes> frames;
  // Null until the injector factory runs, then the injection made last. It does not own it: the
  // pointer dangles once the holder of the unique_ptr destroys the injection.
  RecordingInjection* injection = nullptr;
  std::map<std::string, bool> boolDefaults;
  std::map<std::string, int64_t> integerDefaults;

  touch::GestureDeviceEnvironment environment() {
    const std::filesystem::path home = "/nonexistent-corvane-home";
    // Looks in the map at each call, so a default set after environment() is seen by later
    // lookups. The count() check keeps a missing key from being inserted by operator[]; it reads
    // as false, or as 0 for integers.
    auto boolDefault = [this](const std::string& k) { return boolDefaults.count(k) ? boolDefaults[k] : false; };
    auto integerDefault = [this](const std::string& k) { return integerDefaults.count(k) ? integerDefaults[k] : 0; };
    auto makeInjector = [this](double, double, double, touch::GestureDeviceLogger*) {
      auto made = std::make_unique<RecordingInjection>(injected, &frames);
      // Must come before the move below, which leaves made null.
      injection = made.get();
      // The cast to the base pointer fixes the lambda's return type, which would otherwise be a
      // unique_ptr to RecordingInjection.
      return std::unique_ptr<touch::GestureInjection>(std::move(made));
    };
    return touch::GestureDeviceEnvironment(loop, dockSync, pageSwipe, dockPreferences, boolDefault, integerDefault,
                                           home, makeInjector,
                                           touch::gestureLoggers(loop, home, boolDefault, integerDefault),
                                           touch::gestureTesters(loop, home));
  }
  // The loop's fake time in nanoseconds; it follows the loop's clock and not the wall clock.
  uint64_t nowNs() const {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(loop.now().time_since_epoch()).count());
  }
  // Matches the whole name and returns copies in the order recorded, so later injections do not
  // change a result already taken.
  std::vector<Injected> of(const std::string& call) const {
    std::vector<Injected> out;
    for (const auto& i : injected)
      if (i.call == call) out.push_back(i);
    return out;
  }
};

// The engine's property of that name, or nullopt.
inline std::optional<gesture::SEngineProperty> propertyNamed(gesture::GestureEngine& engine, const std::string& name) {
  // Starts the walk that GetNextProperty continues. The loop returns at the first match and leaves
  // the rest unread, so every lookup has to begin here.
  engine.EnumerateProperties();
  gesture::SEngineProperty p;
  while (engine.GetNextProperty(p)) {
    // No case is changed, whatever the variable's name says: the name asked for must match
    // exactly, or the result is nullopt.
    std::string upper = p.name;
    if (upper == name) return p;
  }
  return std::nullopt;
}

// Trace lines written while it lives.
class TraceRecorder {
 public:
  // The sink captures this, which stays valid because the mutex member makes the class neither
  // copyable nor movable.
  TraceRecorder() {
    corv::setTraceSink([this](std::string_view tag, int, std::string_view message) {
      std::lock_guard lock(mutex_);
      // Copies both views into an owned string, since the text they point to need not outlive the
      // call.
      lines_.push_back(std::string(tag) + ": " + std::string(message));
    });
  }
  // Installs an empty sink and does not bring back an earlier one, so recorders should not be
  // nested.
  ~TraceRecorder() { corv::setTraceSink({}); }
  // Searches the joined "tag: message" line, so the text may span both parts.
  bool contains(const std::string& text) const {
    std::lock_guard lock(mutex_);
    for (const auto& l : lines_)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  // Returns a copy made under the lock, so the caller can walk it while more lines arrive.
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace touchtest
