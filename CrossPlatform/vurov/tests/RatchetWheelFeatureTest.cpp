// Ratchet wheel (0x2130) against the simulated mouse over the HID layer: the mode read and
// write, wheel notifications of any length, and another program's mode change.

#include <gtest/gtest.h>

#include "CrossPlatform/vurov/Source/Feature2130RatchetWheel.h"
#include "CrossPlatform/vurov/tests/FeatureRig.h"
#include "Simulator/RatchetWheelFeature.h"

namespace vurov::testing {
namespace {

using Wheel = IIFeature2130RatchetWheel;
constexpr unsigned kId = 0x2130;

class RatchetRecorder : public Recorder<Wheel::Report> {
 public:
  void onWheelMovement(int deltaV, int deltaH) override {
    log.add("wheel " + std::to_string(deltaV) + " " + std::to_string(deltaH));
  }
  void onModeChanged(unsigned swid, short mode) override {
    log.add("mode " + std::to_string(swid) + " " + std::to_string(mode));
  }
};

class RatchetWheelFeatureTest : public FeatureRig {
 protected:
  std::shared_ptr<IFeature2130RatchetWheel> wheelOn(uint8_t mode = 0) {
    state = std::make_shared<sim::Guarded<sim::RatchetWheelState>>(sim::RatchetWheelState{mode});
    deviceWith({sim::ratchetWheelFeature(state)});
    auto f = featureOf<IFeature2130RatchetWheel>(kId);
    EXPECT_TRUE(f);
    return f;
  }
  std::shared_ptr<sim::Guarded<sim::RatchetWheelState>> state;
};

TEST_F(RatchetWheelFeatureTest, ModeReadAndWrite) {
  auto wheel = wheelOn(0x80);
  ASSERT_TRUE(wheel);
  short mode = -1;
  ASSERT_TRUE(wheel->GetWheelMode(&mode));
  EXPECT_EQ(mode, 128);  // unsigned, not negative
  EXPECT_TRUE(wheel->GetWheelMode(nullptr));
  const size_t from = mark();
  ASSERT_TRUE(wheel->SetWheelMode(0x0101)) << errstring();
  EXPECT_EQ(requests(from), std::vector<std::string>{"1 01"});
  EXPECT_EQ(state->get().mode, 1);

  sim->failNext(1, sim::vextor::Error::InvalidArgument);
  mode = 9;
  EXPECT_FALSE(wheel->GetWheelMode(&mode));
  EXPECT_EQ(mode, 9);

  expectWriteRefusedUnsent([&] { return wheel->SetWheelMode(1); }, "Feature2130RatchetWheel", 2);
}

TEST_F(RatchetWheelFeatureTest, WheelNotificationsAndModeChanges) {
  auto wheel = wheelOn();
  ASSERT_TRUE(wheel);
  RatchetRecorder r;
  r.listenTo(wheel);
  notify(kId, 0, {0xFF, 0x01});
  notify(kId, 0, {0x80, 0x7F});
  notify(kId, 1, {0x05});     // another function: nothing
  notify(kId, 0, {0x05, 0});  // the rest of the report is zero
  notify(kId, 0, {0x01}, 4);  // another program's read: nothing
  notify(kId, 1, {0x01}, 4);
  const std::vector<std::string> expected = {"wheel -1 1", "wheel -128 127", "wheel 5 0", "mode 4 1"};
  EXPECT_EQ(r.log.waitFor(expected.size()), expected);

  // The hooks see payloads of any length: missing bytes count as 0.
  auto detached = detachedFeature<Feature2130RatchetWheel>(kId);
  RatchetRecorder at_once;
  at_once.Subscriber<Wheel::Report>::subscribe(std::shared_ptr<Producer<Wheel::Report>>(detached),
                                               safe_executor(immediate().get_executor_impl()));
  detached->processFeatureReport(0, {});
  detached->processFeatureReport(0, {0x05});
  detached->processUnexpectedResponse(1, 3, {});
  EXPECT_EQ(at_once.log.lines(), (std::vector<std::string>{"wheel 0 0", "wheel 5 0", "mode 3 0"}));
}

}  // namespace
}  // namespace vurov::testing
