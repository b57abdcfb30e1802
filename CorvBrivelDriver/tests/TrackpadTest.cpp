#include <gtest/gtest.h>

#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver_LegacyTrackpadA.h"
#include "CorvBrivelDriver/testing/DriverFixture.h"

namespace corvdrv {
namespace {

using testing::Bytes;
constexpr int32_t kOne = 0x10000;

struct F {
  uint8_t id;
  uint16_t x, y;
  uint8_t w = 4, h = 4;
};

Bytes report(std::vector<F> fingers, bool click = false, bool continues = false) {
  Bytes r(21, 0);
  r[0] = 2;
  r[7] = static_cast<uint8_t>((continues ? 0x80 : 0) | (click ? 1 : 0));
  for (size_t i = 0; i < fingers.size() && i < 2; ++i) {
    uint8_t* at = r.data() + 9 + 6 * i;
    at[0] = fingers[i].id;
    putLE<uint16_t>(at + 1, fingers[i].x);
    putLE<uint16_t>(at + 3, fingers[i].y);
    at[5] = static_cast<uint8_t>(fingers[i].w | (fingers[i].h << 4));
  }
  return r;
}

class TrackpadTest : public ::testing::Test {
 protected:
  TrackpadTest() : pad_(fx_.ports()) {
    pad_.Start(0xB00C);
    client_ = testing::connectAgent(pad_, records_);
  }
  void feed(const Bytes& r) { pad_.handleReport(uptimeNs(fx_.loop), r); }
  // The pointer motion posted by the last report, in whole counts.
  std::vector<std::pair<int, int>> motions() const {
    std::vector<std::pair<int, int>> out;
    for (const auto& p : fx_.events.pointers)
      if (p.dx || p.dy) out.push_back({p.dx / kOne, p.dy / kOne});
    return out;
  }
  std::vector<uint32_t> clicks() const {
    std::vector<uint32_t> out;
    uint32_t last = 0;
    for (const auto& p : fx_.events.pointers)
      if (p.buttons != last) out.push_back(last = p.buttons);
    return out;
  }

  testing::PortsFixture fx_;
  CorvaneQBBTHIDDriver_LegacyTrackpadA pad_;
  testing::RecordingRecords records_;
  std::unique_ptr<CorvaneQBEventServiceUserClient> client_;
};

TEST_F(TrackpadTest, TouchModes) {
  struct Case {
    int32_t mode;
    bool pointing;
    int32_t clickMode;
  };
  const std::vector<Case> cases = {{1, true, 30}, {31, true, 31}, {99, true, 31}, {0, false, 31}, {33, false, 33}};
  for (const auto& c : cases) {
    pad_.setTouchMode(c.mode);
    EXPECT_EQ(pad_.touchPointing(), c.pointing) << c.mode;
    EXPECT_EQ(pad_.clickMode(), c.clickMode) << c.mode;
  }
}

TEST_F(TrackpadTest, SizeJumpsResetMotion) {
  struct Case {
    uint8_t before, after;
    bool keepsMotion;
  };
  for (const Case& c : std::vector<Case>{{4, 5, true}, {4, 6, true}, {2, 4, false}}) {
    pad_.addFinger(0, 0, 0, 0, 0);  // clears the table
    pad_.addFinger(1, 1000, 1000, c.before, 4);
    pad_.addFinger(1, 1010, 1000, c.after, 4);
    EXPECT_EQ(pad_.finger(0).dx, c.keepsMotion ? 10 : 0) << +c.before << "->" << +c.after;
  }
}

TEST_F(TrackpadTest, DividebyRoundsHalfAwayFromZeroAndCarries) {
  struct Case {
    int32_t value, divisor, remainder, out, outRemainder;
  };
  for (const Case& c : std::vector<Case>{{5, 2, 0, 3, -500}, {-5, 2, 0, -3, 500}, {1, 4, 0, 0, 250}, {1, 4, 1000, 1, -500}}) {
    int32_t v = c.value, r = c.remainder;
    CorvaneQBBTHIDDriver_LegacyTrackpadA::divideby(v, c.divisor, r);
    EXPECT_EQ(v, c.out);
    EXPECT_EQ(r, c.outRemainder);
  }
}

TEST_F(TrackpadTest, OneFingerMovesThePointerAfterTheLiftDeadZone) {
  pad_.setTouchMode(1);
  feed(report({}));  // nothing on the pad
  feed(report({{1, 1000, 1000}}));
  feed(report({{1, 1010, 1000}}));  // 10: within the 24-unit dead zone after the lift
  EXPECT_TRUE(motions().empty());
  feed(report({{1, 1030, 1000}}));  // accumulated 30 > 24
  EXPECT_EQ(motions(), (std::vector<std::pair<int, int>>{{20, 0}}));
  feed(report({{1, 1030, 1010}}));
  EXPECT_EQ(motions().back(), (std::pair<int, int>{0, -10}));  // y up is negated
  // A clearing report (finger at 0,0) starts fingers afresh: no jump.
  feed(report({{1, 0, 0}}));
  feed(report({{1, 2000, 2000}}));
  EXPECT_EQ(motions().size(), 2u);
}

TEST_F(TrackpadTest, TwoFingersAndCountChangesGiveNoMotionUnlessMultiFinger) {
  pad_.setTouchMode(1);
  feed(report({{1, 1000, 1000}, {2, 1500, 1000}}));
  feed(report({{1, 1100, 1000}, {2, 1600, 1000}}));
  EXPECT_TRUE(motions().empty());
  pad_.setTouchMode(21);
  feed(report({{1, 1200, 1000}, {2, 1700, 1000}}));
  EXPECT_EQ(motions().back(), (std::pair<int, int>{100, 0}));
  feed(report({{1, 1300, 1000}}));  // the count changed: this frame has no motion
  EXPECT_EQ(motions().size(), 1u);
}

TEST_F(TrackpadTest, ClickDeadZoneHoldsMotionUntil48Units) {
  pad_.setTouchMode(1);
  feed(report({{1, 1000, 1000}}));
  feed(report({{1, 1100, 1000}}));
  const size_t before = motions().size();
  feed(report({{1, 1100, 1000}}, true));
  feed(report({{1, 1140, 1000}}, true));  // 40: inside
  EXPECT_EQ(motions().size(), before);
  feed(report({{1, 1150, 1000}}, true));  // 50: out
  EXPECT_EQ(motions().size(), before + 1);
}

TEST_F(TrackpadTest, ClickModes) {
  struct Case {
    const char* name;
    int32_t mode;
    std::vector<F> fingers;
    uint32_t button;
  };
  const std::vector<Case> cases = {
      {"mode 30", 30, {{1, 2300, 100}}, 1},
      {"mode 32 corner", 32, {{1, 2236, 599}}, 2},
      {"mode 32 just outside", 32, {{1, 2235, 599}}, 1},
      {"mode 33 corner", 33, {{1, 599, 599}}, 2},
      {"mode 31 equal central", 31, {{1, 1000, 1000}, {2, 1500, 1000}}, 2},
      {"mode 31 one outside", 31, {{1, 1000, 500}, {2, 1000, 980}}, 1},
      {"mode 31 one finger", 31, {{1, 1000, 1000}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::PortsFixture fx;
    CorvaneQBBTHIDDriver_LegacyTrackpadA pad(fx.ports());
    pad.Start(0xB00C);
    pad.setTouchMode(c.mode);
    pad.handleReport(0, report(c.fingers));
    pad.handleReport(0, report(c.fingers, true));
    pad.handleReport(0, report(c.fingers, true));  // a held press decides nothing
    pad.handleReport(0, report(c.fingers, false));
    std::vector<uint32_t> buttons;
    for (const auto& p : fx.events.pointers) buttons.push_back(p.buttons);
    EXPECT_EQ(buttons, (std::vector<uint32_t>{c.button, 0}));
  }
}

TEST_F(TrackpadTest, FrameInTwoReportsMovesInTwoHalvesAndMotionIsClamped) {
  pad_.setTouchMode(1);
  pad_.setTouchMode(21);
  auto frame = [&](uint16_t x) {
    feed(report({{1, x, 1000}}, false, true));
    feed(report({{2, static_cast<uint16_t>(x + 500), 1000}}));
  };
  frame(1000);
  frame(1000);
  frame(1100);
  frame(1200);  // the previous frame took two reports: half now, half at the next report
  const auto m = motions();
  ASSERT_GE(m.size(), 3u);
  EXPECT_EQ(m[m.size() - 2], (std::pair<int, int>{50, 0}));
  EXPECT_EQ(m.back(), (std::pair<int, int>{50, 0}));

  pad_.setTouchMode(20);
  feed(report({{3, 100, 3000}}));
  feed(report({{3, 100, 3000}}));
  feed(report({{3, 3100, 3000}}));
  EXPECT_EQ(records_.records.empty(), false);
  const auto& last = records_.records.back();
  EXPECT_EQ(getLE<int16_t>(last.data() + 26), 2047);
}

TEST_F(TrackpadTest, TouchRecordCarriesTheRawReportAndDecisions) {
  pad_.setTouchMode(1);
  pad_.setTouchMode(32);
  const Bytes raw = report({{1, 1000, 1000}}, true);
  feed(raw);
  const auto& r = records_.records.back();
  EXPECT_EQ(getLE<uint32_t>(r.data()), 50u);
  EXPECT_EQ(getLE<uint16_t>(r.data() + 24), 0x0021);  // pointing, click mode 32
  EXPECT_EQ(r[30], 0x11);                            // button 1, changed from 0
  EXPECT_EQ(r[31], 21);
  EXPECT_EQ(Bytes(r.begin() + 32, r.begin() + 53), raw);
}

}  // namespace
}  // namespace corvdrv
