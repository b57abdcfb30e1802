#pragma once
// What a gesture device takes from the agent: the run loop of its reports and timers, the
// host clock, the user defaults it reads, the home folder (of the engine's property file),
// the injector, the gesture logger, the desktop's spread and pinch preferences and the
// page-swipe preference bent for a gesture (QBGestureSync2, one for every device). The dock
// gestures' bending (QBGestureSync) is required: the composition makes one for all its
// devices. Each other member left empty gets the agent's own (withDefaults); tests hand in
// fakes.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "CrossPlatform/GestureLibrary/GeFixedString.h"
#include "CrossPlatform/GestureLibrary/GestureResults.h"
#include "Mac/Daemon/touch/GestureDeviceLogger.h"
#include "Mac/Daemon/touch/GestureDeviceTester.h"
#include "Mac/Daemon/touch/GestureInjection.h"
#include "Platform/runloop/RunLoop.h"

class GesturePreferences;

namespace touch {

class QBGestureDevice;
class QBGestureSync;
class QBGestureSync2;

inline constexpr const char* kGestureLogBufferSizeKey = "com.corvane.trackpad.GestureLogBufferSize";

struct GestureDeviceEnvironment {
  explicit GestureDeviceEnvironment(QBGestureSync& sync) : dockSync(sync) {}

  // Not owned: outlives the device; one for every device of the process.
  QBGestureSync& dockSync;
  runloop::RunLoop* loop = nullptr;
  // Monotonic host time in nanoseconds (upTimeInNanoSeconds); the loop's clock by default.
  std::function<uint64_t()> upTime;
  std::function<bool(const std::string& key)> boolDefault;
  std::function<int64_t(const std::string& key)> integerDefault;
  std::filesystem::path home;
  std::function<std::unique_ptr<GestureInjection>(double unit, double width, double height,
                                                  GestureDeviceLogger* logger)>
      makeInjector;
  // The gesture logger of a device (only made with hot keys enabled); by default a
  // QBGestureLogger whose ring holds the integer default kGestureLogBufferSizeKey bytes
  // (10,000,000 when unset), continuous recording as the user default says.
  std::function<std::unique_ptr<GestureDeviceLogger>(const gesture::GestureResults& results, const char* devname,
                                                     int devtype, gesture::GeFixedString* traceBuffer)>
      makeLogger;
  // The gesture tester of a device whose product has one (only with hot keys enabled);
  // a QBGestureTester by default.
  std::function<std::unique_ptr<GestureDeviceTester>(QBGestureDevice& device)> makeTester;
  GesturePreferences* dockPreferences = nullptr;
  // Not owned: outlives the device. By default one over preferences that keep nothing.
  QBGestureSync2* pageSwipe = nullptr;

  // A copy with every empty member set to the agent's own.
  GestureDeviceEnvironment withDefaults() const;
};

}  // namespace touch
