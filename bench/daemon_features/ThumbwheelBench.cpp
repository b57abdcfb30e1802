// A thumbwheel report to its handler, beside a floor measured in the same run:
//   ThumbwheelReportToHandler   one rotation report through the feature's listener and the
//                               implementation's status rules to the assigned handler
//   HandlerCallAlone            the same handler call made directly (the floor)
// Reports are movements within one open gesture, as the wheel sends them while turning.

#include <benchmark/benchmark.h>

#include <memory>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/gestures/thumbwheel/QB2150FeatureImplementation.h"
#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Mac/Daemon/devices/tests/TestDeviceWiring.h"

namespace {

class CountingHandler : public QBGestureHandlerBase {
  CORV_GESTURE_HANDLER_CLASS(CountingHandler, 9301)
 public:
  using QBGestureHandlerBase::QBGestureHandlerBase;
  void onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned, unsigned, int, int period, int dx, int, int,
                                                        int) override {
    sum += dx + period;
  }
  std::int64_t sum = 0;
};

struct Quiet {
  Quiet() { corv::setTraceSink([](std::string_view, int, std::string_view) {}); }
  ~Quiet() { corv::setTraceSink(nullptr); }
};

void BM_ThumbwheelReportToHandler(benchmark::State& state) {
  Quiet quiet;
  runloop::ManualRunLoop loop;
  runloop::RunLoop::setMain(&loop);
  {
    const agent_testing::TemporarySettingsStore settings;
    // The device object's handlers: the counting one under its id.
    QBGestureHandlerFactory handlers;
    handlers.registerHandlerImplementationClassForHandler(handlerClass<CountingHandler>(),
                                                          CountingHandler::handlerID());
    agent_testing::TestObjectExtras extras;
    extras.gestureHandlers = &handlers;
    auto device =
        QBDravikDevice::initWithPidUnitId(0x2B0A2, 1, agent_testing::testWiring(*settings, std::move(extras)));
    QB2150FeatureImplementation thumbwheel(*device);
    thumbwheel.setupDevicePidDictContext(
        {},
        plist::Dictionary{{"controlIDPreferences",
                           plist::Dictionary{{"0xff01", plist::Dictionary{{"currentAssignment", 9301}}}}}},
        0);
    QB2150EventsListener listener(&thumbwheel);
    using Status = vurov::IIFeature2150Thumbwheel::Event::RotationStatus;
    listener.OnThumbwheelEvent(1, 0, Status(1), false, false, false);
    unsigned time = 0;
    for (auto _ : state) listener.OnThumbwheelEvent(2, ++time, Status(2), false, false, false);
    auto* handler = static_cast<CountingHandler*>(thumbwheel.activeThumbwheelGesture());
    benchmark::DoNotOptimize(handler->sum);
  }
  runloop::RunLoop::setMain(nullptr);
}
BENCHMARK(BM_ThumbwheelReportToHandler);

void BM_HandlerCallAlone(benchmark::State& state) {
  CountingHandler handler(nullptr);
  QBGestureHandlerBase* base = &handler;
  benchmark::DoNotOptimize(base);
  const plist::Value data;
  int time = 0;
  for (auto _ : state)
    base->onGestureDxDyGestureEventTypePeriodDxDyDistAngleWithAssignmentData(0, 46, 2, ++time, 2, 0, 0, 0, data);
  benchmark::DoNotOptimize(handler.sum);
}
BENCHMARK(BM_HandlerCallAlone);

}  // namespace
