#include "CrossPlatform/vurov/Source/Feature4600Vantor.h"

namespace vurov {
namespace {

using namespace feature_frame;

constexpr const char* kTag = "Feature4600Vantor";
constexpr size_t kInfoBytes = 6;
constexpr size_t kModeBytes = 5;
constexpr size_t kEventBytes = 16;

// The mode record of a payload, zero-extended to five bytes first: a short report carries
// three, and nothing is read past the payload.
IIFeature4600Vantor::VantorMode modeOf(std::vector<Byte> p) {
  zero_extend(p, kModeBytes);
  return {p[0], p[1], p[2], p[3], p[4]};
}

}  // namespace

bool Feature4600Vantor::GetInfo(VantorInfo& info) {
  std::vector<Byte> p;
  if (!request(*this, kGetInfo, {}, Cached::Yes, 0, p)) return false;
  zero_extend(p, kInfoBytes);
  bool* flags[] = {&info.flag0, &info.flag1, &info.flag2, &info.flag3, &info.flag4,
                   &info.flag5, &info.flag6, &info.flag7, &info.flag8, &info.flag9};
  for (unsigned bit = 0; bit < 6; ++bit) *flags[bit] = bit_of(p[0], bit);
  for (unsigned bit = 0; bit < 4; ++bit) *flags[6 + bit] = bit_of(p[1], bit);
  info.value0 = static_cast<int32_t>(be16(p, 2));
  info.value1 = static_cast<int32_t>(be16(p, 4));
  return true;
}

bool Feature4600Vantor::GetMode(VantorMode& mode) {
  std::vector<Byte> p;
  if (!request(*this, kGetMode, {}, Cached::No, 0, p)) return false;
  mode = modeOf(std::move(p));
  return true;
}

bool Feature4600Vantor::SetMode(VantorMode& mode) {
  if (!configured_for_write(*this, kTag, 2, __PRETTY_FUNCTION__)) return false;
  const std::vector<Byte> params{mode.reportingMode, mode.ratchetMode, low_byte(static_cast<unsigned>(mode.value2)),
                                 low_byte(static_cast<unsigned>(mode.value3)),
                                 low_byte(static_cast<unsigned>(mode.value4))};
  std::vector<Byte> p;
  if (!request(*this, kSetMode, params, Cached::No, 0, p)) return false;
  mode = modeOf(std::move(p));
  return true;
}

// A dial notification from the device always has its 16 bytes: the request engine
// zero-extends every report it reads to 16 payload bytes, so a notification in a short
// report reads with zeros past its third byte. The length check guards direct callers.
void Feature4600Vantor::onFeatureReport(int function, const std::vector<Byte>& p) {
  if (function != kDialEvent || p.size() < kEventBytes) return;
  VantorEventData e;
  e.rotate = p[0];
  e.slot = static_cast<int8_t>(p[1]);
  e.ratchet = static_cast<int8_t>(p[2]);
  e.proximity = p[3];
  e.touch = p[4];
  e.tap = p[5];
  e.press = p[6];
  e.speed = static_cast<int16_t>(be16s(p, 14));
  Producer<VantorEvent>::produce([e](VantorEvent* s) { s->onVantorEvent(e); }, "Feature4600Vantor::VantorEvent::onVantorEvent");
}

void Feature4600Vantor::onUnexpectedResponse(unsigned function, unsigned swid, const std::vector<Byte>& payload) {
  VUROV_TRACE(kTag, 2, "Feature4600Vantor::onUnexpectedResponse(func=%d, swid=0x%x)", function, swid);
  if (function != kSetMode) return;
  const VantorMode mode = modeOf(payload);
  Producer<VantorEvent>::produce([swid, mode](VantorEvent* s) { s->onModeChanged(swid, mode); }, "Feature4600Vantor::VantorEvent::onModeChanged");
}

VUROV_FEATURE_REGISTRATION(4600, IFeature4600Vantor, Feature4600Vantor)

}  // namespace vurov
