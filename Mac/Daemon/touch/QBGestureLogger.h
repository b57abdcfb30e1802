#pragma once
// The flight recorder of a gesture device: raw reports, each frame's points, trace and
// gesture records, the events the injectors posted, the driver's button and motion posts,
// timings and texts, kept as typed packets in a ring in memory (locked against paging
// where the system allows it). A dump writes them as a gesture log; continuous recording
// dumps after each burst of touch activity into the user's gesture log folder.
//
// Used on the thread whose run loop delivers the device's reports; no lock of its own.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "CrossPlatform/GestureLibrary/GeFixedString.h"
#include "CrossPlatform/GestureLibrary/GestureResults.h"
#include "Mac/Common/Network/CircularBuffer.h"
#include "Mac/Daemon/touch/GestureDeviceLogger.h"
#include "Platform/input/SyntheticEvents.h"
#include "Platform/runloop/RunLoop.h"

namespace touch {

inline constexpr size_t kGestureLoggerDefaultRingSize = 10000000;

struct GestureLoggerEnvironment {
  runloop::RunLoop* loop = nullptr;
  std::function<uint64_t()> upTime;
  std::filesystem::path home;
  // com.corvane.trackpad.EnableContinuousLogging
  bool continuousLogging = false;
  // Where continuous logs go (created 0700 when recording starts).
  std::filesystem::path continuousFolder;
  size_t ringSize = kGestureLoggerDefaultRingSize;
};

// $XDG_DOCUMENTS_DIR (an absolute path), else ~/Documents, then
// "/Corvane_gesture_logs_" and the user's login name.
std::filesystem::path continuousGestureLogFolder(const std::filesystem::path& home);

class QBGestureLogger final : public GestureDeviceLogger, public input::QBGestureLogger {
 public:
  // initWithGestureResults:devname:devtype:traceBuffer:; null when the ring cannot be had.
  static std::unique_ptr<QBGestureLogger> make(const gesture::GestureResults& results, const char* devname,
                                               int devtype, gesture::GeFixedString* traceBuffer,
                                               GestureLoggerEnvironment environment);
  ~QBGestureLogger() override;
  QBGestureLogger(const QBGestureLogger&) = delete;
  QBGestureLogger& operator=(const QBGestureLogger&) = delete;

  // What the gesture device records.
  void logActivity() override { ++gesture_activity; }
  void logReportLengthModeTime(std::span<const uint8_t> report, uint16_t mode, uint64_t time) override;
  void logDriverMouseActionButtonsXYTime(uint8_t buttons, int x, int y, uint64_t time) override;
  void logTiming(uint64_t latency, uint64_t engineTime, uint64_t injectTime, uint64_t utime, uint64_t stime) override;
  void frameStart() override { didOutputGesture = false; }
  void frameEnd() override {}
  void setScaleXScaleYWidthHeight(double scaleX, double scaleY, double width, double height) override;
  void setTouchZones(const std::vector<gesture::TouchZone>& zones) override { touchZones = zones; }
  void logOptionsUiDaemon(const plist::Dictionary& gestures, const plist::Dictionary& ui,
                          const plist::Dictionary& daemon) override;
  void log(const std::string& text) override { logError(text); }
  void stop() override;
  input::QBGestureLogger* eventLogger() override { return this; }

  // What the tester asks.
  void clear() override;
  void logPlayback(uint64_t offset) override;
  std::optional<std::filesystem::path> dumpVersionsCompressedVerbose(const std::string& pattern, int versions,
                                                                     bool compressed, bool verbose) override;

  // What the injectors record (each serialized as the posted event's data).
  void logActionEventTime(const input::ScrollWheelEvent& event, uint64_t eventTime) override;
  void logActionEventTime(const input::GestureEvent& event, uint64_t eventTime) override;
  void logPointerEvent(const input::PointerEvent& event) override;

  void logGestureAtTimeEventTimeAction(uint64_t actionTime, uint64_t fingerTime, std::span<const uint8_t> action);
  void logActionEventTime(std::span<const uint8_t> action, uint64_t eventTime);
  void logError(const std::string& text);

  // Continuous recording.
  void enableContinuousRecording(bool on);
  void flushContinuousRecording();
  bool continuousRecording() const { return continuous_recording; }
  const std::filesystem::path& continuousRecordingPath() const { return continuous_recording_path; }

  const corv::CircularBuffer& ring() const { return cb; }

 private:
  QBGestureLogger(const gesture::GestureResults& results, const char* devname, int devtype,
                  gesture::GeFixedString* traceBuffer, GestureLoggerEnvironment environment);
  void write(uint32_t kind, std::span<const uint8_t> data, std::span<const uint8_t> more = {});
  void writeTime(uint32_t kind, uint64_t time);

  corv::CircularBuffer cb;
  const gesture::GestureResults* gestureData;
  bool didOutputGesture = false;
  double _scaleX = 0, _scaleY = 0, _width = 0, _height = 0;
  std::vector<gesture::TouchZone> touchZones;
  const char* _devname;
  int _devtype;
  gesture::GeFixedString* traceBuffer;
  plist::Dictionary _optionsu, _options, _optionsd;
  int gesture_activity = 0, gesture_activity_previous = 0;
  bool continuous_recording = false;
  std::filesystem::path continuous_recording_path;
  uint64_t lastReportTime_ = 0;
  GestureLoggerEnvironment env_;
  runloop::SourceRef check_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The serialized data of each kind of injected event.
std::vector<uint8_t> serializeEvent(const input::ScrollWheelEvent& event);
std::vector<uint8_t> serializeEvent(const input::GestureEvent& event);
std::vector<uint8_t> serializeEvent(const input::PointerEvent& event);

}  // namespace touch
