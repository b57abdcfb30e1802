/*
 * Queries the wheel counters and their mode, and publishes the answers that other programs'
 * requests produce. The direct calls go through read, which sends uncached and enforces a minimum
 * length, so the decoders can index the payload without further checks. onUnexpectedResponse does
 * not use read and repeats the length and range checks itself before it produces an event.
 * Malformed foreign answers are logged and dropped, whereas malformed answers to own requests make
 * the call return false.
 */
#include "CrossPlatform/vurov/Source/Feature2251MouseWheelAnalytics.h"

#include <array>

#include "CrossPlatform/vurov/Source/CounterPayload.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

using namespace feature_frame;

constexpr const char* kTag = "Feature2251MouseWheelAnalytics";
constexpr size_t kCapabilityBytes = 5;
constexpr size_t kRotationBytes = 16;
constexpr size_t kWheelModeBytes = 12;

// Lets callers pass null for the counters they do not need.
void store(unsigned* out, uint32_t value) {
  if (out) *out = value;
}

// The payload must hold at least 16 bytes, and the order of the four counters must match the field
// order of RotationData, since the fields are filled by position.
IIFeature2251MouseWheelAnalytics::RotationData rotationOf(const std::vector<Byte>& p) {
  const auto c = counter_payload::counters<4>(p);
  return {c[0], c[1], c[2], c[3]};
}

}  // namespace

bool Feature2251MouseWheelAnalytics::read(int function, const std::vector<Byte>& params, size_t minimum,
                                          std::vector<Byte>& payload) {
  // Emptied first so that bytes from an earlier use cannot count towards the minimum.
  payload.clear();
  if (!sendFeatureCommand(function, params, payload, Cached::No)) {
    VUROV_TRACE(kTag, 0, "sendFeatureCommand failed");
    return false;
  }
  // Longer answers are accepted; the extra bytes are ignored by the callers.
  if (payload.size() < minimum) return fail(ErrorCode::CommandResponseTooShort);
  return true;
}

bool Feature2251MouseWheelAnalytics::GetCapabilities(Capability& capability) {
  std::vector<Byte> p;
  if (!read(kGetCapabilities, {}, kCapabilityBytes, p)) return false;
  // For example, 0B 00 18 00 78 means main wheel, ratchet switch counters and thumbwheel but no
  // Pivex counters, with 24 and 120 counts per turn.
  capability.hasMainWheel = (p[0] & 0x01) != 0;
  capability.hasRatchetSwitchCounters = (p[0] & 0x02) != 0;
  capability.hasPivexCounters = (p[0] & 0x04) != 0;
  capability.hasThumbwheel = (p[0] & 0x08) != 0;
  capability.mainWheelCountPerTurn = be16(p, 1);
  capability.thumbwheelCountPerTurn = be16(p, 3);
  return true;
}

bool Feature2251MouseWheelAnalytics::GetAnalyticsMode(bool& enabled) {
  std::vector<Byte> p;
  if (!read(kGetAnalyticsMode, {}, 1, p)) return false;
  // Values above 1 are refused, not read as on, and enabled then keeps its old value.
  if (p[0] > 1) {
    VUROV_TRACE(kTag, 0, "getAnalyticsMode response value of %d is invalid", p[0]);
    return false;
  }
  enabled = p[0] == 1;
  return true;
}

bool Feature2251MouseWheelAnalytics::SetAnalyticsMode(bool enabled) {
  // Comes before the send, so a device that cannot be marked configured never receives the mode
  // change.
  if (!configured_for_write(*this, kTag, 0, __PRETTY_FUNCTION__)) return false;
  std::vector<Byte> p;
  if (!read(kSetAnalyticsMode, {static_cast<Byte>(enabled ? 1 : 0)}, 1, p)) return false;
  // Checks only that the answer is 0 or 1; it is not compared with the requested mode.
  if (p[0] > 1) {
    VUROV_TRACE(kTag, 0, "setAnalyticsMode response value of %d is invalid", p[0]);
    return false;
  }
  return true;
}

bool Feature2251MouseWheelAnalytics::GetRotationData(unsigned* mainWheelPositive, unsigned* mainWheelNegative,
                                                     unsigned* thumbwheelPositive, unsigned* thumbwheelNegative) {
  std::vector<Byte> p;
  // The outputs are written only after the whole answer has passed the length check, so a failure
  // changes none of them.
  if (!read(kGetRotationData, {}, kRotationBytes, p)) return false;
  const RotationData r = rotationOf(p);
  store(mainWheelPositive, r.mainWheelPositive);
  store(mainWheelNegative, r.mainWheelNegative);
  store(thumbwheelPositive, r.thumbwheelPositive);
  store(thumbwheelNegative, r.thumbwheelNegative);
  return true;
}

bool Feature2251MouseWheelAnalytics::GetWheelModeData(unsigned* ratchetToFreeSpin, unsigned* freeSpinToRatchet,
                                                      unsigned* pivexCycles) {
  std::vector<Byte> p;
  // Three counters of 4 bytes each make up the 12-byte minimum.
  if (!read(kGetWheelModeData, {}, kWheelModeBytes, p)) return false;
  const auto c = counter_payload::counters<3>(p);
  store(ratchetToFreeSpin, c[0]);
  store(freeSpinToRatchet, c[1]);
  store(pivexCycles, c[2]);
  return true;
}

void Feature2251MouseWheelAnalytics::onUnexpectedResponse(unsigned function, unsigned swid,
                                                          const std::vector<Byte>& payload) {
  VUROV_TRACE(kTag, 2, "func=%d, swid=0x%x", function, swid);
  using Event = IIFeature2251MouseWheelAnalytics::Event;
  const auto size = static_cast<unsigned>(payload.size());
  switch (function) {
    case kSetAnalyticsMode: {
      // This test must precede the read of payload[0], which an empty payload does not have.
      if (payload.empty()) {
        VUROV_TRACE(kTag, 0, "setAnalyticsMode performed by swid %d with unexpected response size %d", swid, size);
      } else if (payload[0] > 1) {
        VUROV_TRACE(kTag, 0, "setAnalyticsMode performed by swid %d with invalid mode value %d", swid, payload[0]);
      } else {
        const bool enabled = payload[0] == 1;
        IFeature2251MouseWheelAnalytics::produce([swid, enabled](Event* s) { s->OnAnalyticsModeChanged(swid, enabled); },
                                                 "Feature2251MouseWheelAnalytics:::Event::OnAnalyticsModeChanged");
      }
      break;
    }
    case kGetRotationData: {
      if (payload.size() < kRotationBytes) {
        VUROV_TRACE(kTag, 0, "getRotationData performed by swid %d with unexpected response size %d", swid, size);
        break;
      }
      const RotationData data = rotationOf(payload);
      // The event carries a decoded copy, so subscribers do not depend on the payload.
      IFeature2251MouseWheelAnalytics::produce([swid, data](Event* s) { s->OnGetAnalyticsData(swid, data); },
                                               "Feature2251MouseWheelAnalytics:::Event::OnGetAnalyticsData");
      break;
    }
    case kGetWheelModeData: {
      if (payload.size() < kWheelModeBytes) {
        VUROV_TRACE(kTag, 0, "GetWheelModeData performed by swid %d with unexpected response size %d", swid, size);
        break;
      }
      // The size test above guarantees the 12 bytes these three counters take.
      const auto c = counter_payload::counters<3>(payload);
      IFeature2251MouseWheelAnalytics::produce([swid, c](Event* s) { s->OnGetWheelModeData(swid, c[0], c[1], c[2]); },
                                               "Feature2251MouseWheelAnalytics:::Event::OnGetWheelModeData");
      break;
    }
    // Answers to the two remaining read functions, capabilities and current mode, cause no event;
    // they only appear in the trace above.
    default:
      break;
  }
}

VUROV_FEATURE_REGISTRATION(2251, IFeature2251MouseWheelAnalytics, Feature2251MouseWheelAnalytics)

}  // namespace vurov
