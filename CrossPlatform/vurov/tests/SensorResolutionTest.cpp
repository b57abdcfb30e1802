// Sensor resolution (0x2201) and pointer motion scaling (0x2205) against the simulated
// mouse over the HID layer; answers of exact lengths through scripted answers.

#include <gtest/gtest.h>

#include "CrossPlatform/vurov/Source/Feature2201AdjustableDPI.h"
#include "CrossPlatform/vurov/Source/Feature2205PointerMotionScaling.h"
#include "CrossPlatform/vurov/tests/SettingsFeatureRig.h"
#include "Simulator/AdjustableDpiFeature.h"
#include "Simulator/PointerScalingFeature.h"

namespace vurov::testing {
namespace {

using Strings = std::vector<std::string>;
using Dpis = std::vector<uint16_t>;

// The test and the simulated mouse hold the same state objects. A test can therefore check what a
// write left in the device, or change the device's answers without the feature object being told.
class SensorResolutionTest : public SettingsFeatureRig {
 protected:
  std::shared_ptr<sim::Guarded<sim::DpiState>> dpi = std::make_shared<sim::Guarded<sim::DpiState>>();
  std::shared_ptr<sim::Guarded<uint16_t>> scaling = std::make_shared<sim::Guarded<uint16_t>>(0);

  // Sensor 0: 200 to 4000 in steps of 50; sensor 1: three resolutions.
  std::shared_ptr<IFeature2201AdjustableDPI> resolutionOn(uint8_t version) {
    // The whole sensor state is put back on each call, so a test that calls this in a loop starts
    // every round with sensor 0 at 1600 and sees its own write. Each sensor is given as list,
    // current and default. 0xE032 in a list is a step marker and no resolution: its low byte,
    // 0x32, is the step of 50.
    dpi->change([](sim::DpiState& s) {
      s.sensors = {{{200, 0xE032, 4000}, 1600, 1000}, {{400, 800, 1600}, 800, 0}};
    });
    deviceWith({sim::adjustableDpiFeature(dpi, version)});
    return featureOf<IFeature2201AdjustableDPI>(0x2201);
  }
};

// ---- 0x2201 ----------------------------------------------------------------------------

TEST_F(SensorResolutionTest, ListsCurrentAndDefaultOfEachSensor) {
  auto feature = resolutionOn(2);
  ASSERT_TRUE(feature);
  const size_t from = mark();
  unsigned count = 0;
  ASSERT_TRUE(feature->GetSensorCount(&count)) << errstring();
  EXPECT_EQ(count, 2u);
  struct Case {
    unsigned sensor;
    Dpis list;
    unsigned step;
    uint16_t current, defaultDpi;
  } cases[] = {{0, {200, 4000}, 50, 1600, 1000}, {1, {400, 800, 1600}, 0, 800, 0}, {0x101, {400, 800, 1600}, 0, 800, 0}};
  // The expected requests follow from this loop. Sensor 0 asks for its list (1), its current value
  // (2) and its default (2 again), and its zero parameter is left out of the text. Sensor 1 sends
  // the same three with 01. Sensor 0x101 finds list and default cached under sensor 1, so it adds
  // a single "2 01".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sensor);
    // The outputs start at values no case expects, so a call that succeeds without writing them
    // fails the comparison.
    Dpis list{1};
    unsigned step = 99;
    uint16_t current = 1, defaultDpi = 1;
    ASSERT_TRUE(feature->GetSensorDPIList(&list, &step, c.sensor)) << errstring();
    EXPECT_EQ(list, c.list);
    EXPECT_EQ(step, c.step);
    ASSERT_TRUE(feature->GetSensorDPI(&current, c.sensor));
    EXPECT_EQ(current, c.current);
    ASSERT_TRUE(feature->GetDefaultDPI(&defaultDpi, c.sensor));
    EXPECT_EQ(defaultDpi, c.defaultDpi);
  }
  // Sensor 0x101 is sensor 1 on the wire and comes from the cache; the current resolution
  // is always asked.
  EXPECT_EQ(requests(from), (Strings{"0 ", "1 ", "2 ", "2 ", "1 01", "2 01", "2 01", "2 01"}));
  // A sensor the device does not have: its error, outputs emptied.
  Dpis list{1};
  unsigned step = 99;
  EXPECT_FALSE(feature->GetSensorDPIList(&list, &step, 5));
  EXPECT_EQ(errcode, ErrorCode::Vxr20InvalidArgument);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(step, 0u);
}

// An answer is the sensor number, then big-endian pairs up to a zero pair. In the first row 00 C8
// is 200, E0 32 sets the step to 50, 0F A0 is 4000, and the bytes after the zero pair are ignored.
// An answer starting with the zero pair is a valid empty list. The last row has four bytes and is
// refused as too short before its complete pair 01 90 reaches the list, while the unpaired byte of
// the sixteen-byte row is noticed only after seven resolutions were stored.
TEST_F(SensorResolutionTest, ListAnswersAsTheDeviceSendsThem) {
  struct Case {
    Bytes payload;
    bool ok;
    ErrorCode code;
    Dpis list;
    unsigned step;
  } cases[] = {
      {{0x00, 0x00, 0xC8, 0xE0, 0x32, 0x0F, 0xA0, 0x00, 0x00, 0x04, 0x00}, true, ErrorCode::Success, {200, 4000}, 50},
      {{0x00, 0x01, 0x90, 0x03, 0x20, 0x06, 0x40, 0x00, 0x00}, true, ErrorCode::Success, {400, 800, 1600}, 0},
      // A later step marker replaces an earlier one; a high byte above 0xE0 is a resolution.
      {{0x00, 0xE0, 0x10, 0xE1, 0x00, 0xE0, 0x20, 0x00, 0x00}, true, ErrorCode::Success, {57600}, 0x20},
      // Ends with the answer, without a terminator.
      {{0x00, 0x01, 0x90, 0x03, 0x20}, true, ErrorCode::Success, {400, 800}, 0},
      {{0x00, 0x00, 0x00, 0x03, 0x20}, true, ErrorCode::Success, {}, 0},
      // Another sensor's list.
      {{0x01, 0x01, 0x90, 0x00, 0x00}, false, ErrorCode::CommandResponseInvalid, {}, 0},
      // Seven resolutions and an unpaired last byte: what was read stays.
      {{0x00, 0x00, 0x64, 0x00, 0xC8, 0x01, 0x2C, 0x01, 0x90, 0x01, 0xF4, 0x02, 0x58, 0x02, 0xBC, 0x03},
       false,
       ErrorCode::CommandResponseInvalid,
       {100, 200, 300, 400, 500, 600, 700},
       0},
      {{0x00, 0x01, 0x90, 0x03}, false, ErrorCode::CommandResponseTooShort, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(hexText(c.payload));
    // Each case has its own feature object and script. The single request "1 " checked below
    // proves that the list was asked for and not taken from an earlier case.
    ScriptedAnswers<IFeature2201AdjustableDPI> s(0x2201);
    s.answer(c.payload);
    Dpis list{1};
    unsigned step = 99;
    // The error code outlives a call, so without this a failure of the previous case could be
    // taken for the result of a successful one.
    clear_last_error();
    EXPECT_EQ(s.feature->GetSensorDPIList(&list, &step, 0), c.ok);
    EXPECT_EQ(errcode, c.code);
    EXPECT_EQ(list, c.list);
    EXPECT_EQ(step, c.step);
    EXPECT_EQ(s.requests(), Strings{"1 "});
  }
}

// Both values come from the same answer: bytes 1-2 are the current resolution and bytes 3-4 the
// default, high byte first. 03 20 gives 800 and 07 D0 gives 2000. With four bytes the missing low
// byte counts as zero, so 07 becomes 0x0700, or 1792. Bytes after the fifth are ignored.
TEST_F(SensorResolutionTest, CurrentAndDefaultFromAnswersOfAnyLength) {
  struct Case {
    Bytes payload;
    bool currentOk;
    uint16_t current;
    uint16_t defaultDpi;
  } cases[] = {
      {{0x00, 0x03, 0x20, 0x07, 0xD0}, true, 800, 2000},
      // The default is read from bytes 3-4 of the answer padded to five bytes.
      {{0x00, 0x03, 0x20, 0x07}, true, 800, 0x0700},
      {{0x00, 0x03, 0x20}, true, 800, 0},
      {{0x00, 0x03, 0x20, 0x07, 0xD0, 0xFF, 0xFF}, true, 800, 2000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(hexText(c.payload));
    ScriptedAnswers<IFeature2201AdjustableDPI> s(0x2201);
    // The payload is queued twice because the two reads send a request each; the default is not
    // taken from the answer to the current resolution.
    s.answer(c.payload);
    s.answer(c.payload);
    uint16_t current = 1, defaultDpi = 1;
    EXPECT_EQ(s.feature->GetSensorDPI(&current, 0), c.currentOk);
    EXPECT_EQ(current, c.current);
    EXPECT_TRUE(s.feature->GetDefaultDPI(&defaultDpi, 0));
    EXPECT_EQ(defaultDpi, c.defaultDpi);
    EXPECT_EQ(s.requests(), (Strings{"2 ", "2 "}));
  }
  // A failed read leaves 0, not the caller's value.
  ScriptedAnswers<IFeature2201AdjustableDPI> s(0x2201);
  // Two bytes end before the low byte of the current resolution, so three bytes are the least this
  // read accepts.
  s.answer({0x00, 0x03});
  uint16_t current = 1;
  EXPECT_FALSE(s.feature->GetSensorDPI(&current, 0));
  EXPECT_EQ(errcode, ErrorCode::CommandResponseTooShort);
  EXPECT_EQ(current, 0);
}

// The parameters are the sensor, the resolution as two bytes (800 is 03 20) and, from version 2
// on, the level. The level passed is 0x102 and only its low byte 02 is sent.
TEST_F(SensorResolutionTest, WriteCarriesTheLevelFromVersionTwoOn) {
  struct Case {
    uint8_t version;
    Strings wire;
  } cases[] = {{1, {"3 000320"}}, {2, {"3 00032002"}}, {3, {"3 00032002"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    auto feature = resolutionOn(c.version);
    ASSERT_TRUE(feature);
    const size_t from = mark();
    ASSERT_TRUE(feature->SetSensorDPI(800, 0, 0x102)) << errstring();
    EXPECT_EQ(requests(from), c.wire);
    EXPECT_EQ(dpi->get().sensors[0].current, 800);
    // This round's device is let go before the next round serves one with another version.
    release(served);
  }
  // Without a root to ask, the version stays unknown (255) and counts as 2.
  ScriptedAnswers<IFeature2201AdjustableDPI> s(0x2201);
  s.answer({0x00, 0x03, 0x20});
  EXPECT_TRUE(s.feature->SetSensorDPI(800, 0, 2));
  EXPECT_EQ(s.requests(), Strings{"3 00032002"});
  EXPECT_EQ(std::dynamic_pointer_cast<Feature>(s.feature)->version(), Feature2201AdjustableDPI::kVersionUnknown);
}

// Clamping only applies the lowest and highest listed resolution and does not round to the step:
// 1234 is sent unchanged although the steps of 50 from 200 never meet it. The recorded write for
// 5000 is 00 0F A0 00, where the last byte stays zero although level 3 was passed.
TEST_F(SensorResolutionTest, ClampedWriteKeepsToTheListsEnds) {
  struct Case {
    uint16_t asked;
    uint16_t sent;
  } cases[] = {{100, 200}, {5000, 4000}, {1234, 1234}, {200, 200}, {4000, 4000}};
  auto feature = resolutionOn(1);
  ASSERT_TRUE(feature);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    ASSERT_TRUE(feature->SetSensorDPIwithClamping(c.asked, 0, 3)) << errstring();
    EXPECT_EQ(dpi->get().sensors[0].current, c.sent);
    // Version 1: no level byte.
    EXPECT_EQ(dpi->get().writes.back(), (Bytes{0, static_cast<uint8_t>(c.sent >> 8), static_cast<uint8_t>(c.sent), 0}));
  }
}

// The clamped write reads the list first and needs at least one resolution from it. An empty list
// is a valid answer for GetSensorDPIList, so in the first two rows the error comes from the
// clamping itself: 0xE032 sets a step but gives no bound. The only request seen is the list read,
// so no write followed.
TEST_F(SensorResolutionTest, ClampedWriteWithoutBoundsSendsNothing) {
  struct Case {
    Bytes list;
    ErrorCode code;
  } cases[] = {
      {{0x00, 0x00, 0x00, 0x00, 0x00}, ErrorCode::CommandResponseInvalid},   // an empty list
      {{0x00, 0xE0, 0x32, 0x00, 0x00}, ErrorCode::CommandResponseInvalid},   // a step alone
      {{0x01, 0x00, 0xC8, 0x00, 0x00}, ErrorCode::CommandResponseInvalid},   // another sensor's
      {{0x00, 0x00, 0xC8, 0x00}, ErrorCode::CommandResponseTooShort},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(hexText(c.list));
    ScriptedAnswers<IFeature2201AdjustableDPI> s(0x2201);
    s.answer(c.list);
    clear_last_error();
    EXPECT_FALSE(s.feature->SetSensorDPIwithClamping(800, 0, 2));
    EXPECT_EQ(errcode, c.code);
    EXPECT_EQ(s.requests(), Strings{"1 "});
  }
}

TEST_F(SensorResolutionTest, CachedReadsComeFromThePersistentCacheForTheNextDeviceObject) {
  auto feature = resolutionOn(2);
  ASSERT_TRUE(feature);
  unsigned count = 0, step = 0;
  Dpis list;
  uint16_t defaultDpi = 0;
  // These three reads fill the cache with 2 sensors, the list 200 to 4000 with step 50, and the
  // default 1000.
  ASSERT_TRUE(feature->GetSensorCount(&count));
  ASSERT_TRUE(feature->GetSensorDPIList(&list, &step, 0));
  ASSERT_TRUE(feature->GetDefaultDPI(&defaultDpi, 0));
  feature.reset();

  // The device changes its answers; a second device object still reads the cached ones.
  dpi->change([](sim::DpiState& s) {
    // Each cached value now differs from the device's own: three sensors, one resolution without a
    // step, and 400 as default. A read that reached the device would show up in the values as well
    // as in the requests.
    s.sensors.push_back({});
    s.sensors[0] = {{400}, 400, 400};
  });
  reopen();
  auto again = featureOf<IFeature2201AdjustableDPI>(0x2201);
  ASSERT_TRUE(again);
  const size_t from = mark();
  unsigned count2 = 0, step2 = 0;
  Dpis list2;
  uint16_t default2 = 0, current = 0;
  ASSERT_TRUE(again->GetSensorCount(&count2)) << errstring();
  ASSERT_TRUE(again->GetSensorDPIList(&list2, &step2, 0));
  ASSERT_TRUE(again->GetDefaultDPI(&default2, 0));
  EXPECT_EQ((std::vector<unsigned>{count2, step2, default2}), (std::vector<unsigned>{count, step, defaultDpi}));
  EXPECT_EQ(list2, list);
  EXPECT_TRUE(requests(from).empty());
  // The current resolution is never cached.
  ASSERT_TRUE(again->GetSensorDPI(&current, 0));
  EXPECT_EQ(current, 400);
  EXPECT_EQ(requests(from), Strings{"2 "});
}

// ---- 0x2205 ----------------------------------------------------------------------------

TEST_F(SensorResolutionTest, ScalingValueIsUnsignedSixteenBits) {
  // The value travels as two bytes, high byte first, and wider integers lose their upper bits:
  // 0x12345 is sent as 23 45 and read back as 0x2345. -1 is sent as FF FF and comes back as 65535,
  // since the read does not extend the sign. 0x0100 shows as "1 01" because its trailing zero byte
  // is left out of the text.
  deviceWith({sim::pointerScalingFeature(scaling)});
  auto feature = featureOf<IFeature2205PointerMotionScaling>(0x2205);
  ASSERT_TRUE(feature);
  struct Case {
    int written;
    std::string wire;
    int read;
  } cases[] = {{0x0100, "1 01", 256}, {0xFFFF, "1 FFFF", 65535}, {0x12345, "1 2345", 0x2345}, {-1, "1 FFFF", 65535}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    const size_t from = mark();
    ASSERT_TRUE(feature->SetPointerScalingValue(c.written)) << errstring();
    int read = -7;
    ASSERT_TRUE(feature->GetPointerScalingValue(&read));
    EXPECT_EQ(read, c.read);
    // A null output is accepted and the device is still asked, which accounts for the second "0 "
    // in the expected requests.
    EXPECT_TRUE(feature->GetPointerScalingValue(nullptr));
    EXPECT_EQ(requests(from), (Strings{c.wire, "0 ", "0 "}));
  }
}

TEST_F(SensorResolutionTest, ScalingFailuresLeaveTheValue) {
  ScriptedAnswers<IFeature2205PointerMotionScaling> s(0x2205);
  s.answer({0x01});
  int read = -7;
  // One byte cannot hold the value. Unlike GetSensorDPI, which leaves 0 after a failed read, this
  // read does not touch the caller's variable.
  EXPECT_FALSE(s.feature->GetPointerScalingValue(&read));
  EXPECT_EQ(errcode, ErrorCode::CommandResponseTooShort);
  EXPECT_EQ(read, -7);

  // The write first has to mark the device as configured. That step fails on this device, so the
  // value is never sent and the simulated state keeps its initial 0.
  deviceRefusingConfiguration({sim::pointerScalingFeature(scaling)});
  auto feature = featureOf<IFeature2205PointerMotionScaling>(0x2205);
  ASSERT_TRUE(feature);
  const size_t from = mark();
  EXPECT_FALSE(feature->SetPointerScalingValue(5));
  EXPECT_NE(errcode, ErrorCode::Success);
  EXPECT_TRUE(requests(from).empty());
  EXPECT_EQ(scaling->get(), 0);
}

}  // namespace
}  // namespace vurov::testing
