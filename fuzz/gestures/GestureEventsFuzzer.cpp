// Arbitrary gesture-feature event sequences into the gesture button (through the
// completion watchdog, as the bridge delivers them) and straight into one handler: the
// first bytes choose the handlers of the thumbwheel and of the button gesture among all
// registered ids, then every 6 bytes are one event (gesture index, event type, dx, dy, a
// pause on the fake clock, and an occasional stop, cancel or new settings pass).
// Checks: no crash, no sanitizer report; after a final disconnection and stop, no modifier
// key the gestures pressed is left down.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Mac/Daemon/gestures/tests/BuiltInHandlerTable.h"
#include "Mac/Daemon/buttons/QB6501GestureWatchdog.h"
#include "Mac/Daemon/gestures/QB6501GestureButton.h"
#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"
#include "Mac/Daemon/gestures/tests/FakeGestureFeature.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/RecordingSink.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "fuzz/gestures/QuietInputLog.h"

using namespace gesturetest;

namespace {

bool isModifier(std::uint16_t code) {
  switch (code) {
    case 29: case 42: case 56: case 125: case 97: case 54: case 100: case 126: return true;
    default: return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quietInputLog();
  if (size < 2) return 0;
  const auto ids = agent_testing::builtInHandlerTable().registeredHandlers();
  const std::int32_t wheelHandler = ids[data[0] % ids.size()];
  const std::int32_t buttonHandler = ids[data[1] % ids.size()];

  runloop::ManualRunLoop loop;
  auto ownedSink = std::make_unique<input::RecordingSink>();
  input::RecordingSink* sink = ownedSink.get();
  input::OutputQueue queue(loop, std::move(ownedSink));
  const input::PlainInjectorFactory injectors(queue);
  Journal journal;
  journal.enabled = false;
  RecordingDevice device(loop, journal);
  device.injectors = &injectors;
  device.properties = gestureButtonTaskTypes();
  device.settings = gestureButtonSettings(buttonHandler, wheelHandler);
  FakeGestureFeature feature(journal);
  {
    QB6501GestureButton button(device, loop, agent_testing::builtInHandlerTable());
    QB6501GestureWatchdog watchdog(&button, loop);
    button.setFeature(&feature);
    button.setCancelActivityTimer([&watchdog] { watchdog.cancelGestureActivityTimer(); });
    button.onConnected(false);
    button.setupDevice(*device.settings, 0);
    auto direct = agent_testing::builtInHandlerTable().newHandlerImplementationWithDravikDevice(buttonHandler, &device);
    if (direct) direct->setupDevicePidDictContext(&device, *device.settings, 0);

    for (std::size_t at = 2; at + 6 <= size; at += 6) {
      const unsigned index = data[at] % (feature.gestures.size() + 1);
      const int type = data[at + 1] % 6;
      const int dx = static_cast<std::int8_t>(data[at + 2]);
      const int dy = static_cast<std::int8_t>(data[at + 3]);
      const unsigned id = index < feature.gestures.size() ? feature.gestures[index].id : 9999;
      watchdog.onGestureDxDy(index, id, type, 1, dx, dy, 0, 0);
      if (direct) direct->onGestureDxDyGestureEventTypePeriodDxDyDistAngle(index, id, type, 8, dx, dy, 0, 0);
      loop.advance(std::chrono::milliseconds(data[at + 4] * 4));
      switch (data[at + 5] % 16) {
        case 0: button.completeGestureInProgress(); break;
        case 1: button.requestCancelWithGestureIndex(index); break;
        case 2:
          if (direct) direct->stopPendingGesture();
          break;
        case 3: button.setupDevice(*device.settings, 0); break;
        default: break;
      }
    }
    button.onDisconnected();
    if (direct) direct->stopPendingGesture();
  }
  loop.advance(std::chrono::seconds(5));
  loop.runUntilIdle();
  int held = 0;
  for (const auto& recorded : sink->events()) {
    if (recorded.event.type != 1 || !isModifier(recorded.event.code)) continue;
    if (recorded.event.value == 1) ++held;
    if (recorded.event.value == 0) --held;
  }
  if (held > 0) __builtin_trap();
  return 0;
}
