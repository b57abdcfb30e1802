#include "Mac/Daemon/touch/QBGestureLogger.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/touch/GestureEventData.h"
#include "Mac/Daemon/touch/GestureLogFiles.h"
#include "Mac/Daemon/touch/GestureLogPackets.h"
#include "Mac/Daemon/touch/GestureLogWriter.h"

namespace touch {
namespace {

constexpr const char* kSoftwareVersion = "10.26";
constexpr const char* kDeviceVersion = "b0";
constexpr int kQuartzGesture = 29;
constexpr int kHIDZoom = 8, kHIDRotation = 5, kHIDNavSwipe = 16, kHIDDockSwipe = 23;

std::string loginName() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
    return found->pw_name;
  if (const char* user = std::getenv("USER"); user && *user) return user;
  return {};
}

std::span<const uint8_t> bytesOf(const void* data, size_t size) { return {static_cast<const uint8_t*>(data), size}; }

void fingerData(EventDataWriter& writer, const input::GestureEvent& event) {
  const size_t count = std::min(event.fingers.size(), static_cast<size_t>(std::max(event.fingerCount, 0)));
  if (count == 0) return;
  std::vector<HIDFinger> fingers;
  for (size_t i = 0; i < count; ++i) {
    const auto& p = event.fingers[i];
    fingers.push_back({p.id, p.x, p.y, p.width, p.height, false});
  }
  writer.bytes(kFieldHIDEventData, makeHIDFingerData(event.fingerTime, fingers));
}

}  // namespace

std::filesystem::path continuousGestureLogFolder(const std::filesystem::path& home) {
  std::filesystem::path documents;
  if (const char* folder = std::getenv("XDG_DOCUMENTS_DIR"); folder && *folder == '/')
    documents = folder;
  else
    documents = home / "Documents";
  return documents / ("Corvane_gesture_logs_" + loginName());
}

std::vector<uint8_t> serializeEvent(const input::ScrollWheelEvent& event) {
  EventDataWriter w;
  w.int32(kFieldEventType, 22);
  w.int32(kFieldWheelDeltaY, event.lineDelta1);
  w.int32(kFieldWheelDeltaX, event.lineDelta2);
  w.int32(kFieldScrollContinuous, 1);
  w.int32(kFieldWheelFixedDeltaY, static_cast<int32_t>(event.fixedDelta1 * 65536.0));
  w.int32(kFieldWheelFixedDeltaX, static_cast<int32_t>(event.fixedDelta2 * 65536.0));
  w.int32(kFieldWheelPixelDeltaY, event.pointDelta1);
  w.int32(kFieldWheelPixelDeltaX, event.pointDelta2);
  w.int32(kFieldScrollPhase, event.scrollPhase);
  w.int32(kFieldMotion, event.momentumPhase);
  w.int32(kFieldScrollNatural, event.natural ? 1 : 0);
  return w.data();
}

std::vector<uint8_t> serializeEvent(const input::GestureEvent& event) {
  EventDataWriter w;
  switch (event.kind) {
    case input::GestureKind::Zoom:
      w.int32(kFieldEventType, kQuartzGesture);
      w.int32(kFieldGesture, kHIDZoom);
      w.float32(kFieldMagnification, event.scaleFactor);
      break;
    case input::GestureKind::Rotate:
      w.int32(kFieldEventType, kQuartzGesture);
      w.int32(kFieldGesture, kHIDRotation);
      w.float32(kFieldRotation, event.rotation);
      break;
    case input::GestureKind::Event: {
      w.int32(kFieldEventType, event.type);
      if (event.begend != 0) {
        w.int32(kFieldGesture, event.begend);
        w.int32(kFieldWhat, event.subtype);
      } else {
        w.int32(kFieldGesture, event.subtype);
      }
      if (event.swipeMask != 0) w.int32(kFieldDirection, static_cast<int32_t>(event.swipeMask));
      w.float32(kFieldProgress, event.progress);
      const bool swipe = event.subtype == kHIDNavSwipe || event.subtype == kHIDDockSwipe;
      w.float32(swipe ? kFieldSwipeX : kFieldGestureDeltaX, event.dx);
      w.float32(swipe ? kFieldSwipeY : kFieldGestureDeltaY, event.dy);
      w.float32(kFieldVelocityX, event.vx);
      w.float32(kFieldVelocityY, event.vy);
      break;
    }
  }
  w.int32(kFieldMotion, event.motion);
  w.int32(kFieldState, event.state);
  fingerData(w, event);
  return w.data();
}

std::vector<uint8_t> serializeEvent(const input::PointerEvent& event) {
  EventDataWriter w;
  w.int32(kFieldEventType, event.eventType);
  // The left button is the default; the others name themselves.
  switch (event.eventType) {
    case 3:
    case 4:
    case 7: w.int32(kFieldButtonNumber, 1); break;
    case 25:
    case 26:
    case 27: w.int32(kFieldButtonNumber, 2); break;
    default: break;
  }
  w.int32(kFieldMouseDeltaX, event.dx);
  w.int32(kFieldMouseDeltaY, event.dy);
  return w.data();
}

std::unique_ptr<QBGestureLogger> QBGestureLogger::make(const gesture::GestureResults& results, const char* devname,
                                                       int devtype, gesture::GeFixedString* traceBuffer,
                                                       GestureLoggerEnvironment environment) {
  std::unique_ptr<QBGestureLogger> logger(
      new QBGestureLogger(results, devname, devtype, traceBuffer, std::move(environment)));
  if (!logger->cb.data) return nullptr;
  logger->enableContinuousRecording(logger->env_.continuousLogging);
  return logger;
}

QBGestureLogger::QBGestureLogger(const gesture::GestureResults& results, const char* devname, int devtype,
                                 gesture::GeFixedString* trace, GestureLoggerEnvironment environment)
    : gestureData(&results), _devname(devname), _devtype(devtype), traceBuffer(trace), env_(std::move(environment)) {
  if (!env_.upTime) {
    runloop::RunLoop* loop = env_.loop;
    env_.upTime = [loop] {
      const auto now = loop ? loop->now() : runloop::Clock::now();
      return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count());
    };
  }
  if (env_.ringSize == 0) env_.ringSize = kGestureLoggerDefaultRingSize;
  if (!corv::cbInit(&cb, env_.ringSize)) cb = corv::CircularBuffer{};
}

QBGestureLogger::~QBGestureLogger() {
  *alive_ = false;
  if (check_) check_->cancel();
  corv::cbRelease(&cb);
}

void QBGestureLogger::write(uint32_t kind, std::span<const uint8_t> data, std::span<const uint8_t> more) {
  if (!cb.data) return;
  corv::cbWrite(&cb, static_cast<int32_t>(kind), data.data(), data.size(), more.data(), more.size());
}

void QBGestureLogger::writeTime(uint32_t kind, uint64_t time) { write(kind, bytesOf(&time, sizeof time)); }

void QBGestureLogger::stop() {
  if (check_) check_->cancel();
  check_.reset();
  corv::cbRelease(&cb);
}

void QBGestureLogger::setScaleXScaleYWidthHeight(double scaleX, double scaleY, double width, double height) {
  _scaleX = scaleX, _scaleY = scaleY, _width = width, _height = height;
}

void QBGestureLogger::logOptionsUiDaemon(const plist::Dictionary& gestures, const plist::Dictionary& ui,
                                         const plist::Dictionary& daemon) {
  _options = gestures;
  _optionsu = ui;
  _optionsd = daemon;
}

void QBGestureLogger::logReportLengthModeTime(std::span<const uint8_t> report, uint16_t mode, uint64_t time) {
  lastReportTime_ = time;
  writeTime(kPacketTimeStamp, time);
  write(kPacketReport, bytesOf(&mode, sizeof mode), report);
}

void QBGestureLogger::logGestureAtTimeEventTimeAction(uint64_t actionTime, uint64_t, std::span<const uint8_t> action) {
  writeTime(kPacketEventTime, actionTime);
  if (!didOutputGesture) {
    didOutputGesture = true;
    writeTime(kPacketTimeStamp, actionTime);
    const size_t points = std::min<uint64_t>(gestureData->pointCount, gesture::kMaxResultPoints);
    write(gestureData->synthetic ? kPacketSyntheticPoints : kPacketTouchPoints,
          bytesOf(gestureData->points.data(), points * sizeof(gesture::TouchPoint)));
    if (traceBuffer && traceBuffer->chars) {
      if (!continuous_recording)
        write(kPacketTrace, bytesOf(traceBuffer->chars, std::min(traceBuffer->length, traceBuffer->capacity)));
      traceBuffer->length = 0;
    }
    const size_t gestures = std::min<uint64_t>(gestureData->gestureCount, gesture::kMaxResultGestures);
    write(kPacketGestures, bytesOf(gestureData->gestures.data(), gestures * sizeof(gesture::GestureInfo)));
  }
  write(kPacketAction, action);
}

void QBGestureLogger::logActionEventTime(std::span<const uint8_t> action, uint64_t eventTime) {
  writeTime(kPacketEventTime, eventTime);
  write(kPacketAction, action);
}

void QBGestureLogger::logActionEventTime(const input::ScrollWheelEvent& event, uint64_t eventTime) {
  logActionEventTime(serializeEvent(event), eventTime);
}

void QBGestureLogger::logActionEventTime(const input::GestureEvent& event, uint64_t eventTime) {
  logGestureAtTimeEventTimeAction(eventTime, event.fingerTime, serializeEvent(event));
}

void QBGestureLogger::logPointerEvent(const input::PointerEvent& event) {
  logGestureAtTimeEventTimeAction(lastReportTime_, lastReportTime_, serializeEvent(event));
}

void QBGestureLogger::logDriverMouseActionButtonsXYTime(uint8_t buttons, int x, int y, uint64_t time) {
  writeTime(kPacketEventTime, time);
  const int16_t values[3] = {static_cast<int16_t>(buttons), static_cast<int16_t>(x), static_cast<int16_t>(y)};
  write(kPacketDriverAction, bytesOf(values, sizeof values));
}

void QBGestureLogger::logTiming(uint64_t latency, uint64_t engineTime, uint64_t injectTime, uint64_t utime,
                                uint64_t stime) {
  const uint64_t values[5] = {latency, engineTime, injectTime, utime, stime};
  write(kPacketTiming, bytesOf(values, sizeof values));
}

void QBGestureLogger::logError(const std::string& text) { write(kPacketText, bytesOf(text.data(), text.size())); }

void QBGestureLogger::logPlayback(uint64_t offset) {
  writeTime(kPacketTimeStamp, offset);
  writeTime(kPacketTimeStamp, offset);
}

void QBGestureLogger::clear() {
  while (cb.data && !corv::cbIsEmpty(&cb)) corv::cbRead(&cb, nullptr, 0);
}

std::optional<std::filesystem::path> QBGestureLogger::dumpVersionsCompressedVerbose(const std::string& pattern,
                                                                                   int versions, bool compressed,
                                                                                   bool verbose) {
  if (!cb.data) return std::nullopt;
  GestureLogHeader header;
  header.softwareVersion = kSoftwareVersion;
  header.deviceName = _devname ? _devname : "";
  header.deviceType = _devtype;
  header.deviceVersion = kDeviceVersion;
  header.scaleX = _scaleX, header.scaleY = _scaleY, header.width = _width, header.height = _height;
  header.touchZones = touchZones;
  header.uiSettings = _optionsu;
  header.activeGestures = _options;
  header.daemonSettings = _optionsd;
  GestureLogDump request;
  request.pattern = pattern;
  request.versions = versions;
  request.compressed = compressed;
  request.verbose = verbose;
  request.home = env_.home;
  request.now = env_.upTime();
  return logger_dump(request, cb, header);
}

void QBGestureLogger::enableContinuousRecording(bool on) {
  continuous_recording = on;
  if (!on) return;
  continuous_recording_path = env_.continuousFolder.empty() ? continuousGestureLogFolder(env_.home) : env_.continuousFolder;
  makePrivateFolder(continuous_recording_path);
  flushContinuousRecording();
}

void QBGestureLogger::flushContinuousRecording() {
  if (!continuous_recording) return;
  int a = gesture_activity;
  if (a != 0 && a == gesture_activity_previous) {
    dumpVersionsCompressedVerbose((continuous_recording_path / "ges_%s%03d.xml.gz").string(), 999, true, false);
    gesture_activity = 0;
    a = 0;
  }
  gesture_activity_previous = a;
  const int p = cb.data ? static_cast<int>(corv::cbPercentageFull(&cb)) : 0;
  double d = (100 - p) * 30 / 100.0;
  if (d < 0.1) d = 1.0;
  d = std::min(d, 30.0);
  if (!env_.loop) return;
  const auto delay = std::chrono::duration_cast<runloop::Duration>(std::chrono::duration<double>(d));
  check_ = env_.loop->addTimer(delay, [alive = std::weak_ptr<bool>(alive_), this] {
    if (const auto token = alive.lock(); token && *token) flushContinuousRecording();
  });
}

}  // namespace touch
