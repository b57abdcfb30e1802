/*
 * Reads and writes the ratchet wheel's one-byte mode, and turns movement notifications and other
 * programs' mode writes into Report calls. Both requests use sendFeatureCommand directly, with a
 * buffer that starts as one zero byte, and the report handlers read missing bytes as 0, so no
 * payload is refused for its length.
 */
#include "CrossPlatform/vurov/Source/Feature2130RatchetWheel.h"

namespace vurov {
namespace {

using namespace feature_frame;

constexpr const char* kTag = "Feature2130RatchetWheel";

// Byte `at` of a payload, 0 when the payload is shorter.
Byte byteOr0(const std::vector<Byte>& p, size_t at) { return at < p.size() ? p[at] : 0; }

}  // namespace

bool Feature2130RatchetWheel::GetWheelMode(short* mode) {
  std::vector<Byte> p{0};  // byte 0 is there whatever the device answers
  if (!sendFeatureCommand(kGetWheelMode, {}, p, Cached::No)) return false;
  // The byte is unsigned, so 0xFF is returned as 255, not -1.
  if (mode) *mode = static_cast<short>(p[0]);
  VUROV_TRACE(kTag, 2, "Feature2130RatchetWheel::GetWheelMode(*divert  = %d, )", p[0]);
  return true;
}

bool Feature2130RatchetWheel::SetWheelMode(short mode) {
  if (!configured_for_write(*this, kTag, 2, __PRETTY_FUNCTION__)) return false;
  std::vector<Byte> p{0};
  // A true result means the command went through; the mode the device answered with is not handed
  // to the caller, who can fetch it with GetWheelMode.
  if (!sendFeatureCommand(kSetWheelMode, {low_byte(static_cast<unsigned>(mode))}, p, Cached::No)) return false;
  VUROV_TRACE(kTag, 2, "Feature2130RatchetWheel::SetWheelMode(divert = %d)", p[0]);
  return true;
}

void Feature2130RatchetWheel::onFeatureReport(int function, const std::vector<Byte>& payload) {
  if (function != kWheelMovement) return;
  // The cast to int8_t restores the sign: a payload of just 0xFE gives deltaV -2 and deltaH 0.
  const int deltaV = static_cast<int8_t>(byteOr0(payload, 0)), deltaH = static_cast<int8_t>(byteOr0(payload, 1));
  Producer<Report>::produce([=](Report* s) { s->onWheelMovement(deltaV, deltaH); },
                            "Feature2130RatchetWheel::Report::onWheelMovement");
}

void Feature2130RatchetWheel::onUnexpectedResponse(unsigned function, unsigned swid,
                                                   const std::vector<Byte>& payload) {
  VUROV_TRACE(kTag, 2, "Feature2130RatchetWheel::onUnexpectedResponse(func=%d, swid=0x%x)", function, swid);
  if (function != kSetWheelMode) return;
  // An empty answer is still published, as mode 0.
  const auto mode = static_cast<short>(byteOr0(payload, 0));
  Producer<Report>::produce([=](Report* s) { s->onModeChanged(swid, mode); },
                            "Feature2130RatchetWheel::Report::onModeChanged");
}

VUROV_FEATURE_REGISTRATION(2130, IFeature2130RatchetWheel, Feature2130RatchetWheel)

}  // namespace vurov
