#pragma once
// The gesture logger as a gesture device feeds it: activity, reports, driver actions,
// timings, frame bounds, surface scale and zones, configuration and free text. The gesture
// logger implements it; a device without one skips every call.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "CrossPlatform/GestureLibrary/TouchZone.h"
#include "Platform/plist/Value.h"

namespace input {
class QBGestureLogger;
}

namespace touch {

class GestureDeviceLogger {
 public:
  virtual ~GestureDeviceLogger() = default;
  virtual void logActivity() = 0;
  virtual void logReportLengthModeTime(std::span<const uint8_t> report, uint16_t mode, uint64_t time) = 0;
  virtual void logDriverMouseActionButtonsXYTime(uint8_t buttons, int x, int y, uint64_t time) = 0;
  virtual void logTiming(uint64_t latency, uint64_t engineTime, uint64_t injectTime, uint64_t utime,
                         uint64_t stime) = 0;
  virtual void frameStart() = 0;
  virtual void frameEnd() = 0;
  virtual void setScaleXScaleYWidthHeight(double scaleX, double scaleY, double width, double height) = 0;
  virtual void setTouchZones(const std::vector<gesture::TouchZone>& zones) = 0;
  virtual void logOptionsUiDaemon(const plist::Dictionary& gestures, const plist::Dictionary& ui,
                                  const plist::Dictionary& daemon) = 0;
  virtual void log(const std::string& text) = 0;
  virtual void stop() = 0;

  // The logger the device's injector records its events in; none by default.
  virtual input::QBGestureLogger* eventLogger() { return nullptr; }
  // What the gesture tester asks: empty the recording, mark the start of a replay (its
  // clock offset), write the recording as a gesture log (the file written, if any).
  virtual void clear() {}
  virtual void logPlayback(uint64_t /*offset*/) {}
  virtual std::optional<std::filesystem::path> dumpVersionsCompressedVerbose(const std::string& /*pattern*/,
                                                                             int /*versions*/, bool /*compressed*/,
                                                                             bool /*verbose*/) {
    return std::nullopt;
  }
};

}  // namespace touch
