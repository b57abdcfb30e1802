// Arbitrary event sequences into the agent's feature implementations of one device object
// without a device: thumbwheel reports (with settings changes and the end-of-gesture timer
// on a manual loop), lock-key changes, multi-platform events, and dial reports and plug-in
// host callbacks. Nothing may crash, hang or leak whatever the order and the values.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/gestures/dial/QB4600FeatureImplementation.h"
#include "Mac/Daemon/features/keyboard/QB4220FeatureImplementation.h"
#include "Mac/Daemon/features/keyboard/QB4531FeatureImplementation.h"
#include "Mac/Daemon/gestures/thumbwheel/QB2150FeatureImplementation.h"
#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Mac/Daemon/devices/tests/TestDeviceWiring.h"

namespace {

class SinkHandler : public QBGestureHandlerBase {
  CORV_GESTURE_HANDLER_CLASS(SinkHandler, 9401)
 public:
  using QBGestureHandlerBase::QBGestureHandlerBase;
  plist::Value gestureProperties() const override {
    return plist::Dictionary{{"allowDelayedTermination", refuse}, {"delayApplicationDetectionForVantor", true}};
  }
  bool refuse = false;
};

// The device object's handlers: the sink under its id.
QBGestureHandlerFactory sinkHandlers() {
  QBGestureHandlerFactory table;
  table.registerHandlerImplementationClassForHandler(handlerClass<SinkHandler>(), SinkHandler::handlerID());
  return table;
}

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool more() const { return at < size; }
  std::uint8_t byte() { return at < size ? data[at++] : 0; }
  std::int16_t word() { return static_cast<std::int16_t>(byte() << 8 | byte()); }
};

plist::Dictionary thumbwheelSettings(std::int32_t task, std::uint8_t multiplier) {
  return plist::Dictionary{
      {"controlIDPreferences",
       plist::Dictionary{{"0xff01", plist::Dictionary{{"currentAssignment", task},
                                                      {"assignmentData",
                                                       plist::Dictionary{{"0x24a9", plist::Dictionary{
                                                                                        {"dxMultiplier", multiplier}}}}}}}}},
      {"thumbwheelSensitivity", multiplier}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    corv::setTraceSink([](std::string_view, int, std::string_view) {});
    return true;
  }();
  (void)quiet;
  // One store for the fuzzer's life: a folder per input would cost more than the input.
  static const agent_testing::TemporarySettingsStore settings;
  static const QBGestureHandlerFactory handlers = sinkHandlers();
  runloop::ManualRunLoop loop;
  runloop::RunLoop::setMain(&loop);
  {
    agent_testing::TestObjectExtras extras;
    extras.gestureHandlers = &handlers;
    auto device =
        QBDravikDevice::initWithPidUnitId(0x2B0A3, 1, agent_testing::testWiring(*settings, std::move(extras)));
    QB2150FeatureImplementation thumbwheel(*device);
    QB4220FeatureImplementation locks(*device);
    QB4531FeatureImplementation platforms(*device);
    QB4600FeatureImplementation dial(*device);
    Reader in{data, size};
    while (in.more()) {
      switch (in.byte() % 10) {
        case 0: {
          const std::int16_t rotation = in.word();
          const auto time = static_cast<std::uint16_t>(in.word());
          thumbwheel.onThumbwheelEventWithRotationTimeStampRotationStatusTouchProxySingleTap(rotation, time, in.byte(),
                                                                                            false, false, false);
          break;
        }
        case 1:
          loop.advance(std::chrono::milliseconds(in.byte() * 10));
          break;
        case 2: {
          const std::int32_t task = in.byte() % 2 ? 9401 : 9402;
          thumbwheel.setupDevicePidDictContext({}, thumbwheelSettings(task, in.byte()), 0);
          break;
        }
        case 3:
          locks.onLockKeyChange(in.word());
          break;
        case 4: {
          const std::int16_t host = in.word(), platform = in.word(), source = in.word();
          platforms.onPlatformChangeEventNewHostIndexNewPlatformSettingNewPlatformSource(host, platform, source);
          break;
        }
        case 5: {
          vurov::IIFeature4600Vantor::VantorEventData event;
          event.rotate = in.byte();
          event.slot = static_cast<std::int8_t>(in.byte());
          event.ratchet = static_cast<std::int8_t>(in.byte());
          event.touch = in.byte() % 5;
          event.press = in.byte();
          event.speed = in.word();
          dial.onVantorEvent(event);
          break;
        }
        case 6: {
          const std::uint32_t handler = in.byte() % 2 ? 9401 : 9403;
          const int event = in.byte() % 5, state = in.byte() % 6;
          const int slot = static_cast<std::int8_t>(in.byte()), ratchet = static_cast<std::int8_t>(in.byte());
          dial.ExecuteTaskForTaskIdVantorEventGestureStateSlotRatchet(handler, event, state, slot, ratchet);
          break;
        }
        case 7:
          dial.TaskIdForEventForApplication(in.byte() % 6, "");
          break;
        case 8:
          dial.completeGestureInProgress();
          thumbwheel.completeGestureInProgress();
          break;
        case 9:
          thumbwheel.onDisconnected();
          thumbwheel.onConnected(in.byte() % 2);
          break;
      }
    }
    thumbwheel.onDisconnected();
    loop.runUntilIdle();
  }
  runloop::RunLoop::setMain(nullptr);
  return 0;
}
