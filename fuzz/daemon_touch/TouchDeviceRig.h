#pragma once
// What the gesture device fuzzers share: a device environment on a manual loop whose
// injection and defaults go nowhere, one dock gestures' bending for the run, and the traces
// silenced.
#include <memory>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/touch/GestureDeviceEnvironment.h"
#include "Mac/Daemon/touch/QBGestureSync.h"
#include "Mac/Daemon/touch/SilentGestureInjection.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace touchfuzz {


inline touch::GestureDeviceEnvironment environment(runloop::ManualRunLoop& loop) {
  static const bool quiet = [] {
    corv::setTraceSink([](std::string_view, int, std::string_view) {});
    return true;
  }();
  (void)quiet;
  static touch::QBGestureSync dockSync;
  touch::GestureDeviceEnvironment e(dockSync);
  e.loop = &loop;
  e.boolDefault = [](const std::string&) { return false; };
  e.integerDefault = [](const std::string&) { return int64_t{0}; };
  e.home = "/nonexistent-corvane-home";
  e.makeInjector = [](double, double, double, touch::GestureDeviceLogger*) {
    return std::unique_ptr<touch::GestureInjection>(std::make_unique<touch::SilentGestureInjection>());
  };
  return e;
}

}  // namespace touchfuzz
