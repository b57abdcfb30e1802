#include "Mac/Daemon/touch/GestureDeviceEnvironment.h"

#include <cstdlib>

#include "Mac/Daemon/devices/legacy/QBSpreadPinchGestureSync109.h"
#include "Mac/Daemon/touch/InjectorGestureInjection.h"
#include "Mac/Daemon/touch/QBGestureLogger.h"
#include "Mac/Daemon/touch/QBGestureSync2.h"
#include "Mac/Daemon/touch/QBGestureTester.h"
#include "Platform/defaults/UserDefaults.h"

namespace touch {
namespace {

class NoSystemPreferences final : public SystemPreferenceSource {
 public:
  std::optional<plist::Value> read(const std::string&) override { return std::nullopt; }
  void write(const std::string&, bool) override {}
};

}  // namespace

GestureDeviceEnvironment GestureDeviceEnvironment::withDefaults() const {
  GestureDeviceEnvironment e = *this;
  if (!e.loop) e.loop = runloop::RunLoop::main();
  if (!e.upTime) {
    runloop::RunLoop* loop = e.loop;
    e.upTime = [loop] {
      const auto now = loop ? loop->now() : runloop::Clock::now();
      return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count());
    };
  }
  if (!e.boolDefault)
    e.boolDefault = [](const std::string& key) { return defaults::UserDefaults::standard().boolForKey(key); };
  if (!e.integerDefault)
    e.integerDefault = [](const std::string& key) { return defaults::UserDefaults::standard().integerForKey(key); };
  if (e.home.empty()) {
    if (const char* home = std::getenv("HOME"); home && *home) e.home = home;
  }
  if (!e.makeInjector)
    e.makeInjector = [](double unit, double width, double height, GestureDeviceLogger* logger) {
      return InjectorGestureInjection::make(unit, width, height, logger ? logger->eventLogger() : nullptr);
    };
  if (!e.makeLogger) {
    GestureLoggerEnvironment logging;
    logging.loop = e.loop;
    logging.upTime = e.upTime;
    logging.home = e.home;
    logging.continuousLogging = e.boolDefault("com.corvane.trackpad.EnableContinuousLogging");
    const int64_t size = e.integerDefault(kGestureLogBufferSizeKey);
    logging.ringSize = size > 0 ? static_cast<size_t>(size) : kGestureLoggerDefaultRingSize;
    e.makeLogger = [logging](const gesture::GestureResults& results, const char* devname, int devtype,
                             gesture::GeFixedString* traceBuffer) -> std::unique_ptr<GestureDeviceLogger> {
      return QBGestureLogger::make(results, devname, devtype, traceBuffer, logging);
    };
  }
  if (!e.makeTester) {
    GestureTesterEnvironment testing;
    testing.loop = e.loop;
    testing.upTime = e.upTime;
    testing.home = e.home;
    e.makeTester = [testing](QBGestureDevice& device) -> std::unique_ptr<GestureDeviceTester> {
      return std::make_unique<QBGestureTester>(device, testing);
    };
  }
  if (!e.dockPreferences) {
    static RecordedGesturePreferences recorded;
    e.dockPreferences = &recorded;
  }
  if (!e.pageSwipe) {
    static NoSystemPreferences none;
    static QBGestureSync2 keepingNothing(none);
    e.pageSwipe = &keepingNothing;
  }
  return e;
}

}  // namespace touch
