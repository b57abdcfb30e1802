/*
 * Turns each call into one numbered request to the device and decodes the answer, in which 16-bit
 * values have the high byte first. Most calls go through request with a minimum answer length, and
 * the fixed-offset reads rely on that length. The feature version, fetched from the root feature
 * and kept in an atomic, decides whether a resolution write carries a level byte. The clamping
 * write chains the others: it reads the sensor's list, limits the value, then sends it.
 */
#include "CrossPlatform/vurov/Source/Feature2201AdjustableDPI.h"

#include "CrossPlatform/vurov/Source/Feature0000Root.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/TypedFeatureLookup.h"

namespace vurov {
namespace {

using namespace feature_frame;

constexpr const char* kTag = "Feature2201AdjustableDPI";
constexpr size_t kListMinimum = 5;
constexpr size_t kDpiMinimum = 3;
constexpr size_t kDefaultDpiBytes = 5;
constexpr Byte kStepMarker = 0xE0;

Byte sensorByte(unsigned sensor) { return low_byte(sensor); }

}  // namespace

uint32_t Feature2201AdjustableDPI::version() const {
  // A single load feeds both the test and the return, so another thread's store cannot come
  // between them.
  const uint32_t cached = version_cache_.load();
  if (cached != kVersionUnknown) return cached;
  auto dev = const_cast<Feature2201AdjustableDPI*>(this)->device();
  auto* lookup = dynamic_cast<IFeatureTypeLookup*>(dev.get());
  // A null device also ends here, because dynamic_cast of a null pointer gives null.
  if (!lookup) return kVersionUnknown;
  auto root = feature<IFeature0000Root>(*lookup);
  uint32_t version = 0;
  if (root && root->GetFeature(static_cast<uint32_t>(id()), nullptr, nullptr, nullptr, nullptr, &version, Cached::Yes)) {
    // Stored only after a successful query, so a failed one leaves 255 in place and the next call
    // asks again.
    version_cache_.store(version);
    return version;
  }
  return kVersionUnknown;
}

bool Feature2201AdjustableDPI::GetSensorCount(unsigned* count) {
  VUROV_TRACE(kTag, 3, "Feature2201AdjustableDPI::GetSensorCount");
  std::vector<Byte> p;
  if (!request(*this, kGetSensorCount, {}, Cached::Yes, 1, p)) return false;
  if (count) *count = p[0];
  return true;
}

// For example, the answer 00 01 90 E0 32 0C 80 00 00 for sensor 0 gives the list 400, 3200 and
// step 50. A failure inside the loop leaves the entries read so far in the list.
bool Feature2201AdjustableDPI::GetSensorDPIList(std::vector<uint16_t>* list, unsigned* step, unsigned sensor) {
  if (step) *step = 0;
  if (list) list->clear();
  VUROV_TRACE(kTag, 3, "Feature2201AdjustableDPI::GetSensorDPIList (index=%d)", sensor);
  std::vector<Byte> p;
  if (!request(*this, kGetSensorDPIList, {sensorByte(sensor)}, Cached::Yes, kListMinimum, p)) return false;
  if (p[0] != sensorByte(sensor)) return fail(ErrorCode::CommandResponseInvalid);
  for (size_t at = 1; at < p.size(); at += 2) {
    // A lone last byte cannot form an entry; testing first keeps be16 from reading past the end.
    if (at + 1 == p.size()) return fail(ErrorCode::CommandResponseInvalid);
    const unsigned entry = be16(p, at);
    if (entry == 0) return true;
    // The high byte alone marks a step, so 0xE000 to 0xE0FF can never be listed as resolutions.
    if (p[at] == kStepMarker) {
      VUROV_TRACE(kTag, 3, "Feature2201AdjustableDPI::GetSensorDPIList: step=%d", p[at + 1]);
      if (step) *step = p[at + 1];
      continue;
    }
    VUROV_TRACE(kTag, 3, "Feature2201AdjustableDPI::GetSensorDPIList: value=%d", entry);
    if (list) list->push_back(static_cast<uint16_t>(entry));
  }
  // A list that fills the payload without a 0x0000 terminator is accepted.
  return true;
}

bool Feature2201AdjustableDPI::GetSensorDPI(uint16_t* dpi, unsigned sensor) {
  if (dpi) *dpi = 0;
  VUROV_TRACE(kTag, 3, "Feature2201AdjustableDPI::GetSensorDPI (index=%d)", sensor);
  std::vector<Byte> p;
  if (!request(*this, kGetSensorDPI, {sensorByte(sensor)}, Cached::No, kDpiMinimum, p)) return false;
  if (dpi) *dpi = static_cast<uint16_t>(be16(p, 1));
  return true;
}

bool Feature2201AdjustableDPI::GetDefaultDPI(uint16_t* dpi, unsigned sensor) {
  if (dpi) *dpi = 0;
  VUROV_TRACE(kTag, 3, "Feature2201AdjustableDPI::GetSensorDPI (index=%d)", sensor);
  std::vector<Byte> p;
  if (!request(*this, kGetSensorDPI, {sensorByte(sensor)}, Cached::Yes, 0, p)) return false;
  // Padding makes bytes 3 and 4 readable: an answer of only three bytes yields a default of 0 and
  // still succeeds.
  p.resize(kDefaultDpiBytes, 0);
  if (dpi) *dpi = static_cast<uint16_t>(be16(p, 3));
  return true;
}

bool Feature2201AdjustableDPI::SetSensorDPI(uint16_t dpi, unsigned sensor, unsigned dpiLevel) {
  std::vector<Byte> params{sensorByte(sensor), high_byte(dpi), low_byte(dpi)};
  // The unknown version, 255, passes this test too, so the level is then sent.
  if (version() > 1) {
    VUROV_TRACE(kTag, 3, "Feature2201AdjustableDPI::SetSensorDPI (index=%d) (dpi=%d) (dpiLevel=%d)", sensor, dpi,
                dpiLevel);
    params.push_back(low_byte(dpiLevel));
  } else {
    VUROV_TRACE(kTag, 3, "Feature2201AdjustableDPI::SetSensorDPI (index=%d) (dpi=%d)", sensor, dpi);
  }
  std::vector<Byte> p;
  return sendFeatureCommand(kSetSensorDPI, params, p, Cached::No);
}

bool Feature2201AdjustableDPI::SetSensorDPIwithClamping(uint16_t dpi, unsigned sensor, unsigned dpiLevel) {
  std::vector<uint16_t> list;
  unsigned step = 0;
  if (!GetSensorDPIList(&list, &step, sensor)) return false;
  // No bounds to clamp to: nothing is sent.
  if (list.empty()) return fail(ErrorCode::CommandResponseInvalid);
  uint16_t clamped = dpi;
  // Relies on the list ascending. With 400 to 3200, 100 becomes 400 and 5000 becomes 3200, while
  // 850 passes unchanged, without rounding to the step.
  if (dpi < list.front()) {
    clamped = list.front();
  } else if (dpi > list.back()) {
    clamped = list.back();
  }
  return SetSensorDPI(clamped, sensor, version() > 1 ? dpiLevel : 0);
}

namespace {
const IFeatureForceInclusionFeature0000Root rootInclusion2201;
}

VUROV_FEATURE_REGISTRATION(2201, IFeature2201AdjustableDPI, Feature2201AdjustableDPI)

}  // namespace vurov
