/*
 * Connects to the driver's event service, sends it commands and hands the records it delivers to
 * the device, its tasks or the nub. Opening is a chain of answers: connection, interface version,
 * seizing, and then one of two ways of receiving records, depending on the version. Only at the
 * end of that chain is open_ set; until then most commands wait in waitingForOpen_ and are sent in
 * order once it is. Callbacks that may arrive late hold a weak reference to alive_ and do nothing
 * once the client is gone.
 */
#include "Mac/Daemon/devices/legacy/QBEventServiceClient.h"

#include <algorithm>
#include <cmath>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/devices/legacy/LegacyHIDTasks.h"
#include "Mac/Daemon/devices/legacy/YMLegacyHIDDevice.h"

using namespace driverclient;

namespace {

constexpr const char* kTag = "QBEventServiceClient";

// Indexed by the tracking speed scaled to 0-9. The fallback below equals entry 3, the one that 33
// percent selects.
constexpr double kAccelerationSteps[] = {0.0, 0.125, 0.5, 0.6875, 0.875, 1.0, 1.5, 2.0, 2.5, 3.0};
constexpr double kAccelerationFallback = 0.6875;

uint64_t fixed(double value) { return static_cast<uint64_t>(toFixed1616(value)); }
// The conversion wraps modulo 2^64, so a negative value keeps its sign bits: -2 is sent as
// 0xFFFFFFFFFFFFFFFE.
uint64_t signedScalar(int64_t value) { return static_cast<uint64_t>(value); }

}  // namespace

QBEventServiceClient::QBEventServiceClient(runloop::RunLoop& loop, std::shared_ptr<EventService> service,
                                           QBEventServiceClientOwner* nub)
    : loop_(loop), service_(std::move(service)), nub_(nub) {
  // Without a service there is neither an opener nor a connection, and whenOpen then discards
  // calls instead of collecting them.
  if (!service_) return;
  opener_ = std::make_unique<ConnectionOpener>(loop_, service_, [this](std::unique_ptr<Connection> connection) {
    onConnection(std::move(connection));
  });
  // Started only after opener_ is assigned, because onConnection moves the opener out of that
  // member.
  opener_->start();
}

// The token is cleared before closing, so a callback that runs during or after the teardown
// already finds the client dead.
QBEventServiceClient::~QBEventServiceClient() {
  *alive_ = false;
  close();
}

void QBEventServiceClient::onConnection(std::unique_ptr<Connection> connection) {
  // The opener has finished; it is dropped on the next turn (it is on the stack now).
  loop_.perform([opener = std::shared_ptr<ConnectionOpener>(std::move(opener_))] {});
  if (!connection) {
    corv::trace(kTag, 0, "[_open] no connection to the driver's event service");
    tellServiceLost();
    return;
  }
  connection_ = std::move(connection);
  // Each step goes on when the driver's answer comes: the version, the seizing, the records.
  std::weak_ptr<bool> alive = alive_;
  // The answer may come after close() has dropped the connection while the client lives on, hence
  // the test of connection_ as well as of the token.
  connection_->sendScalar(kSelectorVersion, {}, 1, [this, alive](int result, std::span<const uint64_t> out) {
    if (auto a = alive.lock(); !a || !*a || !connection_) return;
    if (result == kErrorNoDevice) {  // the driver host went away meanwhile
      tellServiceLost();
      return;
    }
    // Failures other than a lost device reach onVersion as version 0, as does a success that
    // brings no value.
    onVersion(result == kSuccess && !out.empty() ? out[0] : 0);
  });
}

// The nub is told on a later turn of the loop, not from inside the connection callback that
// noticed the loss. By then the client may have been destroyed, so the token is checked again.
void QBEventServiceClient::tellServiceLost() {
  std::weak_ptr<bool> alive = alive_;
  loop_.perform([this, alive] {
    if (auto a = alive.lock(); a && *a && nub_) nub_->eventServiceLost();
  });
}

void QBEventServiceClient::onVersion(uint64_t version) {
  version_ = version;
  if (version != kInterfaceVersionQueue && version != kInterfaceVersionCompletion) {
    corv::trace(kTag, 0, "[_open] unsupported interface version %llu", static_cast<unsigned long long>(version));
    return;
  }
  // The version travels in the callback's capture, so the way of receiving records is settled by
  // the version that was checked here.
  const uint64_t seize[] = {1};
  std::weak_ptr<bool> alive = alive_;
  connection_->sendScalar(kSelectorOpen, seize, 0, [this, alive, version](int result, std::span<const uint64_t>) {
    if (auto a = alive.lock(); !a || !*a || !connection_) return;
    if (result != kSuccess) {
      corv::trace(kTag, 0, "[_open] seizing the device failed");
      // Only a vanished device is reported to the nub. After any other refusal the client keeps
      // its connection but does not become open.
      if (result == kErrorNoDevice) tellServiceLost();
      return;
    }
    startRecords(version);
  });
}

// With the completion interface the driver answers one pending call again and again, once per
// record. With the queue interface it only signals, and the records are read from a mapped queue.
// Either way the waiting calls go out as soon as receiving is set up.
void QBEventServiceClient::startRecords(uint64_t version) {
  std::weak_ptr<bool> alive = alive_;
  if (version == kInterfaceVersionCompletion) {
    const int result = connection_->callAsync(kSelectorGetEvent, [this, alive](int status, std::span<const uint64_t> scalars) {
      auto a = alive.lock();
      if (!a || !*a) return;
      if (status != kSuccess) {
        corv::trace(kTag, 0, "[_open] the driver ended the record call with %d", status);
        // Later commands are no longer sent directly but go through whenOpen again.
        open_ = false;
        if (status == kErrorNoDevice) tellServiceLost();  // the driver host went away
        return;
      }
      // first<kRecordScalars>() is undefined on a shorter span, so a record of another size is
      // dropped before the conversion.
      if (scalars.size() != kRecordScalars) return;
      _handleEvent(recordFromScalars(scalars.first<kRecordScalars>()));
    });
    open_ = result == kSuccess;
    if (open_) sendWaitingCalls();
    return;
  }
  // The notification is in place before the queue is mapped; a signal that came in between would
  // find queue_ null and return from drainQueue at once.
  if (connection_->setNotification([this, alive] {
        if (auto a = alive.lock(); a && *a) drainQueue();
      }) != kSuccess) {
    return;
  }
  queue_ = connection_->mapQueue();
  open_ = queue_ != nullptr;
  if (open_) sendWaitingCalls();
}

// Handles at most kMaxDrain entries in one go, so a steady stream of records cannot hold up the
// run loop; the rest follows on a later turn.
void QBEventServiceClient::drainQueue() {
  drainScheduled_ = false;
  if (!queue_) return;
  Record record{};
  // queue_ is tested on each round because handling a record can lead to close(), which sets it to
  // null.
  for (int handled = 0; queue_ && queue_->hasData(); ++handled) {
    if (handled == kMaxDrain) {
      // Reached only when data is left after the limit, so a queue that empties exactly at the
      // limit posts nothing. The flag keeps a second drain from being posted.
      if (!drainScheduled_) {
        drainScheduled_ = true;
        std::weak_ptr<bool> alive = alive_;
        loop_.perform([this, alive] {
          if (auto a = alive.lock(); a && *a) drainQueue();
        });
      }
      return;
    }
    switch (queue_->dequeue(record)) {
      case DataQueue::Dequeue::kRecord:
        _handleEvent(record);
        break;
      // An oversized entry is skipped and counts towards the limit, while an empty queue or an
      // error ends the drain.
      case DataQueue::Dequeue::kTooLarge:
        corv::trace(kTag, 1, "[handleMachMessage] queue entry larger than a record dropped");
        break;
      case DataQueue::Dequeue::kEmpty:
        return;
      case DataQueue::Dequeue::kError:
        corv::trace(kTag, 0, "[handleMachMessage] ERROR -- dequeue failed, drain ended");
        return;
    }
  }
}

// Returns true only if there was a connection to close, so a second call, such as the
// destructor's, does no harm and returns false.
bool QBEventServiceClient::close() {
  if (opener_) {
    opener_->cancel();
    opener_.reset();
  }
  if (!connection_) return false;
  // Sent directly rather than through scalar(), so it goes out even if the service never became
  // open. It has to precede the connection's own close.
  connection_->callScalar(kSelectorClose, {});
  connection_->unmapQueue();
  // The queue belongs to the connection's mapping, so the pointer must not be used once that is
  // unmapped.
  queue_ = nullptr;
  connection_->close();
  connection_.reset();
  waitingForOpen_.clear();
  open_ = false;
  version_ = 0;
  return true;
}

// Runs the call now, keeps it for later, or drops it when no opening is under way or the list is
// full. A kept call outlives its caller's arguments, so it must own whatever data it uses.
void QBEventServiceClient::whenOpen(std::function<void()> call) {
  if (open_) {
    call();
    return;
  }
  if (!connection_ && !opener_) return;
  if (waitingForOpen_.size() >= kMaxWaitingCalls) {
    corv::trace(kTag, 1, "[_open] a call made before the service was open was dropped");
    return;
  }
  waitingForOpen_.push_back(std::move(call));
}

void QBEventServiceClient::sendWaitingCalls() {
  // The list is moved to a local first, so a call that adds to or clears waitingForOpen_ cannot
  // disturb the loop.
  auto waiting = std::move(waitingForOpen_);
  waitingForOpen_.clear();
  std::weak_ptr<bool> alive = alive_;
  for (auto& call : waiting) {
    // Checked before each call, since the one before may have closed or destroyed the client; the
    // remaining calls are then dropped.
    if (auto a = alive.lock(); !a || !*a || !open_) return;
    call();
  }
}

void QBEventServiceClient::scalar(uint32_t selector, std::initializer_list<uint64_t> inputs) {
  // Open (the usual case): sent at once, without keeping a copy for later.
  if (open_) {
    if (connection_) connection_->callScalar(selector, std::span<const uint64_t>(inputs.begin(), inputs.size()));
    return;
  }
  // The array behind an initializer_list ends with the caller's expression, so the values are
  // copied into a vector for the delayed call.
  whenOpen([this, selector, in = std::vector<uint64_t>(inputs)] {
    if (connection_) connection_->callScalar(selector, in);
  });
}

uint64_t QBEventServiceClient::_version() { return connection_ ? version_ : 0; }

// The caller needs the answer at once, so this does not wait for the service to open. False covers
// a missing connection, a failed call and a driver that answers 0.
bool QBEventServiceClient::clearElements() {
  if (!connection_) return false;
  std::vector<uint64_t> out;
  return connection_->callScalar(kSelectorClearElements, {}, &out, 1) == kSuccess && !out.empty() && out[0] != 0;
}

bool QBEventServiceClient::hasReportID(uint8_t reportId) {
  if (!connection_) return false;
  std::vector<uint64_t> out;
  const uint64_t in[] = {reportId};
  return connection_->callScalar(kSelectorHasReportId, in, &out, 1) == kSuccess && !out.empty() && out[0] != 0;
}

void QBEventServiceClient::queryForFeature(uint16_t featureId) {
  if (featureId == 0xFFFF) return;
  scalar(kSelectorQueryFeature, {featureId});
}

void QBEventServiceClient::sendVextor20FeatureWithFunctionIdWithPayloadPayloadSz(uint16_t featureId,
                                                                                 uint8_t functionId,
                                                                                 std::span<const uint8_t> payload) {
  // The request is encoded now, while the payload span is still valid, and not when it is sent.
  whenOpen([this, request = encodeFeatureRequest(featureId, functionId, payload)] {
    if (connection_) connection_->callStruct(kSelectorSendFeature, request);
  });
}

void QBEventServiceClient::setPointerResolution(double resolution) {
  // A value out of range is ignored, which leaves the driver's setting as it was. The wheel and
  // tilt resolutions are clamped instead: 1500 is sent as 1000.
  if (resolution < 100 || resolution > 5000) return;
  scalar(kSelectorPointerResolution, {fixed(resolution)});
}

void QBEventServiceClient::setPointerAxis(double radians) {
  // The angle is sent as a unit vector, so 0 radians gives (1, 0).
  scalar(kSelectorPointerAxis, {fixed(std::cos(radians)), fixed(std::sin(radians))});
}

void QBEventServiceClient::setPointerAcceleration(double acceleration) {
  if (acceleration < 0 || acceleration > 10) return;
  scalar(kSelectorPointerAcceleration, {fixed(acceleration)});
}

void QBEventServiceClient::setWheelResolution(double resolution) {
  scalar(kSelectorWheelResolution, {fixed(std::clamp(resolution, 0.0, 1000.0))});
}

void QBEventServiceClient::setTiltResolution(double resolution) {
  scalar(kSelectorTiltResolution, {fixed(std::clamp(resolution, 0.0, 1000.0))});
}

void QBEventServiceClient::setExchangeCommandAndOption(bool exchange) {
  scalar(kSelectorExchangeCommandAndOption, {exchange ? 1u : 0u});
}

void QBEventServiceClient::postHIDEvent(std::span<const uint8_t, kHIDEventSize> event) {
  // When open, the caller's bytes go straight to the driver; only the waiting path needs its own
  // copy of them.
  if (open_) {
    if (connection_) connection_->callStruct(kSelectorPostHIDEvent, event);
    return;
  }
  whenOpen([this, bytes = std::vector<uint8_t>(event.begin(), event.end())] {
    if (connection_) connection_->callStruct(kSelectorPostHIDEvent, bytes);
  });
}

void QBEventServiceClient::postHIDPointerEvent(std::span<const uint8_t, kHIDPointerEventSize> event) {
  if (open_) {
    if (connection_) connection_->callStruct(kSelectorPostHIDPointerEvent, event);
    return;
  }
  whenOpen([this, bytes = std::vector<uint8_t>(event.begin(), event.end())] {
    if (connection_) connection_->callStruct(kSelectorPostHIDPointerEvent, bytes);
  });
}

void QBEventServiceClient::postMouseButtonState(uint32_t button, uint8_t state) {
  scalar(kSelectorMouseButton, {button, state});
}
void QBEventServiceClient::postMouseButtonDoubleState(uint32_t button, uint8_t state) {
  scalar(kSelectorDoubleClick, {button, state});
}
void QBEventServiceClient::postMouseButtonTripleState(uint32_t button, uint8_t state) {
  scalar(kSelectorTripleClick, {button, state});
}
void QBEventServiceClient::postMouseButtonLockState(uint32_t button, uint8_t state) {
  scalar(kSelectorButtonLock, {button, state});
}

void QBEventServiceClient::postMouseWheelHorizontalAccelerateScrollphase(int32_t delta, int32_t horizontal,
                                                                         uint8_t accelerate, uint32_t phase) {
  scalar(kSelectorMouseWheel, {signedScalar(delta), signedScalar(horizontal), accelerate, phase});
}

void QBEventServiceClient::postMouseTiltWheelAccelerate(int32_t delta, uint8_t accelerate) {
  scalar(kSelectorTiltWheel, {signedScalar(delta), accelerate});
}

void QBEventServiceClient::postKeyboardKeyUsageState(uint32_t usagePage, uint32_t usage, uint8_t state) {
  scalar(kSelectorKeyboardKey, {usagePage, usage, state});
}

void QBEventServiceClient::postKeyboardKeyCodeState(uint32_t keyCode, uint8_t state) {
  scalar(kSelectorKeyCode, {keyCode, state});
}

void QBEventServiceClient::setLEDsParam2Param3(uint64_t a, uint64_t b, uint64_t c) { scalar(kSelectorLEDs, {a, b, c}); }
void QBEventServiceClient::setSensorResolutionParam2Param3(uint64_t a, uint64_t b, uint64_t c) {
  scalar(kSelectorSensorResolution, {a, b, c});
}
void QBEventServiceClient::requestStates(uint8_t flag) { scalar(kSelectorRequestStates, {flag}); }
void QBEventServiceClient::setTouchMode(uint32_t mode) { scalar(kSelectorTouchMode, {mode}); }
void QBEventServiceClient::disableMouseButtonsButtonsToPrimary(uint32_t disable, uint32_t primary) {
  scalar(kSelectorDisableMouseButtons, {disable, primary});
}
void QBEventServiceClient::disableMouseWheel(bool disable) { scalar(kSelectorDisableMouseWheel, {disable ? 1u : 0u}); }
void QBEventServiceClient::swapPrimaryMouseButton(bool swap) {
  scalar(kSelectorSwapPrimaryMouseButton, {swap ? 1u : 0u});
}
void QBEventServiceClient::invertMouseWheel(bool invert) { scalar(kSelectorInvertMouseWheel, {invert ? 1u : 0u}); }

void QBEventServiceClient::setPointerSpeedMultiplier(double multiplier) {
  // Only a version-2 driver has the multiplier; the version is known once the service is open.
  whenOpen([this, multiplier] {
    // The service is open whenever this runs, so the inner scalar() sends at once. For the queue
    // interface the multiplier is silently left out.
    if (_version() == kInterfaceVersionCompletion) scalar(kSelectorPointerSpeedMultiplier, {fixed(multiplier)});
  });
}

void QBEventServiceClient::setPointerAccelerationPercent(int percent) {
  const double p = std::clamp(percent, 0, 100);
  // Maps 0-100 onto the ten steps: 33 gives 2.97, so step 3 and 0.6875; 50 gives 4.5, so step 5
  // and 1.0; 100 gives step 9 and 3.0.
  const auto index = static_cast<long>(std::round(p * 9.0 / 100.0));  // half away from zero
  setPointerAcceleration(index >= 0 && index <= 9 ? kAccelerationSteps[index] : kAccelerationFallback);
}

void QBEventServiceClient::setPointerSpeedMultiplierPercent(int percent) {
  const double p = std::clamp(percent, 0, 100);
  // Two exponential curves that meet at 33, where both give 1. At 0 the multiplier is 2^-2 = 0.25
  // and at 100 it is 2^2 = 4.
  const double multiplier = p < 33 ? std::pow(2.0, -2.0 * (1.0 - p / 33.0)) : std::pow(2.0, 2.0 * (p - 33.0) / 67.0);
  setPointerSpeedMultiplier(multiplier);
}

void QBEventServiceClient::_handleEvent(const Record& record) {
  // Fetched for each record, as the nub may have no device at the moment; most records are then
  // dropped.
  YMLegacyHIDDevice* device = nub_ ? nub_->hidDevice() : nullptr;
  const auto payload = recordPayload(record);
  switch (recordType(record)) {
    case kRecordMouseButtons:
    case kRecordMouseWheel:
    case kRecordFnFunction:
      if (device) device->onDriverEvent(record);
      break;
    case kRecordCapsLock: {
      if (!device) break;
      const bool on = readLE(payload, 0, 4) != 0;
      if (auto* capsLock = dynamic_cast<QBHIDTaskOsdCapsLock*>(device->hidGetTask(kHidTaskOsdCapsLock))) {
        capsLock->onDriverEventEnable(*device, on);
      } else {
        // Without a caps-lock task the change is not lost without trace: the device is told that
        // it missed an event.
        device->setMissedEventNotification(1);
      }
      break;
    }
    case kRecordBatteryLevel:
      if (!device) break;
      if (auto* battery = dynamic_cast<QBHIDTaskLegacyKeyboardABattery*>(device->hidGetTask(kHidTaskBatteryLegacyKeyboardA)))
        battery->onBatteryLevelUpdatePercents(static_cast<int32_t>(readLE(payload, 0, 4)));
      break;
    case kRecordTouch:
      // Touches go to the nub and not to the device, so they are delivered even while there is no
      // device object.
      if (nub_) nub_->postTouchEvent(touchRecordForGestures(decodeTouchRecord(record)));
      break;
    case kRecordVextorReport:
      if (device) device->vxr200OnFeatureEvent(payload);
      break;
    case kRecordFeaturePresence:
      if (device) device->vxr200OnFeatureQuery(payload);
      break;
    default:
      break;
  }
}

const char* QBEventServiceClient::_VextorResultString(int code) {
  static constexpr const char* kNames[] = {"Vxr200Request", "Vxr200Response",  "Vxr200Error", "Vxr200Timeout",
                                           "Vxr200NoFeature", "Vxr200Broadcast", "Vxr200ASE"};
  // Codes start at 1, so 1 gives the first name and 7 the last; 0 and everything else outside the
  // range give the fallback.
  return code >= 1 && code <= 7 ? kNames[code - 1] : "Vxr200NotSupported";
}
