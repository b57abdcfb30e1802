#include "Mac/Daemon/touch/QBGestureDevice.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "CrossPlatform/GestureLibrary/MonitoringToolClient.h"
#include "CrossPlatform/GestureLibrary/Trace.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/touch/NubDriverClient.h"

namespace touch {
namespace {

constexpr const char* kTag = "QBGestureDevice";
constexpr size_t kTraceBufferSize = 30000;

// The product of each touch feature.
struct ProductRow {
  uint16_t feature;  // 0: every other feature
  gesture::eProductId product;
  const char* devname;
  double period;
  bool driverConvertsTouchToMotion;
  bool driverForwards6120Packets;
  bool testerCreated;
};
constexpr ProductRow kProducts[] = {
    {0x6100, gesture::ProductRavik, "ravik", 0.008, false, false, false},
    {0x6110, gesture::ProductKesho, "kesho", 0.016, false, false, false},
    {0x6120, gesture::ProductQuibor, "quibor", 0.011, false, true, true},
    {0, gesture::ProductDoltra, "doltra", 0.011, true, false, true},
};

const ProductRow& productOf(uint16_t feature) {
  for (const auto& row : kProducts)
    if (row.feature == feature) return row;
  return kProducts[std::size(kProducts) - 1];
}

struct ModeName {
  int mode;
  const char* name;
};
constexpr ModeName kModeNames[] = {
    {kTouchModeSetNative, "kTouchModeSetNative"},
    {kTouchModeEnableFingerProcessing, "kTouchModeEnableFingerProcessing"},
    {kTouchModeEndNoPointerMotion, "kTouchModeEndNoPointerMotion"},
    {kTouchModeStartNoPointMotion, "kTouchModeStartNoPointMotion"},
    {kTouchModeEndMultiFingerPointerMotion, "kTouchModeEndMultiFingerPointerMotion"},
    {kTouchModeStartMultiFingerPointerMotion, "kTouchModeStartMultiFingerPointerMotion"},
    {kTouchModeRightClickNone, "kTouchModeRightClickNone"},
    {kTouchModeRightClickTwoFinger, "kTouchModeRightClickTwoFinger"},
    {kTouchModeRightClickBottomRight, "kTouchModeRightClickBottomRight"},
    {kTouchModeRightClickBottomLeft, "kTouchModeRightClickBottomLeft"},
};

// The device's own copy of the gesture names: it lacks 20, 25 and everything above 26.
const char* callbackGestureName(uint32_t id) {
  if (id == gesture::Gesture2FingerSingleTap || id == gesture::Gesture1FingerEdgeSwipe || id > 26) return nullptr;
  return gesture::GestureEngine::GetGestureName(id);
}

struct CpuTimes {
  uint64_t user = 0, system = 0;  // microseconds
};
CpuTimes cpuTimes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return {static_cast<uint64_t>(usage.ru_utime.tv_sec) * 1000000 + usage.ru_utime.tv_usec,
          static_cast<uint64_t>(usage.ru_stime.tv_sec) * 1000000 + usage.ru_stime.tv_usec};
}

}  // namespace

const char* touchModeName(int mode) {
  for (const auto& m : kModeNames)
    if (m.mode == mode) return m.name;
  return "unknown touch mode";
}

QBGestureDevice::QBGestureDevice(uint16_t touchFeature, GestureDeviceEnvironment environment)
    : env_(std::move(environment)), feature_(touchFeature) {
  gesture::CorvTraceEnable(env_.boolDefault("com.corvane.trackpad.EnableGestureTracing") ? 1 : 0);
  const ProductRow& row = productOf(touchFeature);
  devname = row.devname;
  period_ = row.period;
  engine_.reset(gesture::GestureEngine::CreateEngine(row.product));
  devtype_ = row.product;
  if (env_.boolDefault("com.corvane.trackpad.EnableHotKeys")) {
    traceStorage_.assign(kTraceBufferSize, '\0');
    traceBuffer_ = std::make_unique<gesture::GeFixedString>();
    traceBuffer_->chars = traceStorage_.data();
    traceBuffer_->capacity = traceStorage_.size();
    if (engine_) engine_->SetTraceBuffer(traceBuffer_.get());
    logger_ = env_.makeLogger(gestures_, devname, devtype_, traceBuffer_.get());
    if (row.testerCreated) tester_ = env_.makeTester(*this);
  }
  hasDriverConvertingTouchDataToMouseMotion = row.driverConvertsTouchToMotion;
  hasDriverForwarding6120Packets = row.driverForwards6120Packets;
  const auto properties = env_.home / "TarselProperties.xml";
  std::error_code error;
  if (engine_ && !env_.home.empty() && std::filesystem::exists(properties, error))
    engine_->LoadProperties(properties.string());
  // The newest systems: spread/pinch sync, delayed tap-drag, Notification Centre toggled.
  _spreadPinchGestureSync109 = std::make_unique<QBSpreadPinchGestureSync109>(env_.loop, env_.dockPreferences);
  bTapDragDelayed = true;
  _toggleMode = true;
}

QBGestureDevice::~QBGestureDevice() {
  *alive_ = false;
  if (_spreadPinchGestureSync109) _spreadPinchGestureSync109->deInit();
}

std::string QBGestureDevice::description() const { return "QBGestureDevice with a retain count of 1"; }

void QBGestureDevice::setNub(YMHIDNub* nub) {
  if (nub == _nub) return;
  _nub = nub;
  driver_ = nub ? std::make_unique<NubDriverClient>(*nub) : nullptr;
  enableNativeMode();
}

void QBGestureDevice::setDriverClient(std::unique_ptr<TouchDriverClient> driver) { driver_ = std::move(driver); }

bool QBGestureDevice::haveDriver(const char* context) const {
  if (driver_) return true;
  corv::trace(kTag, 0, "[QBGestureDevice %s] _nub is nil!", context);
  return false;
}

void QBGestureDevice::setDeviceMaxXMaxYResXResYOrgQuadrant(int maxX, int maxY, int resX, int resY, int quadrant) {
  std::lock_guard lock(mutex_);
  info_.width = std::clamp(maxX, 100, 20000);
  info_.height = std::clamp(maxY, 100, 20000);
  info_.dpiX = std::clamp(resX, 100, 5000);
  info_.dpiY = std::clamp(resY, 100, 5000);
  info_.word6 = 10;
  width_ = static_cast<double>(info_.width) / info_.dpiX;
  height_ = static_cast<double>(info_.height) / info_.dpiY;
  unit_ = std::max(width_, height_);
  injector_ = env_.makeInjector(unit_, width_, height_, logger_.get());
  if (logger_) logger_->setScaleXScaleYWidthHeight(unit_ / width_, unit_ / height_, width_, height_);
  if (injector_) injector_->setNaturalScrolling(natural);
  corv::trace(kTag, 3, "QBGestureDevice expecting range (%g,%g)", width_ / unit_, height_ / unit_);
  static constexpr int kOrigins[] = {1, 4, 2, 3};
  info_.origin = quadrant >= 1 && quadrant <= 4 ? kOrigins[quadrant - 1] : 1;
  if (engine_) engine_->SetTouchDeviceInfo(info_);
  if (env_.boolDefault("com.corvane.trackpad.EnableGestureMonitoring")) startMonitoring();
  if (logger_) logger_->setTouchZones(getTouchZones());
}

void QBGestureDevice::setupDeviceGblSettings(const plist::Dictionary&, const plist::Dictionary&) {}

void QBGestureDevice::stop() {
  std::lock_guard lock(mutex_);
  engineConfigured_ = false;
  engine_.reset();
  if (_socket) _socket->close();
  _socket.reset();
  if (logger_) logger_->stop();
}

void QBGestureDevice::setProperty(const char* name, gesture::ePropertyType type, double real, int integer,
                                  bool boolean) {
  if (!engine_) return;
  gesture::SEngineProperty property;
  property.name = name;
  property.type = type;
  property.realValue = real;
  property.intValue = integer;
  property.boolValue = boolean;
  engine_->SetProperty(property);
}

void QBGestureDevice::setPropertyBoolValue(const char* name, bool value) {
  setProperty(name, gesture::PropertyBoolean, 0, 0, value);
}
void QBGestureDevice::setPropertyIntValue(const char* name, int value) {
  setProperty(name, gesture::PropertyInteger, 0, value, false);
}
void QBGestureDevice::setPropertyDoubleValue(const char* name, double value) {
  setProperty(name, gesture::PropertyReal, value, 0, false);
}

void QBGestureDevice::setPropertyBoolObject(const char* name, const plist::Value* value) {
  if (!value) return;
  setPropertyBoolValue(name, value->readBool().value_or(false));
}

std::vector<gesture::TouchZone> QBGestureDevice::getTouchZones() const {
  std::vector<gesture::TouchZone> zones;
  if (!engine_) return zones;
  gesture::TouchDeviceInfo engineInfo;
  engine_->GetTouchDeviceInfo(engineInfo);
  if (engineInfo.width == -1) return zones;
  const double longer = std::max(width_, height_);
  const double w = longer > 0 ? width_ / longer : 1.0;
  const double h = longer > 0 ? height_ / longer : 1.0;
  const double W = engineInfo.width;
  zones.push_back({0, 0, w, h});
  const std::string name = devname;
  if (name == "kesho" || name == "tellix" || name == "quibor") {
    zones.push_back({100 * w / W, 0, w * (1 - 200 / W), h});
    if (name == "quibor") zones.push_back({100 * w / W, 0, w * (1 - 200 / W), h * 34.25 / 60.04});
  }
  if (name == "doltra") {
    zones.push_back({0.75, 0, 0.25, 0.25});
    zones.push_back({0, 0, 0.25, 0.25});
    zones.push_back({0.95, 0, 0.05, h});
  }
  return zones;
}

// Report intake.

void QBGestureDevice::processReport(std::span<const uint8_t> touchData, uint16_t mode, uint64_t time, uint16_t x,
                                    uint16_t y, uint8_t buttons) {
  const auto length = static_cast<uint8_t>(std::min<size_t>(touchData.size(), 255));
  processReportWithLengthModeTimeXYButtons(touchData.empty() ? nullptr : touchData.data(), length, mode, time,
                                           static_cast<int16_t>(x), static_cast<int16_t>(y), buttons);
}

void QBGestureDevice::processReportWithLengthModeTimeXYButtons(const uint8_t* report, uint8_t length, uint16_t mode,
                                                               uint64_t time, int16_t x, int16_t y,
                                                               uint8_t buttons) {
  if (!engine_) {
    corv::trace(kTag, 3, "processReport ignoring report because no engine");
    return;
  }
  if (!engineConfigured_) {
    corv::trace(kTag, 3, "processReport ignoring report because engine not configured");
    return;
  }
  if (!injector_) {
    corv::trace(kTag, 3, "processReport ignoring report because dimensions not obtained");
    return;
  }
  if (logger_) logger_->logActivity();
  std::lock_guard lock(mutex_);

  const auto seconds = [this](uint64_t t) {
    return t == 0 ? 0.0 : static_cast<double>(static_cast<int64_t>(t) - synchronousPlayback) / 1e9;
  };
  if (synchronousPlayback != 0) {
    char line[160];
    if (wheelInertiaCallbackTime != 0 && wheelInertiaCallbackTime < time) {
      std::snprintf(line, sizeof line, "delay rpt=%f, its=%f, pwi=%f, pef=%f", seconds(time), seconds(upTime()),
                    seconds(wheelInertiaCallbackTime), seconds(emptyReportCallbackTime));
      if (logger_) logger_->log(line);
      corv::trace(kTag, 3, "processReport first performing overdue wheel motion\n");
      corv::trace(kTag, 3, "abandoning wheel inertia callback id#%d\n", wheelInertiaCallbackIdentifier);
      ++wheelInertiaCallbackIdentifier;
      corv::trace(kTag, 3, "performing wheel inertia callback with new id#%d\n", wheelInertiaCallbackIdentifier);
      ++wheelInertiaCallbacksActive;  // the overdue step counts itself out like a timer would
      processWheelInertiaCallback(wheelInertiaCallbackIdentifier);
    }
    std::snprintf(line, sizeof line, "do rpt=%f, its=%f, pwi=%f, pef=%f", seconds(time), seconds(upTime()),
                  seconds(wheelInertiaCallbackTime), seconds(emptyReportCallbackTime));
    if (logger_) logger_->log(line);
    nextReportExpectedTime = 0;
  }

  if ((x != 0 || y != 0 || buttons >= 16) && logger_) logger_->logDriverMouseActionButtonsXYTime(buttons, x, y, time);
  // A frame's finger time is the time of its first report. A report that starts no frame
  // (refused here or by the engine) leaves no time behind for the next frame to carry.
  const bool firstOfFrame = frameTimeStamp == 0;
  if (firstOfFrame) frameTimeStamp = time;
  const auto refused = [&] {
    if (firstOfFrame) frameTimeStamp = 0;
  };

  uint64_t engineTime = time;
  const bool emptyFrame = report == nullptr && length == 0;
  if (emptyFrame) {
    engineTime = (time - emptyReportCallbackTimeWhenRequested) + emptyReportCallbackFrameTimeStampWhenRequested * 1000000;
    corv::trace(kTag, 3,
                "===> QBGestureDevice::processReport callback stamp on request = %ld [ms], time elapsed = %d [ms], "
                "new time stamp = %d [ms]\n",
                static_cast<long>(emptyReportCallbackFrameTimeStampWhenRequested),
                static_cast<int>((time - emptyReportCallbackTimeWhenRequested) / 1000000),
                static_cast<int>(engineTime / 1000000));
  }
  if (logger_) logger_->logReportLengthModeTime({report, report ? length : size_t{0}}, mode, time);

  const uint8_t* bytes = nullptr;
  uint32_t count = 0;
  if (length == 21 && hasDriverConvertingTouchDataToMouseMotion) {
    if (!(mode & 1)) {
      corv::trace(kTag, 3, "Driver is in passthru mode... daemon ignoring report, enabling finger processing");
      setTouchMode(kTouchModeEnableFingerProcessing);
      refused();
      return;
    }
    bytes = report + 7, count = 14;
  } else if (hasDriverForwarding6120Packets) {
    bytes = report, count = report ? length : 0;
  } else if (length == 0) {
    bytes = nullptr, count = 0;
  } else if (length == 20) {
    if (std::string_view(devname) == "ravik")
      bytes = report + 4, count = 16;
    else
      bytes = report + 3, count = 17;
  } else {
    corv::trace(kTag, 3, "Bad report (size %d) - ignoring", length);
    refused();
    return;
  }
  if (count > 0 && bytes == nullptr) {
    corv::trace(kTag, 3, "Bad report (size %d) - ignoring", length);
    refused();
    return;
  }

  bScrollPanInProgressBeforeGestureProcessing = bScrollPanInProgress;
  const CpuTimes cpuBefore = cpuTimes();
  const uint64_t engineStart = upTime();
  const bool processed = engine_->ProcessReport(engineTime, bytes, count, gestures_, -1);
  const CpuTimes cpuAfter = cpuTimes();
  const uint64_t injectStart = upTime();
  // Refused, or a frame of no use: a later frame starts afresh. A report that begins or
  // continues a frame of several keeps the frame's first time.
  if (!processed && !engine_->FrameInProgress()) frameTimeStamp = 0;

  if (processed) {
    if (!emptyFrame) nLastFrameTouchPointCount = gestures_.pointCount;
    const uint64_t fingerTime = frameTimeStamp;
    if (!gestures_.synthetic) frameTimeStamp = 0;
    if (emptyReportCallbackTime != 0 && gestures_.pointCount > 0) {
      corv::trace(kTag, 3, "Abandoning empty report callback id#%d because we have a real report\n",
                  emptyReportCallbackIdentifier);
      ++emptyReportCallbackIdentifier;
      emptyReportCallbackTime = 0;
    }
    if (logger_) logger_->frameStart();
    injector_->frameStart();
    const auto pointCount = static_cast<int>(std::min<uint64_t>(gestures_.pointCount, gesture::kMaxResultPoints));
    const std::span<const gesture::TouchPoint> points(gestures_.points.data(), pointCount);
    touchModeState_.touchPointsEventFingerCount(points, pointCount);
    touchModeState_.activeGesturesEvent(static_cast<int>(engine_->NumberOfActiveGestures()));
    applyTouchMode();
    const uint64_t records = std::min<uint64_t>(gestures_.gestureCount, gesture::kMaxResultGestures);
    for (uint64_t i = 0; i < records; ++i) {
      const gesture::GestureInfo info = gestures_.gestures[i];
      if (info.hint == 2) disableButtonClicksTemporarily();
      const int status = info.status == 0 && info.tracking ? QBTouchModeState::kStatusTracking : static_cast<int>(info.status);
      touchModeState_.gestureEventGestureStatus(info.gestureId, status);
      applyTouchMode();
      handleGestureActiontimeFingertimeFingersFingercount(info, time, fingerTime, points, pointCount);
      if (!engine_) return;  // stopped by an action
    }
    injector_->frameEnd(time, fingerTime, unit_, width_, height_, points, pointCount);
    if (logger_) logger_->frameEnd();
    bGesturesInProgressBeforeGestureProcessing = engine_->NumberOfActiveGestures() > 0;
    if (logger_) {
      const uint64_t now = upTime();
      logger_->logTiming(playbackSpeed == 1 && engineStart > time ? engineStart - time : 0, injectStart - engineStart, now - injectStart,
                         (cpuAfter.user - cpuBefore.user) * 1000, (cpuAfter.system - cpuBefore.system) * 1000);
    }
  }

  if (gestures_.pointCount == 0 && gestures_.gestureCount > 0) {
    uint32_t smallest = 0;
    const uint64_t records = std::min<uint64_t>(gestures_.gestureCount, gesture::kMaxResultGestures);
    for (uint64_t i = 0; i < records; ++i) {
      const gesture::GestureInfo& info = gestures_.gestures[i];
      if (info.callbackDelay == 0) continue;
      if (const char* name = callbackGestureName(info.gestureId))
        corv::trace(kTag, 3, "Recognizer %s requested a callback in %d ms\n", name, static_cast<int>(info.callbackDelay));
      else
        corv::trace(kTag, 3, "Recognizer %d requested a callback in %d ms\n", static_cast<int>(info.gestureId),
                    static_cast<int>(info.callbackDelay));
      if (smallest == 0 || info.callbackDelay < smallest) smallest = info.callbackDelay;
    }
    if (smallest != 0)
      requestEmptyReportCallbackKtimeFrameTimeStamp(uint64_t{smallest} * 1000000, time, gestures_.timeStamp);
  }

  if (processed && _socket) {
    SendPointsToSocket();
    SendPropertiesToSocket();
    SendGesturesToSocket();
  }
  processButtons(buttons);
}

void QBGestureDevice::applyTouchMode() {
  const int mode = touchModeState_.getTouchMode();
  if (mode != QBTouchModeState::kNoMode && hasDriverConvertingTouchDataToMouseMotion) setTouchMode(mode);
}

// Callbacks.

void QBGestureDevice::schedule(double seconds, std::function<void()> callback) {
  const auto delay = std::chrono::duration_cast<runloop::Duration>(std::chrono::duration<double>(seconds));
  env_.loop.addTimer(delay, [alive = std::weak_ptr<bool>(alive_), callback] {
    if (const auto token = alive.lock(); token && *token) callback();
  });
}

void QBGestureDevice::requestEmptyReportCallbackKtimeFrameTimeStamp(uint64_t delay, uint64_t ktime,
                                                                    uint64_t frameTimeStamp) {
  std::lock_guard lock(mutex_);
  if (emptyReportCallbackTime != 0) {
    corv::trace(kTag, 3, "Abandoning empty report callback id#%d\n", emptyReportCallbackIdentifier);
    ++emptyReportCallbackIdentifier;
  }
  emptyReportCallbackFrameTimeStampWhenRequested = frameTimeStamp;
  emptyReportCallbackTimeWhenRequested = ktime;
  ++emptyReportCallbacksActive;
  emptyReportCallbackTime = ktime + delay;
  corv::trace(kTag, 3, "Requesting empty report callback id#%d, so there is now %d inflight\n",
              emptyReportCallbackIdentifier, emptyReportCallbacksActive);
  const int id = emptyReportCallbackIdentifier;
  schedule(playbackSpeed * static_cast<double>(delay) / 1e9, [this, id] { processEmptyFrameCallback(id); });
}

void QBGestureDevice::processEmptyFrameCallback(int identifier) {
  corv::trace(kTag, 3, "processEmptyFrameCallback id#%d starting\n", identifier);
  {
    std::lock_guard lock(mutex_);
    if (identifier != emptyReportCallbackIdentifier) {
      corv::trace(kTag, 3, "Ignoring empty report callback id#%d because callbackid is now %d\n", identifier,
                  emptyReportCallbackIdentifier);
    } else {
      if (synchronousPlayback != 0) {
        const auto rel = [this](uint64_t t) {
          return t == 0 ? 0.0 : static_cast<double>(static_cast<int64_t>(t) - synchronousPlayback) / 1e9;
        };
        const bool reportFirst = nextReportExpectedTime != 0 && nextReportExpectedTime < emptyReportCallbackTime;
        const bool wheelFirst = wheelInertiaCallbackTime != 0 && wheelInertiaCallbackTime < emptyReportCallbackTime;
        char line[160];
        if (reportFirst || wheelFirst) {
          std::snprintf(line, sizeof line, "delay pef=%f, its %f, pwi=%f, nextrpt=%f", rel(emptyReportCallbackTime),
                        rel(upTime()), rel(wheelInertiaCallbackTime), rel(nextReportExpectedTime));
          if (logger_) logger_->log(line);
          corv::trace(kTag, 3, "pausing processEmptyFrameCallback id#%d for overdue report or wheel\n", identifier);
          schedule(0.001, [this, identifier] { processEmptyFrameCallback(identifier); });
          return;
        }
        std::snprintf(line, sizeof line, "do pef=%f, its %f, pwi=%f, nextrpt=%f", rel(emptyReportCallbackTime),
                      rel(upTime()), rel(wheelInertiaCallbackTime), rel(nextReportExpectedTime));
        if (logger_) logger_->log(line);
      }
      const uint64_t due = emptyReportCallbackTime;
      emptyReportCallbackTime = 0;
      ++emptyReportCallbackIdentifier;
      processEmptyFrame(due);
    }
    --emptyReportCallbacksActive;
  }
  corv::trace(kTag, 3, "processEmptyFrameCallback id#%d finished", identifier);
}

void QBGestureDevice::processEmptyFrame(uint64_t time) {
  if (nLastFrameTouchPointCount > 0) {
    corv::trace(kTag, 3, "ignoring empty frame request because the last frame had fingers\n");
    return;
  }
  corv::trace(kTag, 3, "processing empty frame request\n");
  processReportWithLengthModeTimeXYButtons(nullptr, 0, 0, time, 0, 0, lastButtonState);
}

bool QBGestureDevice::isTimerActive() const {
  std::lock_guard lock(mutex_);
  return emptyReportCallbacksActive != 0 || wheelInertiaCallbacksActive != 0;
}

// Driver control.

void QBGestureDevice::setTouchMode(int mode) {
  std::lock_guard lock(mutex_);
  if (synchronousPlayback != 0 || mode == _touchMode) return;
  if (!haveDriver("setTouchMode")) return;
  if (_touchMode == kTouchModeStartMultiFingerPointerMotion && mode == kTouchModeStartNoPointMotion) {
    driver_->setTouchMode(kTouchModeEndMultiFingerPointerMotion);
    corv::trace(kTag, 3, "setTouchMode: %s\n", touchModeName(kTouchModeEndMultiFingerPointerMotion));
  } else if (_touchMode == kTouchModeStartNoPointMotion && mode == kTouchModeStartMultiFingerPointerMotion) {
    driver_->setTouchMode(kTouchModeEndNoPointerMotion);
    corv::trace(kTag, 3, "setTouchMode: %s\n", touchModeName(kTouchModeEndNoPointerMotion));
  }
  driver_->setTouchMode(static_cast<uint32_t>(mode));
  _touchMode = mode;
  corv::trace(kTag, 3, "setTouchMode: %s\n", touchModeName(mode));
}

void QBGestureDevice::enableFingerProcessing() {
  corv::trace(kTag, 3, "Setting driver to raw mode for %s", devname);
  if (!haveDriver("enableFingerProcessing")) return;
  if (!driver_->hasHidDevice()) return;
  if (!driver_->setTouchFeatureMode(3)) setTouchMode(kTouchModeEnableFingerProcessing);
  driver_->setPointerResolution(600);
  driver_->setWheelResolution(600);
}

void QBGestureDevice::enableNativeMode() {
  if (!haveDriver("enableNativeMode")) return;
  if (!driver_->hasHidDevice()) return;
  if (!driver_->setTouchFeatureMode(0)) setTouchMode(kTouchModeSetNative);
}

void QBGestureDevice::disableButtonClicksTemporarily() {
  corv::trace(kTag, 3, "disabling clicks for 500 ms...");
  if (haveDriver("disableButtonClicksTemporarily")) driver_->disableMouseButtonsButtonsToPrimary(255, 0);
  schedule(0.5, [this] { enableButtonClicks(); });
}

void QBGestureDevice::enableButtonClicks() {
  corv::trace(kTag, 3, "...enabling clicks again.");
  if (haveDriver("enableButtonClicks"))
    driver_->disableMouseButtonsButtonsToPrimary(disabledButtons, disabledButtonsToPrimary);
}

void QBGestureDevice::processButtons(uint8_t buttons) {
  if (buttons == lastButtonState) return;
  const uint8_t previous = lastButtonState;
  lastButtonState = buttons;
  for (int bit = 0; bit < 8; ++bit) {
    const uint8_t mask = static_cast<uint8_t>(1u << bit);
    if ((previous ^ buttons) & mask) handleMouseButtonEventIsPressed(static_cast<uint8_t>(bit + 1), buttons & mask);
  }
}

void QBGestureDevice::handleMouseButtonEventIsPressed(uint8_t, bool) {}

// Replay.

bool QBGestureDevice::setPlaybackModeSpeedSilent(bool on, int speed, bool silent) {
  std::lock_guard lock(mutex_);
  if (on && (wheelInertiaCallbacksActive != 0 || emptyReportCallbacksActive != 0)) {
    corv::trace(kTag, 3, "not starting playback yet because wheel inertia or timeout in progress\n");
    return false;
  }
  playbackMode = on;
  playbackSpeed = speed;
  if (injector_) injector_->setSilent(silent);
  return true;
}

void QBGestureDevice::setNextExpectedReportTimeForPlaybackOffset(uint64_t time, int64_t offset) {
  std::lock_guard lock(mutex_);
  nextReportExpectedTime = time;
  synchronousPlayback = time != 0 ? offset : 0;
  char line[64];
  std::snprintf(line, sizeof line, "told nextrpt=%f", static_cast<double>(static_cast<int64_t>(time) - offset) / 1e9);
  if (logger_) logger_->log(line);
}

// Monitoring.

void QBGestureDevice::sendStringToSocket(const std::string& text) {
  if (!_socket) return;
  char header[16];
  std::snprintf(header, sizeof header, "STCP%06d", static_cast<int>(text.size()));
  try {
    _socket->writeString(std::string(header) + text);
  } catch (const std::exception&) {
    corv::trace(kTag, 3, "sendStringToSocket failed. Closing the socket!");
    _socket->close();
    _socket.reset();
  }
}

void QBGestureDevice::startMonitoring() {
  corv::trace(kTag, 3, "QBGestureDevice::startMonitoring()");
  if (_socket) {
    corv::trace(kTag, 3, "  - monitoring already started.");
    return;
  }
  EnumerateProperties();
  if (!_socket || !engine_) return;
  gesture::TouchDeviceInfo engineInfo;
  engine_->GetTouchDeviceInfo(engineInfo);
  if (engineInfo.width != 0) SendDeviceName();
  SendGesturesListToSocket();
  SendPropertiesToSocket(false);
}

// No connection to a monitoring tool is ever opened here; the sending code serves one that
// is handed in (setMonitoringConnection).
void QBGestureDevice::EnumerateProperties() { _socket.reset(); }

void QBGestureDevice::SendDeviceName() {
  if (!engine_) return;
  corv::trace(kTag, 3, "QBGestureDevice::SendDeviceName for device: %s\n", devname);
  sendStringToSocket(gesture::MonitoringToolClient::DeviceNameAsJSON(*engine_, getTouchZones()));
}

void QBGestureDevice::SendGesturesListToSocket() {
  if (engine_) sendStringToSocket(gesture::MonitoringToolClient::GesturesListAsJSON(*engine_));
}

void QBGestureDevice::SendPointsToSocket() { sendStringToSocket(gesture::MonitoringToolClient::PointsAsJSON(gestures_, true)); }

void QBGestureDevice::SendGesturesToSocket() {
  sendStringToSocket(gesture::MonitoringToolClient::GesturesStatesAsJSON(gestures_));
}

void QBGestureDevice::SendPropertiesToSocket(bool changedOnly) {
  if (!engine_) return;
  const std::string text = gesture::MonitoringToolClient::PropertiesAsJSON(*engine_, changedOnly);
  if (text.size() >= 5) sendStringToSocket(text);
  engine_->ResetPropertyChangedFlags();
}

}  // namespace touch
