#include "CrossPlatform/vurov/Source/FeatureSetWire.h"

namespace vurov::feature_set_wire {
namespace {

constexpr size_t kRecordSize = 4;

GetFeatureIdResponse decode_record(std::span<const Byte> payload, size_t at) {
  using vextor::byte_at;
  const Byte type = byte_at(payload, at + 2);
  return {static_cast<uint32_t>(byte_at(payload, at) * 256u + byte_at(payload, at + 1)), (type & 0x20) != 0,
          (type & 0x40) != 0, (type & 0x80) != 0, byte_at(payload, at + 3)};
}

}  // namespace

GetCountResponse decode_get_count(std::span<const Byte> payload, FeatureProtocol protocol) {
  uint32_t count = vextor::byte_at(payload, 0);
  if (protocol == FeatureProtocol::Pellpp && count != 0) count -= 1;
  return {count};
}

FeatureIdBatch decode_get_feature_id(std::span<const Byte> payload, int32_t asked_index,
                                     FeatureProtocol protocol) {
  if (protocol != FeatureProtocol::Pellpp) return {decode_record(payload, 0), {}};
  FeatureIdBatch batch{decode_record(payload, 1), {}};
  const unsigned records = vextor::byte_at(payload, 0);
  for (unsigned k = 1; k < records; ++k) {
    const size_t at = 1 + kRecordSize * k;
    if (at + kRecordSize > payload.size()) break;
    batch.more.emplace_back(asked_index + static_cast<int32_t>(k), decode_record(payload, at));
  }
  return batch;
}

}  // namespace vurov::feature_set_wire
