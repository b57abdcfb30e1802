#pragma once
// What a gesture device takes from the agent, every part of it required: the run loop of
// its reports and timers (its clock the host time), the dock gestures' bending
// (QBGestureSync) and the page-swipe preference bent for a gesture (QBGestureSync2), one
// each for every device of the process, the desktop's spread and pinch preferences, the
// user defaults it reads, the home folder (of the engine's property file), and the makers
// of its injection, its gesture logger and its gesture tester. The composition hands its
// own (the agent's makers are below), tests their fakes.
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

namespace input {
class DesktopCommands;
class QBInjectorFactory;
}

namespace touch {

class QBGestureDevice;
class QBGestureSync;
class QBGestureSync2;

inline constexpr const char* kGestureLogBufferSizeKey = "com.corvane.trackpad.GestureLogBufferSize";

struct GestureDeviceEnvironment {
  using BoolDefault = std::function<bool(const std::string& key)>;
  using IntegerDefault = std::function<int64_t(const std::string& key)>;
  using MakeInjector = std::function<std::unique_ptr<GestureInjection>(double unit, double width, double height,
                                                                       GestureDeviceLogger* logger)>;
  // The gesture logger of a device (only made with hot keys enabled).
  using MakeLogger = std::function<std::unique_ptr<GestureDeviceLogger>(
      const gesture::GestureResults& results, const char* devname, int devtype, gesture::GeFixedString* traceBuffer)>;
  // The gesture tester of a device whose product has one (only with hot keys enabled).
  using MakeTester = std::function<std::unique_ptr<GestureDeviceTester>(QBGestureDevice& device)>;

  // The references outlive every device made with the environment; no function is empty
  // (std::invalid_argument).
  GestureDeviceEnvironment(runloop::RunLoop& loop, QBGestureSync& dockSync, QBGestureSync2& pageSwipe,
                           GesturePreferences& dockPreferences, BoolDefault boolDefault, IntegerDefault integerDefault,
                           std::filesystem::path home, MakeInjector makeInjector, MakeLogger makeLogger,
                           MakeTester makeTester);

  runloop::RunLoop& loop;
  QBGestureSync& dockSync;
  QBGestureSync2& pageSwipe;
  GesturePreferences& dockPreferences;
  BoolDefault boolDefault;
  IntegerDefault integerDefault;
  std::filesystem::path home;
  MakeInjector makeInjector;
  MakeLogger makeLogger;
  MakeTester makeTester;
};

// The agent's own makers. The injection posts through an injector of `injectors`, its
// events logged to the device's logger when it has one, and performs its desktop commands
// through `desktop` (both must outlive the devices).
GestureDeviceEnvironment::MakeInjector desktopGestureInjection(input::DesktopCommands& desktop,
                                                               const input::QBInjectorFactory& injectors);
// A QBGestureLogger on the loop whose ring holds the integer default
// kGestureLogBufferSizeKey bytes (10,000,000 when unset), recording continuously as the
// bool default "com.corvane.trackpad.EnableContinuousLogging" says, both read when the
// logger is made.
GestureDeviceEnvironment::MakeLogger gestureLoggers(runloop::RunLoop& loop, std::filesystem::path home,
                                                    GestureDeviceEnvironment::BoolDefault boolDefault,
                                                    GestureDeviceEnvironment::IntegerDefault integerDefault);
// A QBGestureTester on the loop, its files below the home folder.
GestureDeviceEnvironment::MakeTester gestureTesters(runloop::RunLoop& loop, std::filesystem::path home);

}  // namespace touch
