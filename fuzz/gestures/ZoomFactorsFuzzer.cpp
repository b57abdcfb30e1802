// Stored zoom factors and initial deltas of any value (the first 16 bytes: a double and an
// int64, as a settings file or a manifest may carry them) for the zoom-in and zoom-out
// tasks and the thumbwheel's zoom handler, then every 2 bytes one press, tick or release
// (or a thumbwheel movement), all through the translator the agent uses on Linux.
// Checks: every call returns, no sanitizer report, the output queue gets no more than a
// bounded number of wheel steps per call, and Control is not left held at the end.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "Mac/Daemon/gestures/ZoomHandlers.h"
#include "Mac/Daemon/gestures/ZoomInOutActions.h"
#include "Mac/Daemon/gestures/tests/RecordingGestureDevice.h"
#include "Platform/input/DesktopGestureTranslator.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/QBInjector.h"
#include "Platform/input/RecordingSink.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "fuzz/gestures/QuietInputLog.h"
#include "Platform/input/DesktopCommands.h"

using namespace gesturetest;

namespace {

// The translator's bound per event, with room for the begin and the least step of an end.
constexpr std::size_t kMostStepsPerCall = 3 * 20 + 1;

std::size_t wheelSteps(const input::RecordingSink& sink) {
  std::size_t steps = 0;
  for (const auto& recorded : sink.events())
    if (recorded.event.type == 2 && recorded.event.code == 8) ++steps;  // EV_REL REL_WHEEL
  return steps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quietInputLog();
  if (size < 16) return 0;
  double factor;
  std::int64_t delta;
  std::memcpy(&factor, data, sizeof factor);
  std::memcpy(&delta, data + 8, sizeof delta);
  const AssignmentData assignment =
      plist::Value::dict({{"zoomMultiplicationFactor", factor}, {"initialDelta", delta}});

  runloop::ManualRunLoop loop;
  auto ownedSink = std::make_unique<input::RecordingSink>();
  input::RecordingSink* sink = ownedSink.get();
  input::OutputQueue queue(loop, std::move(ownedSink));
  input::NoDesktopCommands desktop;
  // The agent's kind of injectors: the zoom gestures become Control + wheel steps.
  const input::QBInjectorFactory injectors(
      queue, std::make_shared<input::InjectorSharedState>([&loop] { return loop.now(); }),
      input::DesktopGestureTranslator::injectorMaker(desktop));
  Journal journal;
  journal.enabled = false;
  RecordingDevice device(loop, journal);
  device.injectors = &injectors;
  device.settings = plist::Dictionary{{"thumbwheelSensitivity", 100}};
  {
    std::unique_ptr<QBZoomInOutAction> action;
    QBGestureHandlerZoom wheel(&device);
    wheel.setupDevicePidDictContext(&device, *device.settings, 0);
    std::size_t before = 0;
    for (std::size_t at = 16; at + 2 <= size; at += 2) {
      const bool zoomIn = data[at] & 1;
      switch ((data[at] >> 1) % 4) {
        case 0:
          action = std::make_unique<QBZoomInOutAction>();
          action->zoomKeyPress(device, assignment, true, 0x53, zoomIn);
          break;
        case 1:
          if (action) action->zoomKeyPress(device, assignment, true, 0x53, zoomIn);
          break;
        case 2:
          if (action) action->zoomKeyPress(device, {}, false, 0, zoomIn);
          action.reset();
          break;
        default:
          wheel.onGestureDxDyGestureEventTypePeriodDxDyDistAngleWithAssignmentData(
              0, 0x130, 1 + data[at + 1] % 3, 8, static_cast<std::int8_t>(data[at + 1]), 0, 0, 0, assignment);
          break;
      }
      loop.advance(std::chrono::milliseconds(data[at + 1]));
      loop.runUntilIdle();
      const std::size_t now = wheelSteps(*sink);
      if (now - before > kMostStepsPerCall) __builtin_trap();
      before = now;
    }
    if (action) action->zoomKeyPress(device, {}, false, 0, true);
    wheel.stopPendingGesture();
  }
  loop.runUntilIdle();
  int held = 0;
  for (const auto& recorded : sink->events()) {
    if (recorded.event.type != 1 || recorded.event.code != 29) continue;  // KEY_LEFTCTRL
    held += recorded.event.value == 1 ? 1 : recorded.event.value == 0 ? -1 : 0;
  }
  if (held > 0) __builtin_trap();
  return 0;
}
