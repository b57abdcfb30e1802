/*
 * Carries out the high-resolution wheel calls as device requests and passes incoming reports on to
 * subscribers. Each call gives request the payload size it needs, then copies the decoded fields
 * into whichever outputs the caller supplied; when the request fails, the outputs stay untouched.
 * Notifications arrive in onFeatureReport and answers to other programs in onUnexpectedResponse.
 * Both check the payload length before decoding and publish through the Producer of the matching
 * listener type.
 */
#include "CrossPlatform/vurov/Source/Feature2121HiResWheel.h"

namespace vurov {
namespace {

using namespace feature_frame;

constexpr const char* kTag = "Feature2121HiResWheel";
constexpr size_t kCapabilityBytes = 2;
constexpr size_t kModeBytes = 3;
constexpr size_t kAnalyticsBytes = 16;
constexpr size_t kMovementBytes = 5;

// Lets a caller pass null for a result it does not need. T is deduced from both arguments, so the
// value must have exactly the type the pointer points to, which is why bytes are cast to uint32_t
// at the calls.
template <class T>
void put(T* out, T value) {
  if (out) *out = value;
}

// The mode record (mode byte, priority, rate) of a checked payload into the given outputs.
void writeMode(const std::vector<Byte>& p, bool* divert, bool* highResolution, bool* invert, uint32_t* priority,
               uint32_t* rate, bool* modeBit3) {
  // A mode byte of 0x05 reads as divert and invert on, high resolution and bit 3 off.
  put(divert, bit_of(p[0], 0));
  put(highResolution, bit_of(p[0], 1));
  put(invert, bit_of(p[0], 2));
  put(modeBit3, bit_of(p[0], 3));
  put(priority, static_cast<uint32_t>(p[1]));
  put(rate, static_cast<uint32_t>(p[2]));
}

}  // namespace

bool Feature2121HiResWheel::GetWheelCapability(uint32_t* multiplier, bool* capabilityFlag0, bool* capabilityFlag1,
                                               bool* capabilityFlag2, bool* capabilityFlag3, bool* capabilityFlag4,
                                               uint32_t* capabilityByte2, uint32_t* capabilityByte3) {
  std::vector<Byte> p;
  // The capability is the one answer here that may come from the cache; mode, ratchet state and
  // analytics can change between calls and are asked for anew.
  if (!request(*this, kGetWheelCapability, {}, Cached::Yes, kCapabilityBytes, p)) return false;
  // Only two bytes are required, yet p[2] and p[3] are read below. Extending with zeros makes them
  // 0 when the device leaves them out.
  zero_extend(p, 16);
  put(multiplier, static_cast<uint32_t>(p[0]));
  bool* flags[] = {capabilityFlag0, capabilityFlag1, capabilityFlag2, capabilityFlag3, capabilityFlag4};
  // The array order ties each output to its bit: 0x12 sets capabilityFlag1 and capabilityFlag4 and
  // clears the other three.
  for (unsigned bit = 0; bit < 5; ++bit) put(flags[bit], bit_of(p[1], bit));
  put(capabilityByte2, static_cast<uint32_t>(p[2]));
  put(capabilityByte3, static_cast<uint32_t>(p[3]));
  return true;
}

bool Feature2121HiResWheel::GetWheelMode(bool* divert, bool* highResolution, bool* invert, uint32_t* priority,
                                         uint32_t* rate, bool* modeBit3) {
  std::vector<Byte> p;
  if (!request(*this, kGetWheelMode, {}, Cached::No, kModeBytes, p)) return false;
  writeMode(p, divert, highResolution, invert, priority, rate, modeBit3);
  return true;
}

bool Feature2121HiResWheel::SetWheelMode(bool divert, bool highResolution, bool invert, uint32_t priority,
                                         uint32_t rate, bool modeBit3, bool* divertOut, bool* highResolutionOut,
                                         bool* invertOut, uint32_t* priorityOut, uint32_t* rateOut,
                                         bool* modeBit3Out) {
  if (!configured_for_write(*this, kTag, 2, __PRETTY_FUNCTION__)) return false;
  // Shifts bind tighter than the ors, so each flag lands on its own bit: divert, high resolution
  // and modeBit3 without invert give 1 | 2 | 8 = 0x0B.
  const Byte mode = static_cast<Byte>(divert | highResolution << 1 | invert << 2 | modeBit3 << 3);
  std::vector<Byte> p;
  // Priority and rate travel as one byte each, so a rate of 300 goes out as 44.
  if (!request(*this, kSetWheelMode, {mode, low_byte(priority), low_byte(rate)}, Cached::No, kModeBytes, p))
    return false;
  writeMode(p, divertOut, highResolutionOut, invertOut, priorityOut, rateOut, modeBit3Out);
  return true;
}

bool Feature2121HiResWheel::GetRatchetSwitchState(bool* ratchet) {
  std::vector<Byte> p;
  if (!request(*this, kGetRatchetSwitchState, {}, Cached::No, 1, p)) return false;
  put(ratchet, bit_of(p[0], 0));
  return true;
}

bool Feature2121HiResWheel::GetAnalyticsData(std::vector<Byte>* data) {
  std::vector<Byte> p;
  if (!request(*this, kGetAnalyticsData, {}, Cached::No, kAnalyticsBytes, p)) return false;
  if (data) *data = std::move(p);
  return true;
}

bool Feature2121HiResWheel::GetWheelMode(bool* divert, bool* highResolution, uint32_t* priority, uint32_t* rate) {
  // Invert and modeBit3 are dropped from the answer, so a caller of this form cannot tell whether
  // they are set.
  return GetWheelMode(divert, highResolution, nullptr, priority, rate, nullptr);
}

bool Feature2121HiResWheel::SetWheelMode(bool divert, bool highResolution, uint32_t priority, uint32_t rate,
                                         bool* divertOut, bool* highResolutionOut, uint32_t* priorityOut,
                                         uint32_t* rateOut) {
  // The write replaces the whole mode byte, so a caller that must keep invert or modeBit3 needs
  // the long form.
  return SetWheelMode(divert, highResolution, false, priority, rate, false, divertOut, highResolutionOut, nullptr,
                      priorityOut, rateOut, nullptr);
}

void Feature2121HiResWheel::onFeatureReport(int function, const std::vector<Byte>& payload) {
  // Notifications have their own numbering: 0 here is wheel movement, not GetWheelCapability. A
  // payload too short to decode is dropped without a call to subscribers.
  if (function == kWheelMovement && payload.size() >= kMovementBytes) {
    // Resolution and period share byte 0: 0x13 means high resolution with a period of 3.
    const bool highResolution = bit_of(payload[0], 4);
    const uint32_t period = payload[0] & 0x0F;
    // The deltas are signed, so bytes 0xFF 0xFE give -2.
    const int32_t deltaV = be16s(payload, 1), deltaH = be16s(payload, 3);
    Producer<Report>::produce(
        [=](Report* s) { s->onWheelMovement(highResolution, period, deltaV, deltaH); },
        "Feature2121HiResWheel::Report::onWheelMovement");
  } else if (function == kRatchetSwitch && !payload.empty()) {
    const bool ratchet = bit_of(payload[0], 0);
    Producer<RatchetSwitch>::produce([=](RatchetSwitch* s) { s->onRatchetSwitch(ratchet); },
                                     "Feature2121HiResWheel::RatchetSwitch::onRatchetSwitch");
  }
}

void Feature2121HiResWheel::onUnexpectedResponse(unsigned function, unsigned swid, const std::vector<Byte>& payload) {
  // The answer holds the mode the device now has, so it can be published without a further read.
  if (function == kSetWheelMode && payload.size() >= kModeBytes) {
    const Byte mode = payload[0];
    const uint32_t priority = payload[1], rate = payload[2];
    Producer<SettingChange>::produce(
        [=](SettingChange* s) {
          s->onSettingChange(swid, bit_of(mode, 0), bit_of(mode, 1), bit_of(mode, 2), priority, rate,
                             bit_of(mode, 3));
        },
        "Feature2121HiResWheel::SettingChange::onSettingChange");
  } else if (function == kGetAnalyticsData && payload.size() == kAnalyticsBytes) {
    // The lambda holds its own copy of the payload and does not depend on the caller's buffer; the
    // listener takes the vector by value, so no subscriber can alter another's data.
    Producer<Report>::produce([swid, payload](Report* s) { s->onGetAnalyticsData(swid, payload); },
                              "Feature2121HiResWheel::Report::onGetAnalyticsData");
  }
}

VUROV_FEATURE_REGISTRATION(2121, IFeature2121HiResWheel, Feature2121HiResWheel)

}  // namespace vurov
