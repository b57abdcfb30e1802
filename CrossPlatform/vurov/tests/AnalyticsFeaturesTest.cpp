// Activity tracking (0x2250) and mouse wheel analytics (0x2251) against the simulated
// mouse over the HID layer: modes, counters, and other programs' requests as events.

#include <gtest/gtest.h>

#include "CrossPlatform/vurov/Source/Feature2250ActivityTracking.h"
#include "CrossPlatform/vurov/Source/Feature2251MouseWheelAnalytics.h"
#include "CrossPlatform/vurov/tests/SettingsFeatureRig.h"
#include "Simulator/ActivityTrackingFeature.h"
#include "Simulator/WheelAnalyticsFeature.h"

namespace vurov::testing {
namespace {

using Strings = std::vector<std::string>;

class AnalyticsFeaturesTest : public SettingsFeatureRig {
 protected:
  std::shared_ptr<sim::Guarded<sim::ActivityTrackingState>> tracking =
      std::make_shared<sim::Guarded<sim::ActivityTrackingState>>();
  std::shared_ptr<sim::Guarded<sim::WheelAnalyticsState>> wheel =
      std::make_shared<sim::Guarded<sim::WheelAnalyticsState>>();
};

class TrackingEvents : public Recorder<IIFeature2250ActivityTracking::Event> {
 public:
  void onModeChanged(unsigned swid, bool mode) override {
    log.add("mode " + std::to_string(swid) + (mode ? " on" : " off"));
  }
  void onDataFetched(unsigned swid, int posX, int negX, int posY, int negY) override {
    log.add("data " + std::to_string(swid) + " " + std::to_string(posX) + " " + std::to_string(negX) + " " +
            std::to_string(posY) + " " + std::to_string(negY));
  }
};

class WheelEvents : public Recorder<IIFeature2251MouseWheelAnalytics::Event> {
 public:
  void OnAnalyticsModeChanged(unsigned swid, bool enabled) override {
    log.add("mode " + std::to_string(swid) + (enabled ? " on" : " off"));
  }
  void OnGetAnalyticsData(unsigned swid, IIFeature2251MouseWheelAnalytics::RotationData d) override {
    log.add("rotation " + std::to_string(swid) + " " + std::to_string(d.mainWheelPositive) + " " +
            std::to_string(d.mainWheelNegative) + " " + std::to_string(d.thumbwheelPositive) + " " +
            std::to_string(d.thumbwheelNegative));
  }
  void OnGetWheelModeData(unsigned swid, unsigned a, unsigned b, unsigned c) override {
    log.add("modes " + std::to_string(swid) + " " + std::to_string(a) + " " + std::to_string(b) + " " +
            std::to_string(c));
  }
};

// Sixteen counter bytes: 5, 0, 256 and 0xFFFFFFFF.
const Bytes kCounters{0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF};

// ---- 0x2250 ----------------------------------------------------------------------------

TEST_F(AnalyticsFeaturesTest, TrackingModeAndCounters) {
  tracking->change([](sim::ActivityTrackingState& s) { s.counters = {5, 0, 256, 0xFFFFFFFF}; });
  deviceWith({sim::activityTrackingFeature(tracking)});
  auto feature = featureOf<IFeature2250ActivityTracking>(0x2250);
  ASSERT_TRUE(feature);
  const size_t from = mark();
  ASSERT_TRUE(feature->setAnalysisMode(true)) << errstring();
  EXPECT_TRUE(tracking->get().mode);
  bool mode = false, second = true;
  ASSERT_TRUE(feature->getAnalysisMode(mode, &second));
  EXPECT_TRUE(mode);
  EXPECT_FALSE(second);
  int posX = 1, negX = 1, posY = 1, negY = 1;
  ASSERT_TRUE(feature->getAnalysisData(posX, negX, posY, negY));
  EXPECT_EQ((std::vector<int>{posX, negX, posY, negY}), (std::vector<int>{5, 0, 256, -1}));
  ASSERT_TRUE(feature->setAnalysisMode(false));
  EXPECT_EQ(requests(from), (Strings{"1 01", "0 ", "2 ", "1 "}));
}

TEST_F(AnalyticsFeaturesTest, TrackingAnswersOfAnyLength) {
  struct Case {
    int operation;  // 0 mode, 1 data
    Bytes payload;
    bool ok;
    std::vector<int> read;  // mode, second flag; or the counters
  } cases[] = {
      {0, {0x01, 0x00, 0x00}, true, {1, 0}},
      {0, {0x00, 0x03, 0x00}, true, {0, 1}},
      {0, {0x02, 0x00, 0x00}, true, {1, 0}},
      {0, {0x00, 0x01, 0x00, 0xFF}, true, {0, 1}},
      {0, {}, false, {7, 7}},
      {1, kCounters, true, {5, 0, 256, -1}},
      {1, Bytes(kCounters.begin(), kCounters.end() - 1), false, {7, 7, 7, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(hexText(c.payload));
    ScriptedAnswers<IFeature2250ActivityTracking> s(0x2250);
    s.answer(c.payload);
    clear_last_error();
    if (c.operation == 0) {
      bool mode = true, second = true;
      const bool ok = s.feature->getAnalysisMode(mode, &second);
      EXPECT_EQ(ok, c.ok);
      if (ok) {
        EXPECT_EQ((std::vector<int>{mode, second}), c.read);
      }
    } else {
      std::vector<int> read(4, 7);
      EXPECT_EQ(s.feature->getAnalysisData(read[0], read[1], read[2], read[3]), c.ok);
      EXPECT_EQ(read, c.read);
    }
    if (!c.ok) {
      EXPECT_EQ(errcode, ErrorCode::CommandResponseTooShort);
    }
  }
  // The second flag is optional.
  ScriptedAnswers<IFeature2250ActivityTracking> s(0x2250);
  s.answer({0x01, 0x01, 0x00});
  bool mode = false;
  EXPECT_TRUE(s.feature->getAnalysisMode(mode, nullptr));
  EXPECT_TRUE(mode);
}

TEST_F(AnalyticsFeaturesTest, TrackingWriteSendsNothingWhenTheDeviceCannotBeConfigured) {
  deviceRefusingConfiguration({sim::activityTrackingFeature(tracking)});
  auto feature = featureOf<IFeature2250ActivityTracking>(0x2250);
  ASSERT_TRUE(feature);
  const size_t from = mark();
  EXPECT_FALSE(feature->setAnalysisMode(true));
  EXPECT_TRUE(requests(from).empty());
  EXPECT_FALSE(tracking->get().mode);
}

TEST_F(AnalyticsFeaturesTest, AnotherProgramsTrackingRequestsArePublished) {
  deviceWith({sim::activityTrackingFeature(tracking)});
  auto feature = featureOf<IFeature2250ActivityTracking>(0x2250);
  ASSERT_TRUE(feature);
  TrackingEvents first, second;
  first.listenTo(feature);
  second.listenTo(feature);
  notify(0x2250, 0, {0x01, 0x00}, 3);  // another program's mode read: nothing
  notify(0x2250, 1, {0x01});           // a notification: nothing
  notify(0x2250, 1, {0x01}, 3);
  notify(0x2250, 1, {0x00}, 4);
  notify(0x2250, 2, kCounters, 5);
  const Strings expected{"mode 3 on", "mode 4 off", "data 5 5 0 256 -1"};
  EXPECT_EQ(first.log.waitFor(3), expected);
  EXPECT_EQ(second.log.waitFor(3), expected);

  // Lengths no report carries: an empty mode answer is off, a short counter answer nothing.
  auto detached = detachedFeature<Feature2250ActivityTracking>(0x2250);
  TrackingEvents third;
  third.listenTo(std::dynamic_pointer_cast<IFeature2250ActivityTracking>(detached));
  detached->processUnexpectedResponse(2, 6, Bytes(12, 1));
  detached->processUnexpectedResponse(1, 6, {});
  EXPECT_EQ(third.log.waitFor(1), Strings{"mode 6 off"});
}

// ---- 0x2251 ----------------------------------------------------------------------------

TEST_F(AnalyticsFeaturesTest, WheelCapabilitiesModeAndCounters) {
  wheel->change([](sim::WheelAnalyticsState& s) {
    s.capabilities = 0x09;
    s.mainCountPerTurn = 24;
    s.thumbCountPerTurn = 120;
    s.rotation = {256, 1, 0x80000000u, 7};
    s.wheelModes = {3, 4, 5};
  });
  deviceWith({sim::wheelAnalyticsFeature(wheel)});
  auto feature = featureOf<IFeature2251MouseWheelAnalytics>(0x2251);
  ASSERT_TRUE(feature);
  const size_t from = mark();
  IIFeature2251MouseWheelAnalytics::Capability caps;
  ASSERT_TRUE(feature->GetCapabilities(caps)) << errstring();
  EXPECT_EQ((std::vector<unsigned>{caps.hasMainWheel, caps.hasRatchetSwitchCounters, caps.hasPivexCounters,
                                   caps.hasThumbwheel, caps.mainWheelCountPerTurn, caps.thumbwheelCountPerTurn}),
            (std::vector<unsigned>{1, 0, 0, 1, 24, 120}));
  ASSERT_TRUE(feature->SetAnalyticsMode(true));
  bool enabled = false;
  ASSERT_TRUE(feature->GetAnalyticsMode(enabled));
  EXPECT_TRUE(enabled);
  std::vector<unsigned> r(4, 9);
  ASSERT_TRUE(feature->GetRotationData(&r[0], &r[1], &r[2], &r[3]));
  EXPECT_EQ(r, (std::vector<unsigned>{256, 1, 0x80000000u, 7}));
  EXPECT_TRUE(feature->GetRotationData(nullptr, nullptr, nullptr, nullptr));
  std::vector<unsigned> m(3, 9);
  ASSERT_TRUE(feature->GetWheelModeData(&m[0], &m[1], &m[2]));
  EXPECT_EQ(m, (std::vector<unsigned>{3, 4, 5}));
  EXPECT_EQ(requests(from), (Strings{"0 ", "2 01", "1 ", "3 ", "3 ", "4 "}));
}

TEST_F(AnalyticsFeaturesTest, WheelAnswersOfAnyLengthAndValue) {
  struct Case {
    int operation;  // 0 capabilities, 1 get mode, 2 set mode, 3 rotation, 4 wheel modes
    Bytes payload;
    bool ok;
    ErrorCode code;  // an invalid value leaves the status of the request, Success
  } cases[] = {
      {0, {0x09, 0x00, 0x18, 0x00}, false, ErrorCode::CommandResponseTooShort},
      {0, {0x09, 0x00, 0x18, 0x00, 0x78}, true, ErrorCode::Success},
      {1, {0x00, 0x00, 0x00}, true, ErrorCode::Success},
      {1, {0x02, 0x00, 0x00}, false, ErrorCode::Success},
      {2, {0x00, 0x00, 0x00}, true, ErrorCode::Success},  // answered off to a write of on: still done
      {2, {0x02, 0x00, 0x00}, false, ErrorCode::Success},
      {3, Bytes(15, 0), false, ErrorCode::CommandResponseTooShort},
      {3, Bytes(16, 0), true, ErrorCode::Success},
      {4, Bytes(11, 0), false, ErrorCode::CommandResponseTooShort},
      {4, Bytes(12, 0), true, ErrorCode::Success},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.operation) + " " + hexText(c.payload));
    ScriptedAnswers<IFeature2251MouseWheelAnalytics> s(0x2251);
    s.answer(c.payload);
    IIFeature2251MouseWheelAnalytics::Capability caps;
    caps.mainWheelCountPerTurn = 77;
    bool enabled = true;
    std::vector<unsigned> out(4, 77);
    bool ok = false;
    switch (c.operation) {
      case 0: ok = s.feature->GetCapabilities(caps); break;
      case 1: ok = s.feature->GetAnalyticsMode(enabled); break;
      case 2: ok = s.feature->SetAnalyticsMode(true); break;
      case 3: ok = s.feature->GetRotationData(&out[0], &out[1], &out[2], &out[3]); break;
      case 4: ok = s.feature->GetWheelModeData(&out[0], &out[1], &out[2]); break;
    }
    EXPECT_EQ(ok, c.ok);
    if (!c.ok) {
      EXPECT_EQ(errcode, c.code);
      EXPECT_EQ(caps.mainWheelCountPerTurn, 77u);
      EXPECT_TRUE(enabled);
      EXPECT_EQ(out, std::vector<unsigned>(4, 77));
    }
  }
}

TEST_F(AnalyticsFeaturesTest, WheelModeWriteSendsNothingWhenTheDeviceCannotBeConfigured) {
  deviceRefusingConfiguration({sim::wheelAnalyticsFeature(wheel)});
  auto feature = featureOf<IFeature2251MouseWheelAnalytics>(0x2251);
  ASSERT_TRUE(feature);
  const size_t from = mark();
  EXPECT_FALSE(feature->SetAnalyticsMode(true));
  EXPECT_TRUE(requests(from).empty());
  EXPECT_EQ(wheel->get().mode, 0);
}

TEST_F(AnalyticsFeaturesTest, AnotherProgramsWheelAnalyticsArePublished) {
  deviceWith({sim::wheelAnalyticsFeature(wheel)});
  auto feature = featureOf<IFeature2251MouseWheelAnalytics>(0x2251);
  ASSERT_TRUE(feature);
  WheelEvents first, second;
  first.listenTo(feature);
  second.listenTo(feature);
  notify(0x2251, 1, {0x01}, 3);  // another program's mode read: only logged
  notify(0x2251, 2, {0x02}, 3);  // an invalid mode: nothing
  notify(0x2251, 2, {0x01});     // a notification: nothing
  notify(0x2251, 2, {0x01}, 3);
  notify(0x2251, 3, kCounters, 4);
  notify(0x2251, 4, Bytes{0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 1, 0}, 5);
  const Strings expected{"mode 3 on", "rotation 4 5 0 256 4294967295", "modes 5 1 2 256"};
  EXPECT_EQ(first.log.waitFor(3), expected);
  EXPECT_EQ(second.log.waitFor(3), expected);

  auto detached = detachedFeature<Feature2251MouseWheelAnalytics>(0x2251);
  WheelEvents third;
  third.listenTo(std::dynamic_pointer_cast<IFeature2251MouseWheelAnalytics>(detached));
  errcode = ErrorCode::NoMoreItems;
  detached->processUnexpectedResponse(2, 6, {});
  detached->processUnexpectedResponse(3, 6, Bytes(15, 0));
  detached->processUnexpectedResponse(4, 6, Bytes(11, 0));
  detached->processUnexpectedResponse(2, 6, {0x00});
  EXPECT_EQ(third.log.waitFor(1), Strings{"mode 6 off"});
  EXPECT_EQ(errcode, ErrorCode::NoMoreItems);  // the handlers never touch the status
}

}  // namespace
}  // namespace vurov::testing
