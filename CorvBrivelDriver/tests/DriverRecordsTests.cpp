/*
 * Pins down the byte layouts shared by the driver and its client: feature requests and reports,
 * touch records and the scalar form of a record. Most tests encode a value and then read it back
 * or compare single bytes, so a moved field or a changed byte order fails. Others damage a length
 * byte or shorten the input to show that decoders trust neither. The last one covers the
 * conversion to 16.16 fixed point, including values that do not fit.
 */
#include "CorvBrivelDriver/layouts/DriverRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

namespace driverclient {
namespace {

TEST(DriverRecords, FeatureRequestCarriesAtMostSixteenPayloadBytes) {
  struct Case {
    size_t payload;
    uint8_t lengthByte;
  } cases[] = {{0, 0}, {1, 1}, {16, 16}, {20, 16}};
  // The sizes lie below, at and above the limit: of 20 bytes the last four are dropped, and the
  // length byte says 16.
  for (const auto& c : cases) {
    std::vector<uint8_t> payload(c.payload);
    // Counting up from 0xA0 makes the bytes differ, so a shifted copy is noticed.
    std::iota(payload.begin(), payload.end(), uint8_t{0xA0});
    const auto bytes = encodeFeatureRequest(0x1B00, 3, payload);
    SCOPED_TRACE(c.payload);
    EXPECT_EQ(bytes[8], 1);
    EXPECT_EQ(bytes[10], 0x00);
    EXPECT_EQ(bytes[11], 0x1B);
    EXPECT_EQ(bytes[12], 3);
    EXPECT_EQ(bytes[13], c.lengthByte);
    // The payload is read only below the length, so a short one is not overrun; the unused slots
    // must be zero.
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(bytes[14 + i], i < c.lengthByte ? payload[i] : 0);
    EXPECT_EQ(bytes[30], 0);
    EXPECT_EQ(bytes[31], 0);
  }
}

TEST(DriverRecords, ReportLengthAboveSixteenReadsSixteenAndShortStructsAreRefused) {
  auto bytes = encodeFeatureReport(FeatureReport{77, kVxrBroadcast, 0x1981, 0, {1, 2, 3}});
  // Three bytes were encoded, but the length now claims 200. The decoder must stop at the 16 slots
  // the struct has.
  bytes[13] = 200;
  const auto report = decodeFeatureReport(bytes);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->time, 77u);
  EXPECT_EQ(report->kind, kVxrBroadcast);
  EXPECT_EQ(report->featureId, 0x1981);
  EXPECT_EQ(report->payload.size(), 16u);
  // The struct is 32 bytes long, so 31 is the longest input that must be refused.
  EXPECT_FALSE(decodeFeatureReport(std::span<const uint8_t>(bytes).first(31)));
  EXPECT_FALSE(decodeFeatureQuery(std::span<const uint8_t>(bytes).first(4)));
}

TEST(DriverRecords, TouchRecordRoundTripsAndCutsItsDataAtTwentyFour) {
  // 24 bytes fill the record exactly: the data starts at byte 32, and 32 + 24 is 56.
  TouchFrame frame{123456789, 3, 0x1234, 0x0567, 0x05, std::vector<uint8_t>(24, 0x5A)};
  const Record record = encodeTouchRecord(9, frame);
  EXPECT_EQ(recordType(record), kRecordTouch);
  const TouchFrame back = decodeTouchRecord(record);
  EXPECT_EQ(back.time, frame.time);
  EXPECT_EQ(back.mode, 3);
  EXPECT_EQ(back.x, 0x1234);
  EXPECT_EQ(back.y, 0x0567);
  EXPECT_EQ(back.buttons, 5);
  EXPECT_EQ(back.data, frame.data);

  Record bad = record;
  bad[31] = 255;  // a length the record cannot hold
  EXPECT_EQ(decodeTouchRecord(bad).data.size(), kTouchDataMax);
  const auto forGestures = touchRecordForGestures(decodeTouchRecord(bad));
  // The gesture form has no 16-byte head, so the length moves from byte 31 to byte 15 and must
  // already be cut here.
  EXPECT_EQ(forGestures[15], kTouchDataMax);
  EXPECT_EQ(readLE(forGestures, 10, 2), 0x1234u);
}

// The touch record's fields at their offsets: in the type-50 record from 16 on (time,
// mode, x, y, buttons, length, data), and in the gesture device's record from 0 on.
TEST(DriverRecords, TheTouchRecordsLiteralBytes) {
  // No two bytes of the frame are alike, so swapped fields or a wrong byte order cannot go
  // unnoticed.
  const TouchFrame frame{0x0807060504030201ull, 0x0A09, 0x0C0B, 0x0E0D, 0x0F, {0xD0, 0xD1, 0xD2}};
  const std::vector<uint8_t> fields = {1, 2, 3, 4, 5, 6, 7, 8,  // time
                                       9, 0x0A,                 // mode
                                       0x0B, 0x0C,              // x
                                       0x0D, 0x0E,              // y
                                       0x0F,                    // buttons
                                       3};                      // data length
  // 0x99 belongs to the record's head; the frame's own time must appear at byte 16 instead.
  const Record record = encodeTouchRecord(0x99, frame);
  const auto forGestures = touchRecordForGestures(frame);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> expected;
  } rows[] = {
      {"record bytes 16 to 31", {record.begin() + 16, record.begin() + 32}, fields},
      {"record bytes 32 on: the data, then zeros", {record.begin() + 32, record.begin() + 36}, {0xD0, 0xD1, 0xD2, 0}},
      {"gesture record bytes 0 to 15", {forGestures.begin(), forGestures.begin() + 16}, fields},
      {"gesture record bytes 16 on", {forGestures.begin() + 16, forGestures.begin() + 20}, {0xD0, 0xD1, 0xD2, 0}},
  };
  for (const auto& row : rows) EXPECT_EQ(row.bytes, row.expected) << row.name;
  EXPECT_EQ(recordType(record), kRecordTouch);
}

TEST(DriverRecords, SevenScalarsAreOneRecord) {
  Record record = makeRecord(kRecordBatteryLevel, 0x0102030405060708ull, std::vector<uint8_t>{42, 0, 0, 0});
  // Byte 55 is the last of 7 * 8 bytes, so the round trip also proves that the seventh scalar is
  // carried whole.
  record[55] = 0xEE;
  const auto scalars = scalarsFromRecord(record);
  EXPECT_EQ(scalars[1], 0x0102030405060708ull);
  EXPECT_EQ(recordFromScalars(scalars), record);
  EXPECT_EQ(readLE(recordPayload(record), 0, 4), 42u);
}

TEST(DriverRecords, FixedPointTruncatesTowardZeroWithinItsRange) {
  constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
  constexpr int64_t kLeast = std::numeric_limits<int64_t>::min();
  // Values are multiplied by 65536: 0.6875 gives 45056. Half a step is cut to 0, and NaN becomes
  // 0. 140737488355328 is 2^47, whose product 2^63 is one above the largest int64_t, so it is held
  // at the limit. That test must come before the cast, since C++ leaves converting a double out of
  // range undefined.
  const struct {
    double value;
    int64_t fixed;
  } rows[] = {
      {5000, 327680000},
      {0.6875, 45056},
      {-1.5, -98304},
      {1.0 / 65536.0 * 0.5, 0},
      {1e300, kMost},  // a pointer speed multiplier from a settings file
      {-1e300, kLeast},
      {HUGE_VAL, kMost},
      {-HUGE_VAL, kLeast},
      {std::nan(""), 0},
      {140737488355327.0, 140737488355327 * 65536},  // the largest whole value that fits
      {140737488355328.0, kMost},
  };
  for (const auto& row : rows) EXPECT_EQ(toFixed1616(row.value), row.fixed) << row.value;
}

}  // namespace
}  // namespace driverclient
