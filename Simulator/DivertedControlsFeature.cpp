/*
 * Models a device's special keys: the host's writes arrive through apply and set the reporting of
 * each control, and that reporting decides which notifications press, release, rawXY and rawWheel
 * return. reporting_ runs parallel to controls_, so one index serves both. held_ lists the
 * diverted controls that are down, in the order of their presses. The public calls that touch
 * reporting_, held_ or sets_ take mutex_, while the private helpers rely on their caller holding
 * it. specialKeysFeature exposes the state to the host, and specialKeysReports turns notifications
 * into reports.
 */
#include "Simulator/DivertedControlsFeature.h"

#include <algorithm>

#include "Simulator/VextorDevice.h"

namespace sim {

using namespace special_keys;

namespace {

constexpr size_t kPayloadSize = 16;
// Four places of two bytes fill the first 8 of the 16 payload bytes; the rest stay zero.
constexpr size_t kHeldPlaces = 4;
constexpr uint8_t kKeyFunction = 0;
constexpr uint8_t kRawXYFunction = 1;
constexpr uint8_t kAnalyticsFunction = 2;
constexpr uint8_t kRawWheelFunction = 4;
// Version 5 added raw wheel reporting and the second reporting byte.
constexpr uint8_t kFirstVersionWithReporting2 = 5;

// High byte first: 0x00C3 at 0 gives 00 C3. The payload must already reach at + 1.
void put16(Bytes& payload, size_t at, uint16_t value) {
  payload[at] = static_cast<uint8_t>(value >> 8);
  payload[at + 1] = static_cast<uint8_t>(value);
}

// Sets the bits of `mask` in `state` to those of `request` when `apply` is set in the request.
void applyBits(uint8_t& state, uint8_t request, uint8_t apply, uint8_t mask, bool allowed = true) {
  // Without its apply bit a setting keeps its value, so one request can change some settings and
  // leave the others alone.
  if ((request & apply) == 0) return;
  // A setting that is not allowed is cleared, not left as it was: state 0x11 with mask 0x10
  // becomes 0x01 even if the request has bit 0x10 set.
  state = static_cast<uint8_t>((state & ~mask) | (allowed ? request & mask : 0));
}

}  // namespace

// The order matters to the host, which reads the table by index through function 1: index 3
// answers with control 0x0053.
std::vector<SpecialKeyControl> typicalMouseControls() {
  return {
      // ctrl, task, flags, detail1, detail2, remap mask, capabilities
      {0x0050, 0x0038, 0x01, 0, 0, 0x00, 0x00},                                  // left button
      {0x0051, 0x0039, 0x01, 0, 0, 0x00, 0x00},                                  // right button
      {0x0052, 0x003A, 0x31, 0, 1, 0x03, kCanRawXY | kCanAnalytics},             // middle button
      {0x0053, 0x003C, 0x31, 0, 1, 0x03, kCanRawXY | kCanAnalytics},             // back
      {0x0056, 0x003E, 0x31, 0, 1, 0x03, kCanRawXY | kCanAnalytics},             // forward
      {0x00C3, 0x00A9, 0x31, 0, 1, 0x03, kCanRawXY | kCanAnalytics | kCanRawWheel},  // gesture button
      {0x00C4, 0x00AD, 0x31, 0, 1, 0x03, kCanAnalytics | kCanRawWheel},          // wheel mode shift
      {0x00D7, 0x00B4, 0x31, 0, 1, 0x00, kCanRawXY},                             // virtual gesture button
  };
}

std::vector<SpecialKeyControl> fnKeyboardControls() {
  return {
      // ctrl, task, flags, detail1, detail2, remap mask, capabilities
      {0x0034, 0x0081, 0x31, 0, 1, 0x00, 0x00},  // Fn
      {0x00BA, 0x0097, 0x31, 0, 1, 0x03, 0x00},  // a function key
  };
}

// The size comes from the member, as the parameter has been moved from by then; this needs
// controls_ declared before reporting_.
SpecialKeysState::SpecialKeysState(std::vector<SpecialKeyControl> controls, uint8_t version)
    : controls_(std::move(controls)), version_(version), reporting_(controls_.size()) {}

// Takes no lock, as it reads only the control table. The pointer leads into controls_ and is null
// for an unknown control.
const SpecialKeyControl* SpecialKeysState::find(uint16_t ctrlId) const {
  for (const auto& c : controls_)
    if (c.ctrlId == ctrlId) return &c;
  return nullptr;
}

// An unknown control gives the same default as one the host never set, so function 2 asks find
// first to tell them apart.
SpecialKeysState::Reporting SpecialKeysState::reporting(uint16_t ctrlId) const {
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < controls_.size(); ++i)
    if (controls_[i].ctrlId == ctrlId) return reporting_[i];
  return {};
}

std::vector<SpecialKeysState::SetRequest> SpecialKeysState::setRequests() const {
  std::lock_guard lock(mutex_);
  return sets_;
}

// sets_ is kept, so the record of the host's writes goes on across a reset. Controls held at that
// moment are dropped without a notification.
void SpecialKeysState::reset() {
  std::lock_guard lock(mutex_);
  std::fill(reporting_.begin(), reporting_.end(), Reporting{});
  held_.clear();
}

bool SpecialKeysState::apply(const SetRequest& request) {
  std::lock_guard lock(mutex_);
  // Recorded before the lookup, so a request for an unknown control is listed too although it is
  // refused.
  sets_.push_back(request);
  for (size_t i = 0; i < controls_.size(); ++i) {
    const SpecialKeyControl& c = controls_[i];
    if (c.ctrlId != request.ctrlId) continue;
    Reporting& r = reporting_[i];
    applyBits(r.reporting, request.reporting, kDivertChange, kDiverted);
    applyBits(r.reporting, request.reporting, kRawXYChange, kRawXY, (c.capabilities & kCanRawXY) != 0);
    applyBits(r.reporting, request.reporting, kGestureChange, kGestureBits);
    // Below version 5 the second reporting byte of a request has no effect, and reporting2 stays
    // at its default.
    if (version_ >= kFirstVersionWithReporting2) {
      applyBits(r.reporting2, request.reporting2, kAnalyticsChange, kAnalytics, (c.capabilities & kCanAnalytics) != 0);
      applyBits(r.reporting2, request.reporting2, kRawWheelChange, kRawWheel, (c.capabilities & kCanRawWheel) != 0);
    }
    // The remap has no apply bit: each write replaces it, so a request that only means to divert
    // and carries 0 also ends an earlier remap.
    if (c.remapMask != 0) r.remap = request.remap;
    return true;
  }
  return false;
}

// Holding 0x0052 and then 0x0053 gives 00 52 00 53 and zeros; once 0x0052 is released, 0x0053
// moves up to the first place.
Bytes SpecialKeysState::heldPayload() const {
  Bytes payload(kPayloadSize, 0);
  for (size_t place = 0; place < held_.size() && place < kHeldPlaces; ++place) put16(payload, place * 2, held_[place]);
  return payload;
}

// Only a press made while diverted enters held_, so a control pressed undiverted does not count
// here, whatever its other bits say.
bool SpecialKeysState::anyHeldWith(uint8_t Reporting::*field, uint8_t bit) const {
  for (size_t i = 0; i < controls_.size(); ++i) {
    if ((reporting_[i].*field & bit) == 0) continue;
    if (std::find(held_.begin(), held_.end(), controls_[i].ctrlId) != held_.end()) return true;
  }
  return false;
}

// Both settings on the same control let movement through with nothing held.
bool SpecialKeysState::anyRawXYForced() const {
  return std::any_of(reporting_.begin(), reporting_.end(), [](const Reporting& r) {
    return (r.reporting & (kRawXY | kGestureBits)) == (kRawXY | kGestureBits);
  });
}

std::vector<SpecialKeysState::Notification> SpecialKeysState::press(uint16_t ctrlId) {
  std::lock_guard lock(mutex_);
  std::vector<Notification> out;
  for (size_t i = 0; i < controls_.size(); ++i) {
    if (controls_[i].ctrlId != ctrlId) continue;
    const Reporting& r = reporting_[i];
    const bool held = std::find(held_.begin(), held_.end(), ctrlId) != held_.end();
    // A repeated press or a fifth control adds no key notification, and that fifth control's
    // release adds none either. Analytics below still reports both.
    if ((r.reporting & kDiverted) && !held && held_.size() < kHeldPlaces) {
      held_.push_back(ctrlId);
      out.push_back({kKeyFunction, heldPayload()});
    }
    if (r.reporting2 & kAnalytics) {
      Bytes payload(kPayloadSize, 0);
      put16(payload, 0, ctrlId);
      // 1 marks a press; release leaves this byte 0.
      payload[2] = 1;
      out.push_back({kAnalyticsFunction, payload});
    }
  }
  return out;
}

std::vector<SpecialKeysState::Notification> SpecialKeysState::release(uint16_t ctrlId) {
  std::lock_guard lock(mutex_);
  std::vector<Notification> out;
  for (size_t i = 0; i < controls_.size(); ++i) {
    if (controls_[i].ctrlId != ctrlId) continue;
    auto held = std::find(held_.begin(), held_.end(), ctrlId);
    // Looks at held_ and not at the diverted bit, so a control whose diversion ended while it was
    // down still reports its release.
    if (held != held_.end()) {
      // Erased before the payload is built, which lists what is still down: all zeros after the
      // last release.
      held_.erase(held);
      out.push_back({kKeyFunction, heldPayload()});
    }
    if (reporting_[i].reporting2 & kAnalytics) {
      Bytes payload(kPayloadSize, 0);
      put16(payload, 0, ctrlId);
      out.push_back({kAnalyticsFunction, payload});
    }
  }
  return out;
}

std::vector<SpecialKeysState::Notification> SpecialKeysState::rawXY(int16_t dx, int16_t dy) {
  std::lock_guard lock(mutex_);
  if (!anyHeldWith(&Reporting::reporting, kRawXY) && !anyRawXYForced()) return {};
  Bytes payload(kPayloadSize, 0);
  put16(payload, 0, static_cast<uint16_t>(dx));
  // Negative counts travel as two's complement: -60 becomes FF C4.
  put16(payload, 2, static_cast<uint16_t>(dy));
  return {{kRawXYFunction, payload}};
}

std::vector<SpecialKeysState::Notification> SpecialKeysState::rawWheel(bool resolution, uint8_t period, int16_t dy) {
  std::lock_guard lock(mutex_);
  bool on = false;
  // One control set to raw wheel is enough, and it need not be held.
  for (const auto& r : reporting_) on = on || (r.reporting2 & kRawWheel) != 0;
  if (!on) return {};
  Bytes payload(kPayloadSize, 0);
  // The resolution flag sits above the four period bits: true with period 8 gives 0x18. Higher
  // bits of the period are cut off.
  payload[0] = static_cast<uint8_t>((resolution ? 0x10 : 0x00) | (period & 0x0F));
  put16(payload, 1, static_cast<uint16_t>(dy));
  return {{kRawWheelFunction, payload}};
}

VextorFeature specialKeysFeature(std::shared_ptr<SpecialKeysState> state) {
  VextorFeature feature{kFeatureSpecialKeys, 0, state->version(), {}};
  feature.functions[0] = [state](const FunctionCall&) -> Answer {
    return Bytes{static_cast<uint8_t>(state->controls().size())};
  };
  feature.functions[1] = [state](const FunctionCall& c) -> Answer {
    const size_t index = c.param(0);
    if (index >= state->controls().size()) return vextor::Error::OutOfRange;
    const SpecialKeyControl& k = state->controls()[index];
    return Bytes{static_cast<uint8_t>(k.ctrlId >> 8), static_cast<uint8_t>(k.ctrlId), static_cast<uint8_t>(k.taskId >> 8),
                 static_cast<uint8_t>(k.taskId), k.flags, k.detail1, k.detail2, k.remapMask, k.capabilities};
  };
  feature.functions[2] = [state](const FunctionCall& c) -> Answer {
    const uint16_t ctrlId = static_cast<uint16_t>(c.param(0) << 8 | c.param(1));
    if (!state->find(ctrlId)) return vextor::Error::InvalidArgument;
    const auto r = state->reporting(ctrlId);
    return Bytes{c.param(0), c.param(1), r.reporting, static_cast<uint8_t>(r.remap >> 8), static_cast<uint8_t>(r.remap),
                 r.reporting2};
  };
  feature.functions[3] = [state](const FunctionCall& c) -> Answer {
    const SpecialKeysState::SetRequest request{c.swid, static_cast<uint16_t>(c.param(0) << 8 | c.param(1)), c.param(2),
                                               static_cast<uint16_t>(c.param(3) << 8 | c.param(4)), c.param(5)};
    if (!state->apply(request)) return vextor::Error::InvalidArgument;
    // Echoes the request, not the outcome: a setting the control cannot do shows as cleared only
    // when read back through function 2.
    return Bytes{c.param(0), c.param(1), c.param(2), c.param(3), c.param(4), c.param(5)};
  };
  return feature;
}

// The function number goes into the high half of its byte, so raw wheel's 4 becomes 0x40; the low
// half, where a request carries its software id, stays 0 and marks an event.
std::vector<Bytes> specialKeysReports(const VextorDevice& device,
                                      const std::vector<SpecialKeysState::Notification>& notifications) {
  std::vector<Bytes> reports;
  const uint8_t index = device.indexOf(kFeatureSpecialKeys);
  for (const auto& n : notifications)
    reports.push_back(device.makeReport(index, static_cast<uint8_t>(n.function << 4), n.payload));
  return reports;
}

}  // namespace sim
