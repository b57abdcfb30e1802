#pragma once
// What the gesture device fuzzers share: a device environment on a manual loop whose
// injection and defaults go nowhere, one dock gestures' bending for the run, and the traces
// silenced.
#include <filesystem>
#include <memory>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/touch/GestureDeviceEnvironment.h"
#include "Mac/Daemon/devices/legacy/QBSpreadPinchGestureSync109.h"
#include "Mac/Daemon/touch/QBGestureSync.h"
#include "Mac/Daemon/touch/QBGestureSync2.h"
#include "Mac/Daemon/touch/SilentGestureInjection.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Platform/input/DesktopCommands.h"

namespace touchfuzz {


inline touch::GestureDeviceEnvironment environment(runloop::ManualRunLoop& loop) {
  static const bool quiet = [] {
    corv::setTraceSink([](std::string_view, int, std::string_view) {});
    return true;
  }();
  (void)quiet;
  static input::NoDesktopCommands noDesktop;
  static touch::QBGestureSync dockSync(noDesktop);
  static touch::NoSystemPreferences noPreferences;
  static touch::QBGestureSync2 pageSwipe(noPreferences);
  static RecordedGesturePreferences dockPreferences;
  const std::filesystem::path home = "/nonexistent-corvane-home";
  auto boolDefault = [](const std::string&) { return false; };
  auto integerDefault = [](const std::string&) { return int64_t{0}; };
  auto makeInjector = [](double, double, double, touch::GestureDeviceLogger*) {
    return std::unique_ptr<touch::GestureInjection>(std::make_unique<touch::SilentGestureInjection>());
  };
  return touch::GestureDeviceEnvironment(loop, dockSync, pageSwipe, dockPreferences, boolDefault, integerDefault, home,
                                         makeInjector, touch::gestureLoggers(loop, home, boolDefault, integerDefault),
                                         touch::gestureTesters(loop, home));
}

}  // namespace touchfuzz
