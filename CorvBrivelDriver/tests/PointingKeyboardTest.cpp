#include <gtest/gtest.h>

#include "CorvBrivelDriver/bt/CorvaneQBHIKeyboard.h"
#include "CorvBrivelDriver/bt/CorvaneQBHIPointing.h"
#include "CorvBrivelDriver/testing/RecordingPorts.h"

namespace corvdrv {
namespace {

using Pointer = testing::RecordingEvents::Pointer;
using Key = testing::RecordingEvents::Key;
constexpr int32_t kOne = 0x10000;

TEST(PointingTest, ResolutionFactorsAreQuotientsWithCarriedFraction) {
  struct Case {
    int32_t resolution;
    std::vector<int32_t> moves;   // dx of successive moves
    std::vector<int32_t> output;  // 16.16 dx dispatched
  };
  const std::vector<Case> cases = {
      {400 * kOne, {1, 2}, {3 * kOne, 6 * kOne}},
      {600 * kOne, {1, -1}, {2 * kOne, -2 * kOne}},
      {800 * kOne, {1, 1}, {kOne + kOne / 2, kOne + kOne / 2}},
      {1200 * kOne, {5}, {5 * kOne}},
      {2400 * kOne, {1, 1}, {kOne / 2, kOne / 2}},
      {0, {7}, {7 * kOne}},
      // 1200/700 is no 16.16 number: the fraction lost by one move comes back in the next.
      {700 * kOne, {1, 1, 1}, {112347, 112347, 112347}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.resolution >> 16);
    testing::RecordingEvents events;
    CorvaneQBHIPointing p(&events);
    p.setPointerResolution(c.resolution);
    for (int32_t dx : c.moves) p.moveBy(dx, 0, 0);
    ASSERT_EQ(events.pointers.size(), c.output.size());
    int64_t sum = 0;
    for (size_t i = 0; i < c.output.size(); ++i) {
      EXPECT_NEAR(events.pointers[i].dx, c.output[i], 1);
      sum += events.pointers[i].dx;
    }
    if (c.resolution) {
      int64_t moved = 0;
      for (int32_t dx : c.moves) moved += dx;
      const int64_t exact = moved * 1200LL * kOne * kOne / c.resolution;
      EXPECT_LE(std::abs(sum - exact), 1);
    }
  }
}

TEST(PointingTest, SpeedMultiplierAcceptedFromQuarterToFour) {
  testing::RecordingEvents events;
  CorvaneQBHIPointing p(&events);
  p.setPointerSpeedMultiplier(5 * kOne);
  EXPECT_EQ(p.getPointerSpeedMultiplier(), kOne);
  p.setPointerSpeedMultiplier(2 * kOne);
  p.moveBy(3, 0, 0);
  EXPECT_EQ(events.pointers.back().dx, 6 * kOne);
  p.setPointerSpeedMultiplier(kOne / 8);
  EXPECT_EQ(p.getPointerSpeedMultiplier(), 2 * kOne);
}

TEST(PointingTest, RotationTurnsMotion) {
  testing::RecordingEvents events;
  CorvaneQBHIPointing p(&events);
  p.setPointerAxis(0, kOne);  // 90 degrees
  p.moveBy(1, 0, 0);
  EXPECT_EQ(events.pointers.back(), (Pointer{0, -kOne, 0}));
  p.setPointerAxis(kOne + 1, 0);  // ignored
  int32_t c, s;
  p.getPointerAxis(c, s);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(s, kOne);
  // 45 degrees: what rounding leaves is carried into the next moves.
  p.setPointerAxis(46341, 46341);
  for (int i = 0; i < 3; ++i) p.moveBy(1, 0, 0);
  EXPECT_EQ(events.pointers[1], (Pointer{kOne, -kOne, 0}));
  EXPECT_EQ(events.pointers[2], (Pointer{0, 0, 0}));
  EXPECT_EQ(events.pointers[3], (Pointer{kOne, -kOne, 0}));
}

TEST(PointingTest, SwapReleasesFirstThenMapsButtonOneToTwo) {
  testing::RecordingEvents events;
  CorvaneQBHIPointing p(&events);
  p.click(1, true, 0);
  p.swapPrimaryButton(true, 0);
  EXPECT_TRUE(p.isPrimaryButtonSwapped());
  p.click(1, false, 0);
  p.click(1, true, 0);
  const std::vector<Pointer> expected = {{0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 2}};
  EXPECT_EQ(events.pointers, expected);
}

TEST(PointingTest, ClicksAndLocks) {
  struct Case {
    const char* name;
    std::function<void(CorvaneQBHIPointing&)> act;
    std::vector<uint32_t> buttons;
  };
  const std::vector<Case> cases = {
      {"double", [](auto& p) { p.doubleClick(1, true, 0); }, {1, 0, 1}},
      {"triple", [](auto& p) { p.tripleClick(2, true, 0); }, {2, 0, 2, 0, 2}},
      {"double up", [](auto& p) { p.doubleClick(1, false, 0); }, {0}},
      {"lock holds after release",
       [](auto& p) {
         p.clickLock(1, true, 0);
         p.clickLock(1, false, 0);
       },
       {1, 1}},
      {"any release clears locks",
       [](auto& p) {
         p.clickLock(1, true, 0);
         p.clickLock(1, false, 0);
         p.click(2, true, 0);
         p.click(2, false, 0);
       },
       {1, 1, 3, 0}},
      {"buttons above 5 not reported", [](auto& p) { p.buttons(0x61, 0); }, {0x01}},
      {"out of range button only flushes", [](auto& p) { p.click(33, true, 0); }, {0}},
      {"mapped to nothing", [](auto& p) { p.mapButtonTo(2, 0); p.buttons(0x3, 0); }, {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::RecordingEvents events;
    CorvaneQBHIPointing p(&events);
    c.act(p);
    std::vector<uint32_t> got;
    for (const auto& e : events.pointers) got.push_back(e.buttons);
    EXPECT_EQ(got, c.buttons);
  }
}

TEST(PointingTest, ScrollScalingInversionAndPhase) {
  testing::RecordingEvents events;
  CorvaneQBHIPointing p(&events);
  p.doScroll(0, 0, 0, 4, false, 0);  // a phase alone still scrolls
  p.doScroll(0, 0, 0, 0, false, 0);  // nothing at all
  p.setScrollResolution(300 * kOne);
  p.doScroll(1, 1, 0, 0, false, 0);
  p.doScroll(1, 0, 0, 0, true, 0);  // no acceleration: no scaling
  p.invertMouseWheel(true);
  p.doScroll(2, 0, 0, 0, false, 0);
  p.setScrollResolution(2000 * kOne);  // clamped to 1000
  EXPECT_EQ(p.getScrollResolution(), 1000 * kOne);
  using Scroll = testing::RecordingEvents::Scroll;
  const std::vector<Scroll> expected = {{0, 0, 0, 0, true},
                                        {2 * kOne, 2 * kOne, 0, 0, true},
                                        {kOne, 0, 0, kScrollOptionNoAcceleration, false},
                                        {-4 * kOne, 0, 0, 0, true}};
  EXPECT_EQ(events.scrolls, expected);
}

TEST(PointingTest, ReleaseAllClearsHeldButtons) {
  testing::RecordingEvents events;
  {
    CorvaneQBHIPointing p(&events);
    p.click(1, true, 0);
  }
  EXPECT_EQ(events.pointers.back(), (Pointer{0, 0, 0}));
}

TEST(KeyboardTest, CapsLockShiftsAndKeysOneExchange) {
  struct Case {
    bool capsShifts, keysOne;
    uint32_t page, usage, out;
  };
  const std::vector<Case> cases = {
      {true, false, 7, 0x39, 0xE1},  {false, false, 7, 0x39, 0x39}, {false, true, 7, 0x64, 0x35},
      {false, true, 7, 0x35, 0x64},  {false, false, 7, 0x64, 0x64}, {true, true, 12, 0x39, 0x39},
  };
  for (const auto& c : cases) {
    testing::RecordingEvents events;
    CorvaneQBHIKeyboard k(&events, nullptr);
    k.setCapsLockShifts(c.capsShifts);
    k.setExchangeKeysOne(c.keysOne);
    k.handleKeyboardKey(c.page, c.usage, true, 0);
    k.handleKeyboardKey(c.page, c.usage, false, 0);
    const std::vector<Key> expected = {{c.page, c.out, true}, {c.page, c.out, false}};
    EXPECT_EQ(events.keys, expected) << c.usage;
  }
}

}  // namespace
}  // namespace corvdrv
