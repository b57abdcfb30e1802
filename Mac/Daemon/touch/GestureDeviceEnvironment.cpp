#include "Mac/Daemon/touch/GestureDeviceEnvironment.h"

#include <cstdlib>

#include "Mac/Daemon/devices/legacy/QBSpreadPinchGestureSync109.h"
#include "Mac/Daemon/touch/InjectorGestureInjection.h"
#include "Platform/defaults/UserDefaults.h"

namespace touch {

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
    e.makeInjector = [](double unit, double width, double height, GestureDeviceLogger*) {
      return InjectorGestureInjection::make(unit, width, height);
    };
  if (!e.dockPreferences) {
    static RecordedGesturePreferences recorded;
    e.dockPreferences = &recorded;
  }
  return e;
}

}  // namespace touch
