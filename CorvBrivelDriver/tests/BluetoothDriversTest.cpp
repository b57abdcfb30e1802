#include <gtest/gtest.h>

#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver_LegacyKeyboard.h"
#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver_LegacyMouseB.h"
#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver_LegacyTouchMouseB.h"
#include "CorvBrivelDriver/testing/DriverFixture.h"

namespace corvdrv {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;
using Pointer = testing::RecordingEvents::Pointer;

constexpr int32_t kOne = 0x10000;

// A driver of type D started with a connected agent.
template <class D>
struct Rig {
  explicit Rig(uint16_t product) : driver(fx.ports()) {
    driver.Start(product);
    client = testing::connectAgent(driver, records);
  }
  // Feeds one report; answers what went on to the platform (none when consumed).
  std::optional<Bytes> feed(Bytes report) {
    const size_t before = fx.passOn.reports.size();
    driver.handleReport(uptimeNs(fx.loop), report);
    if (fx.passOn.reports.size() == before) return std::nullopt;
    return fx.passOn.reports.back();
  }
  std::vector<uint16_t> fnCodes() const {
    std::vector<uint16_t> out;
    for (size_t i = 0; i < records.records.size(); ++i)
      if (records.type(i) == 24) out.push_back(getLE<uint16_t>(records.records[i].data() + 16));
    return out;
  }
  testing::PortsFixture fx;
  D driver;
  testing::RecordingRecords records;
  std::unique_ptr<CorvaneQBEventServiceUserClient> client;
};

TEST(BluetoothBaseTest, HelpersAndVextorRouting) {
  uint8_t keys[] = {0x04, 0x52, 0x05, 0x52, 0x00, 0x00};
  CorvaneQBBTHIDDriver__Common::removeByte(0x52, keys, sizeof keys);
  EXPECT_EQ(Bytes(keys, keys + 6), (Bytes{0x04, 0x05, 0, 0, 0, 0}));
  EXPECT_TRUE(CorvaneQBBTHIDDriver__Common::containsByte(0x05, keys, 2));
  EXPECT_FALSE(CorvaneQBBTHIDDriver__Common::containsByte(0x05, keys, 1));

  Rig<CorvaneQBBTHIDDriver_LegacyMouseB> rig(0xB010);
  const uint64_t start = uptimeNs(rig.fx.loop);
  rig.fx.loop.advance(49ms);
  EXPECT_TRUE(rig.driver.recently(start, 50));
  rig.fx.loop.advance(1ms);
  EXPECT_FALSE(rig.driver.recently(start, 50));
  // Vextor reports never reach the platform, whatever the engine makes of them.
  EXPECT_FALSE(rig.feed({0x10, 0xFF, 0x00, 0x15, 0x02, 0x00, 0x00}));
  EXPECT_FALSE(rig.feed({0x11, 0xFF, 0x00, 0x15}));
  EXPECT_TRUE(rig.driver.engine()->is_protocol_supported());
}

TEST(BluetoothBaseTest, RootQueryBeforeTheEngineIsAnsweredOnceItStarts) {
  testing::PortsFixture fx;
  CorvaneQBBTHIDDriver_LegacyMouseB driver(fx.ports());
  driver.CorvaneQBBTHIDDriver__Common::Start(0xB010);  // the platform start only: no engine yet
  testing::RecordingRecords records;
  auto client = testing::connectAgent(driver, records);
  driver.queryVextor20Feature(0);
  driver.queryVextor20Feature(0);
  driver.queryVextor20Feature(0x2121);  // dropped: no engine
  driver.handleReport(0, Bytes{0x10, 0xFF, 0x00, 0x15, 0x02, 0x00, 0x00});  // consumed, dropped
  EXPECT_TRUE(records.records.empty());
  driver.deviceReady();
  driver.handleReport(0, Bytes{0x10, 0xFF, 0x00, 0x15, 0x02, 0x00, 0x00});
  ASSERT_EQ(records.types(), std::vector<uint32_t>{52});
  EXPECT_EQ(records.records[0][20], 1);  // present
  EXPECT_EQ(fx.output.reports.size(), 1u);
  EXPECT_TRUE(fx.passOn.reports.empty());
}

TEST(LegacyKeyboardTest, ExposeKeyBecomesOneEventAndHidesUpArrow) {
  Rig<CorvaneQBBTHIDDriver_LegacyKeyboardC> rig(0xB317);
  // Control and Up Arrow in one report.
  auto out = rig.feed({1, 0x01, 0, 0x52, 0, 0, 0, 0, 0});
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, (Bytes{1, 0x01, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(rig.fnCodes(), std::vector<uint16_t>{2});
  // Held: the same stripped report is dropped, no second event.
  EXPECT_FALSE(rig.feed({1, 0x01, 0, 0x52, 0, 0, 0, 0, 0}));
  EXPECT_EQ(rig.fnCodes().size(), 1u);
  // Release: the plain report goes on and the state falls back.
  EXPECT_EQ(*rig.feed({1, 0, 0, 0, 0, 0, 0, 0, 0}), (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0}));
  rig.feed({1, 0x01, 0, 0x52, 0, 0, 0, 0, 0});
  EXPECT_EQ(rig.fnCodes().size(), 2u);
}

TEST(LegacyKeyboardTest, ControlHeldLongBeforeUpArrowLetsItThrough) {
  Rig<CorvaneQBBTHIDDriver_LegacyKeyboardC> rig(0xB317);
  rig.feed({1, 0x01, 0, 0, 0, 0, 0, 0, 0});
  rig.fx.loop.advance(60ms);
  auto out = rig.feed({1, 0x01, 0, 0x52, 0, 0, 0, 0, 0});
  EXPECT_EQ(*out, (Bytes{1, 0x01, 0, 0x52, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(rig.fnCodes().empty());
}

TEST(LegacyKeyboardTest, KeyArrayBoundsOnShortAndLongReports) {
  Rig<CorvaneQBBTHIDDriver_LegacyKeyboardC> rig(0xB317);
  // Short: Up Arrow at byte 3 of a 4-byte report; nothing beyond byte 3 is touched.
  EXPECT_EQ(*rig.feed({1, 0x01, 0, 0x52}), (Bytes{1, 0x01, 0, 0}));
  EXPECT_EQ(rig.fnCodes().size(), 1u);
  // Long: bytes past 8 are not part of the key array and stay as they are.
  rig.feed({1, 0, 0, 0, 0, 0, 0, 0, 0});
  auto out = rig.feed({1, 0x01, 0, 0, 0, 0, 0, 0, 0x52, 0x52, 0x39});
  EXPECT_EQ(*out, (Bytes{1, 0x01, 0, 0, 0, 0, 0, 0, 0, 0x52, 0x39}));
  EXPECT_EQ(rig.driver.capsLockState(), 0u);
}

TEST(LegacyKeyboardTest, CapsLockLaunchpadAndProcessingSwitch) {
  Rig<CorvaneQBBTHIDDriver_LegacyKeyboardA> rig(0xB316);
  rig.feed({1, 0, 0, 0x39, 0, 0, 0, 0, 0});
  rig.feed({1, 0, 0, 0x39, 0, 0, 0, 0, 0});  // still held: no toggle
  EXPECT_EQ(rig.driver.capsLockState(), 1u);
  EXPECT_EQ(rig.records.types(), std::vector<uint32_t>{23});
  EXPECT_EQ(*rig.feed({2, 0, 0x03}), (Bytes{2, 0, 0x01}));
  rig.feed({2, 0, 0x02});
  EXPECT_EQ(rig.fnCodes(), std::vector<uint16_t>{3});
  rig.driver.setEnableHIDProcessing(false);
  EXPECT_FALSE(rig.feed({1, 0, 0, 0x04, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(rig.feed({2, 0, 0}));
}

TEST(LegacyKeyboardTest, BatteryLevels) {
  const std::vector<std::pair<uint8_t, int>> cases = {{0, -1}, {119, 29}, {120, 29}, {200, 100}, {255, 100}};
  for (auto [raw, level] : cases) EXPECT_EQ(CorvaneQBBTHIDDriver_LegacyKeyboardA::batteryLevel(raw), level) << +raw;
  Rig<CorvaneQBBTHIDDriver_LegacyKeyboardA> a(0xB316);
  EXPECT_FALSE(a.feed({3, 119}));
  EXPECT_EQ(a.records.types(), std::vector<uint32_t>{31});
  EXPECT_EQ(a.records.records[0][16], 29);
  Rig<CorvaneQBBTHIDDriver_LegacyKeyboardC> c(0xB317);
  EXPECT_TRUE(c.feed({3, 119}));  // no battery report on this keyboard: it goes on
}

TEST(LegacyMouseTest, SteppedWheelButtonsReachTheAgentOnly) {
  Rig<CorvaneQBBTHIDDriver_LegacyMouseB> rig(0xB011);
  Bytes report = {2, 0x01, 0x05, 0x00, 0x00, 0x01, 0xFF};
  EXPECT_FALSE(rig.feed(report));
  ASSERT_EQ(rig.records.types(), std::vector<uint32_t>{11});
  EXPECT_EQ(rig.records.records[0][16], 0x09);
  EXPECT_EQ(rig.fx.events.pointers.back(), (Pointer{5 * kOne, 0, 0x01}));
  EXPECT_EQ(rig.fx.events.scrolls.back().vertical, kOne);
  // Disabled wheel: the agent gets the wheel, the system none.
  rig.driver.disableMouseWheel(true);
  rig.fx.events.clear();
  rig.feed({2, 0x09, 0, 0, 0, 0xFE, 0xFF});
  EXPECT_TRUE(rig.fx.events.scrolls.empty());
  EXPECT_EQ(rig.records.types().back(), 13u);
  EXPECT_EQ(getLE<int32_t>(rig.records.records.back().data() + 16), -2);
  // Keyboard report: key bit to the agent, report zeroed and consumed.
  EXPECT_FALSE(rig.feed({4, 0x1E, 0x00}));
  EXPECT_EQ(rig.records.records.back()[16], 0x21);
  // Short mouse report goes on untouched.
  EXPECT_EQ(*rig.feed({2, 1, 2}), (Bytes{2, 1, 2}));
}

TEST(LegacyTouchMouseTest, RightAsPrimaryWithRightDisabledGivesPrimaryOnly) {
  Rig<CorvaneQBBTHIDDriver_LegacyTouchMouseB> rig(0xB00D);
  EXPECT_TRUE(rig.driver.wheelDisabled());
  rig.driver.disableMouseButtons(0x02, 0x02);
  Bytes report(21, 0);
  report[0] = 2;
  report[1] = 0x02;
  report[2] = 0x03;
  report[5] = 0x01;
  report[6] = 0x07;
  report[10] = 0xAA;
  EXPECT_FALSE(rig.feed(report));
  EXPECT_EQ(rig.fx.events.pointers.back(), (Pointer{3 * kOne, 0, 0x01}));
  ASSERT_EQ(rig.records.types(), std::vector<uint32_t>{50});
  const auto& r = rig.records.records[0];
  EXPECT_EQ(r[30], 0x02);  // the device's own button bits
  EXPECT_EQ(r[31], 21);
  EXPECT_EQ(r[32 + 5], 0);  // wheel removed while disabled
  EXPECT_EQ(r[32 + 6], 0);
  EXPECT_EQ(r[32 + 10], 0xAA);
  // Id 1 is zeroed and consumed; other ids go on.
  EXPECT_FALSE(rig.feed({1, 5, 5}));
  EXPECT_TRUE(rig.feed({3, 5, 5}));
}

}  // namespace
}  // namespace corvdrv
