// The gesture table of the gesture feature and the events of its gestures; the settings
// of single gestures and groups are in Feature6501GestureSettings.cpp.

#include "CrossPlatform/vurov/Source/Feature6501Gestures.h"

#include "CrossPlatform/vurov/Source/CooperativeWait.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

using namespace feature_frame;
using gestures::GestureDescriptor;
using gestures::GestureEvent;
using gestures::PacketGesture;

constexpr const char* kTag = "Feature6501Gestures";
constexpr const char* kReader = "bool vurov::Feature6501Gestures::read_descriptor(unsigned int)";

#define GESTURE_TRACE(function, level, ...)                                                          \
  do {                                                                                               \
    if (::vurov::runtime_log::enabled()) ::vurov::runtime_log::trace(kTag, (level), (function), __VA_ARGS__); \
  } while (0)

}  // namespace

bool Feature6501Gestures::read_descriptor(unsigned gi) {
  // One reader at a time, holding the lock across its requests: its waits block.
  blocking_wait_scope blocking;
  std::lock_guard reader(readerMutex_);
  GESTURE_TRACE(kReader, 2, "Feature6501Gestures::read_descriptor(gi=%d)", gi);
  size_t fields = 0, gestures = 0;
  {
    std::lock_guard lock(tableMutex_);
    fields = descriptor_.fieldCount();
    gestures = descriptor_.table().size();
    if (descriptor_.complete()) {
      GESTURE_TRACE(kReader, 2, "Descriptor is already complete with %d gestures from %d fields", int(gestures),
                    int(fields));
      return true;
    }
  }
  GESTURE_TRACE(kReader, 2, "Already read %d gestures from %d descriptor fields", int(gestures), int(fields));
  for (;;) {
    {
      std::lock_guard lock(tableMutex_);
      fields = descriptor_.fieldCount();
      gestures = descriptor_.table().size();
    }
    if (gestures > gi) {
      GESTURE_TRACE(kReader, 2, "descriptor incomplete with %d gestures and %d fields but we have gesture index %d",
                    int(gestures), int(fields), gi);
      return true;
    }
    if (fields >= GestureDescriptor::kFieldLimit) {
      GESTURE_TRACE(kReader, 1, "Device is returning too many descriptor fields, more than %d",
                    int(GestureDescriptor::kFieldLimit));
      return fail(ErrorCode::CommandResponseInvalid);
    }
    GESTURE_TRACE(kReader, 2, "Requesting gesture index %d", int(fields));
    // The page is read without the table's lock: its answer comes on the thread that
    // decodes events.
    std::vector<Byte> page;
    if (!sendFeatureCommand(kDescriptor, {high_byte(unsigned(fields)), low_byte(unsigned(fields))}, page,
                            Cached::Yes))
      return false;
    if (page.empty() || page[0] == 0) {
      GESTURE_TRACE(kReader, 1, "Device returned no data for a descriptor request");
      return fail(ErrorCode::CommandResponseTooShort);
    }
    GestureDescriptor::PageEnd end;
    {
      std::lock_guard lock(tableMutex_);
      end = descriptor_.addPage(page);
    }
    if (end == GestureDescriptor::PageEnd::Complete) return true;
    if (end == GestureDescriptor::PageEnd::CutField) return fail(ErrorCode::CommandResponseInvalid);
  }
}

bool Feature6501Gestures::gesture(unsigned gi, GestureInfo& record) {
  if (!read_descriptor(gi)) return false;
  std::lock_guard lock(tableMutex_);
  if (gi >= descriptor_.table().size()) return fail(ErrorCode::NoMoreItems);
  record = descriptor_.table()[gi];
  return true;
}

bool Feature6501Gestures::GetRawDescriptor(unsigned int fieldIndex, unsigned int* value) {
  VUROV_TRACE(kTag, 2, "Feature6501Gestures::GetRawDescriptor(%d)", fieldIndex);
  if (!value) return fail(ErrorCode::Failure);
  for (;;) {
    size_t gestures = 0;
    {
      std::lock_guard lock(tableMutex_);
      if (fieldIndex < descriptor_.fieldCount()) {
        *value = descriptor_.raw()[fieldIndex];
        return true;
      }
      if (descriptor_.complete()) return fail(ErrorCode::NoMoreItems);
      gestures = descriptor_.table().size();
    }
    if (!read_descriptor(static_cast<unsigned>(gestures))) return false;
  }
}

bool Feature6501Gestures::GetGestureInfo(unsigned int gestureIndex, GestureInfo* info) {
  VUROV_TRACE(kTag, 2, "Feature6501Gestures::GetGestureInfo(%d)", gestureIndex);
  GestureInfo record;
  if (!gesture(gestureIndex, record)) return false;
  if (info) *info = std::move(record);
  return true;
}

// ---- events -----------------------------------------------------------------------------

void Feature6501Gestures::onFeatureReport(int /*function*/, const std::vector<Byte>& payload) {
  bool bad = false;
  unsigned badLength = 0;
  size_t left = 0;
  for (const auto& packet : gestures::split_packets(payload, bad, badLength, left))
    SendReport(packet.type, payload.data() + packet.offset, packet.length);
  if (bad)
    VUROV_TRACE(kTag, 1, "device sent 6501 packet with bad length %d (%d bytes left in report)", badLength,
                int(left));
}

void Feature6501Gestures::SendReport(gestures::EventType type, const Byte* data, size_t size) {
  PacketGesture g;
  unsigned cursor = 0;
  {
    std::lock_guard lock(tableMutex_);
    if (!dviWidthLoaded) return;
    VUROV_TRACE(kTag, 4, "decoding dvi_width %d val=%d", int(dvi_width), size ? data[0] : 0);
    const auto dvi = static_cast<int32_t>(gestures::decode_field(data, size, cursor, dvi_width, true));
    const auto& divertMap = descriptor_.divertMap();
    if (dvi < 0 || static_cast<size_t>(dvi) >= divertMap.size()) {
      VUROV_TRACE(kTag, 1, "device sent dvi %d which doesn't exist in a descriptor having %d items", dvi,
                    int(divertMap.size()));
      return;
    }
    const uint32_t gi = divertMap[static_cast<size_t>(dvi)];
    g = PacketGesture::of(gi, descriptor_.table()[gi]);
  }
  produceEvent(gestures::decode_packet(g, type, data, size, cursor));
}

void Feature6501Gestures::produceEvent(const GestureEvent& e) {
  const unsigned gi = e.gestureIndex;
  const GestureId id = e.gestureId;
  const EventType t = e.type;
  const auto v = e.values;
  auto& producer = static_cast<Producer<GestureReport>&>(*this);
  switch (e.kind) {
    case GestureEvent::TriggerXY:
      producer.produce([=](GestureReport* s) { s->OnGestureTriggerXY(gi, id, t, v[0], v[1]); },
                       "Feature6501Gestures::GestureReport::OnGestureTriggerXY");
      break;
    case GestureEvent::DxDy:
      producer.produce([=](GestureReport* s) { s->OnGestureDxDy(gi, id, t, v[0], v[1], v[2], v[3], v[4]); },
                       "Feature6501Gestures::GestureReport::OnGestureDxDy");
      break;
    case GestureEvent::FingerStart:
      producer.produce([=](GestureReport* s) { s->OnGestureFingerStart(gi, id, t, v[0], v[1], v[2], v[3]); },
                       "Feature6501Gestures::GestureReport::OnGestureFingerStart");
      break;
    case GestureEvent::FingerProgress:
      producer.produce(
          [=](GestureReport* s) { s->OnGestureFingerProgress(gi, id, t, v[0], v[1], v[2], v[3], v[4]); },
          "Feature6501Gestures::GestureReport::OnGestureFingerProgress");
      break;
    case GestureEvent::Unknown:
      producer.produce([=, bytes = e.bytes](GestureReport* s) { s->OnGestureUnknown(gi, id, t, bytes); },
                       "Feature6501Gestures::GestureReport::OnGestureUnknown");
      break;
  }
}

void Feature6501Gestures::onUnexpectedResponse(unsigned function, unsigned swid, const std::vector<Byte>& payload) {
  VUROV_TRACE(kTag, 2, "Feature6501Gestures::onUnexpectedResponse(func=%d, swid=0x%x)", function, swid);
  if (function == kWriteEnable || function == kWriteDivert) {
    produceBitChanges(function, swid, payload);
  } else if (function == kWriteParam) {
    produceParamChanges(swid, payload);
  }
}

void Feature6501Gestures::produceBitChanges(unsigned function, unsigned swid, const std::vector<Byte>& p) {
  if (p.size() < 4 || p[1] == 0) return;
  const bool enable = function == kWriteEnable;
  struct Change {
    unsigned gestureIndex;
    bool value;
  };
  std::vector<Change> changes;
  {
    std::lock_guard lock(tableMutex_);
    const auto& map = enable ? descriptor_.enableMap() : descriptor_.divertMap();
    for (size_t k = 0; k < p[1] && 3 + 2 * k < p.size(); ++k) {
      const Byte mask = p[2 + 2 * k], bits = p[3 + 2 * k];
      for (unsigned b = 0; b < 8; ++b) {
        if (!bit_of(mask, b)) continue;
        const size_t position = size_t(p[0]) * 8 + 8 * k + b;
        if (position >= map.size()) {
          VUROV_TRACE(kTag, 2, "offset exceeds list size (%d < %d fail)", int(position), int(map.size()));
          continue;
        }
        changes.push_back({map[position], bit_of(bits, b)});
      }
    }
  }
  auto& producer = static_cast<Producer<GestureReport>&>(*this);
  for (const Change& c : changes) {
    if (enable) {
      VUROV_TRACE(kTag, 2, "sending OnGestureEnabled(swid=0x%x, index=%d, enabled=%d)", swid, c.gestureIndex,
                  c.value);
      producer.produce([swid, c](GestureReport* s) { s->OnGestureEnabled(swid, c.gestureIndex, c.value); },
                       "Feature6501Gestures::GestureReport::OnGestureEnabled");
    } else {
      VUROV_TRACE(kTag, 2, "sending OnGestureDiverted(swid=0x%x index=%d, enabled=%d)", swid, c.gestureIndex,
                  c.value);
      producer.produce([swid, c](GestureReport* s) { s->OnGestureDiverted(swid, c.gestureIndex, c.value); },
                       "Feature6501Gestures::GestureReport::OnGestureDiverted");
    }
  }
}

void Feature6501Gestures::produceParamChanges(unsigned swid, const std::vector<Byte>& p) {
  constexpr Byte kEnd = 0xFF;
  std::vector<uint32_t> sizes;
  {
    std::lock_guard lock(tableMutex_);
    sizes = descriptor_.paramSizes();
  }
  auto& producer = static_cast<Producer<GestureReport>&>(*this);
  for (size_t i = 0; i < p.size();) {
    const Byte index = p[i];
    if (index == kEnd || index >= sizes.size()) break;
    const size_t size = sizes[index];
    if (i + 1 + size > p.size()) break;
    std::vector<Byte> value(p.begin() + long(i) + 1, p.begin() + long(i + 1 + size));
    producer.produce([swid, index, value](GestureReport* s) { s->OnParamChange(swid, index, value); },
                     "Feature6501Gestures::GestureReport::OnParamChange");
    i += 1 + size;
  }
}

VUROV_FEATURE_REGISTRATION(6501, IFeature6501Gestures, Feature6501Gestures)

}  // namespace vurov
