#include "CorvBrivelDriver/layouts/DriverRecords.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace driverclient {

uint64_t readLE(std::span<const uint8_t> bytes, size_t offset, size_t width) {
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i) {
    if (offset + i >= bytes.size()) break;
    value |= static_cast<uint64_t>(bytes[offset + i]) << (8 * i);
  }
  return value;
}

void writeLE(std::span<uint8_t> bytes, size_t offset, size_t width, uint64_t value) {
  for (size_t i = 0; i < width && offset + i < bytes.size(); ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t recordType(const Record& record) { return static_cast<uint32_t>(readLE(record, 0, 4)); }
uint64_t recordTime(const Record& record) { return readLE(record, 8, 8); }
std::span<const uint8_t> recordPayload(const Record& record) {
  return std::span<const uint8_t>(record).subspan(kRecordPayload);
}

Record makeRecord(uint32_t type, uint64_t time, std::span<const uint8_t> payload) {
  Record record{};
  writeLE(record, 0, 4, type);
  writeLE(record, 8, 8, time);
  std::copy_n(payload.begin(), std::min(payload.size(), kRecordSize - kRecordPayload), record.begin() + kRecordPayload);
  return record;
}

Record recordFromScalars(std::span<const uint64_t, kRecordScalars> scalars) {
  Record record{};
  for (size_t i = 0; i < kRecordScalars; ++i) writeLE(record, 8 * i, 8, scalars[i]);
  return record;
}

std::array<uint64_t, kRecordScalars> scalarsFromRecord(const Record& record) {
  std::array<uint64_t, kRecordScalars> scalars{};
  for (size_t i = 0; i < kRecordScalars; ++i) scalars[i] = readLE(record, 8 * i, 8);
  return scalars;
}

std::array<uint8_t, kFeatureStructSize> encodeFeatureReport(const FeatureReport& report) {
  std::array<uint8_t, kFeatureStructSize> bytes{};
  const size_t length = std::min(report.payload.size(), kFeaturePayloadMax);
  writeLE(bytes, 0, 8, report.time);
  bytes[8] = report.kind;
  writeLE(bytes, 10, 2, report.featureId);
  bytes[12] = report.function;
  bytes[13] = static_cast<uint8_t>(length);
  std::copy_n(report.payload.begin(), length, bytes.begin() + 14);
  return bytes;
}

std::array<uint8_t, kFeatureStructSize> encodeFeatureRequest(uint16_t featureId, uint8_t function,
                                                             std::span<const uint8_t> payload) {
  FeatureReport request;
  request.kind = kVxrRequest;
  request.featureId = featureId;
  request.function = function;
  request.payload.assign(payload.begin(), payload.begin() + std::min(payload.size(), kFeaturePayloadMax));
  return encodeFeatureReport(request);
}

std::optional<FeatureReport> decodeFeatureReport(std::span<const uint8_t> bytes) {
  if (bytes.size() < kFeatureStructSize) return std::nullopt;
  FeatureReport report;
  report.time = readLE(bytes, 0, 8);
  report.kind = bytes[8];
  report.featureId = static_cast<uint16_t>(readLE(bytes, 10, 2));
  report.function = bytes[12];
  const size_t length = std::min<size_t>(bytes[13], kFeaturePayloadMax);
  report.payload.assign(bytes.begin() + 14, bytes.begin() + 14 + static_cast<std::ptrdiff_t>(length));
  return report;
}

std::array<uint8_t, kRecordSize - kRecordPayload> encodeFeatureQuery(const FeatureQuery& query) {
  std::array<uint8_t, kRecordSize - kRecordPayload> bytes{};
  bytes[0] = query.result;
  writeLE(bytes, 2, 2, query.featureId);
  bytes[4] = query.present;
  return bytes;
}

std::optional<FeatureQuery> decodeFeatureQuery(std::span<const uint8_t> bytes) {
  if (bytes.size() < 5) return std::nullopt;
  return FeatureQuery{bytes[0], static_cast<uint16_t>(readLE(bytes, 2, 2)), bytes[4]};
}

TouchFrame decodeTouchRecord(const Record& record) {
  TouchFrame frame;
  frame.time = readLE(record, 16, 8);
  frame.mode = static_cast<uint16_t>(readLE(record, 24, 2));
  frame.x = static_cast<uint16_t>(readLE(record, 26, 2));
  frame.y = static_cast<uint16_t>(readLE(record, 28, 2));
  frame.buttons = record[30];
  const size_t length = std::min<size_t>(record[31], kTouchDataMax);
  frame.data.assign(record.begin() + 32, record.begin() + 32 + static_cast<std::ptrdiff_t>(length));
  return frame;
}

Record encodeTouchRecord(uint64_t recordTimeStamp, const TouchFrame& frame) {
  Record record = makeRecord(kRecordTouch, recordTimeStamp, {});
  const size_t length = std::min(frame.data.size(), kTouchDataMax);
  writeLE(record, 16, 8, frame.time);
  writeLE(record, 24, 2, frame.mode);
  writeLE(record, 26, 2, frame.x);
  writeLE(record, 28, 2, frame.y);
  record[30] = frame.buttons;
  record[31] = static_cast<uint8_t>(length);
  std::copy_n(frame.data.begin(), length, record.begin() + 32);
  return record;
}

std::array<uint8_t, kTouchRecordSize> touchRecordForGestures(const TouchFrame& frame) {
  std::array<uint8_t, kTouchRecordSize> bytes{};
  const size_t length = std::min(frame.data.size(), kTouchDataMax);
  writeLE(bytes, 0, 8, frame.time);
  writeLE(bytes, 8, 2, frame.mode);
  writeLE(bytes, 10, 2, frame.x);
  writeLE(bytes, 12, 2, frame.y);
  bytes[14] = frame.buttons;
  bytes[15] = static_cast<uint8_t>(length);
  std::copy_n(frame.data.begin(), length, bytes.begin() + 16);
  return bytes;
}

int64_t toFixed1616(double value) {
  // 2^63 is the first double past int64_t's range; the cast is only defined inside it.
  constexpr double kLimit = 9223372036854775808.0;
  const double scaled = value * 65536.0;
  if (std::isnan(scaled)) return 0;
  if (scaled >= kLimit) return std::numeric_limits<int64_t>::max();
  if (scaled <= -kLimit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(scaled);
}

}  // namespace driverclient
