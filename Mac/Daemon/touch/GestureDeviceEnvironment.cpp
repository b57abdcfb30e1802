#include "Mac/Daemon/touch/GestureDeviceEnvironment.h"

#include <stdexcept>

#include "Mac/Daemon/touch/InjectorGestureInjection.h"
#include "Mac/Daemon/touch/QBGestureLogger.h"
#include "Mac/Daemon/touch/QBGestureTester.h"

namespace touch {

GestureDeviceEnvironment::GestureDeviceEnvironment(runloop::RunLoop& loop, QBGestureSync& dockSync,
                                                   QBGestureSync2& pageSwipe, GesturePreferences& dockPreferences,
                                                   BoolDefault boolDefault, IntegerDefault integerDefault,
                                                   std::filesystem::path home, MakeInjector makeInjector,
                                                   MakeLogger makeLogger, MakeTester makeTester)
    : loop(loop),
      dockSync(dockSync),
      pageSwipe(pageSwipe),
      dockPreferences(dockPreferences),
      boolDefault(std::move(boolDefault)),
      integerDefault(std::move(integerDefault)),
      home(std::move(home)),
      makeInjector(std::move(makeInjector)),
      makeLogger(std::move(makeLogger)),
      makeTester(std::move(makeTester)) {
  if (!this->boolDefault || !this->integerDefault || !this->makeInjector || !this->makeLogger || !this->makeTester)
    throw std::invalid_argument("a gesture device environment without one of its functions");
}

GestureDeviceEnvironment::MakeInjector desktopGestureInjection(input::DesktopCommands& desktop,
                                                               const input::QBInjectorFactory& injectors) {
  return [&desktop, &injectors](double unit, double width, double height, GestureDeviceLogger* logger) {
    return InjectorGestureInjection::make(injectors, desktop, unit, width, height,
                                          logger ? logger->eventLogger() : nullptr);
  };
}

GestureDeviceEnvironment::MakeLogger gestureLoggers(runloop::RunLoop& loop, std::filesystem::path home,
                                                    GestureDeviceEnvironment::BoolDefault boolDefault,
                                                    GestureDeviceEnvironment::IntegerDefault integerDefault) {
  return [&loop, home = std::move(home), boolDefault = std::move(boolDefault),
          integerDefault = std::move(integerDefault)](const gesture::GestureResults& results, const char* devname,
                                                      int devtype, gesture::GeFixedString* traceBuffer)
             -> std::unique_ptr<GestureDeviceLogger> {
    GestureLoggerEnvironment logging;
    logging.loop = &loop;
    logging.home = home;
    logging.continuousLogging = boolDefault("com.corvane.trackpad.EnableContinuousLogging");
    const int64_t size = integerDefault(kGestureLogBufferSizeKey);
    logging.ringSize = size > 0 ? static_cast<size_t>(size) : kGestureLoggerDefaultRingSize;
    return QBGestureLogger::make(results, devname, devtype, traceBuffer, logging);
  };
}

GestureDeviceEnvironment::MakeTester gestureTesters(runloop::RunLoop& loop, std::filesystem::path home) {
  return [&loop, home = std::move(home)](QBGestureDevice& device) -> std::unique_ptr<GestureDeviceTester> {
    GestureTesterEnvironment testing;
    testing.loop = &loop;
    testing.home = home;
    return std::make_unique<QBGestureTester>(device, testing);
  };
}

}  // namespace touch
