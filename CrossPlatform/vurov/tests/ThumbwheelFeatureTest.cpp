// Thumbwheel (0x2150) against the simulated mouse over the HID layer: info and status
// reads, the reporting write's bytes, the thumbwheel notifications, and another program's
// reporting change read back on the thread pool, or dropped when the feature went first.

#include <gtest/gtest.h>

#include "CrossPlatform/vurov/Source/Feature2150Thumbwheel.h"
#include "CrossPlatform/vurov/tests/FeatureRig.h"
#include "Simulator/ThumbwheelFeature.h"

namespace vurov::testing {
namespace {

using Wheel = IIFeature2150Thumbwheel;
constexpr unsigned kId = 0x2150;

class ThumbwheelRecorder : public Recorder<Wheel::Event> {
 public:
  void OnThumbwheelEvent(short rotation, unsigned timeStamp, Wheel::Event::RotationStatus status, bool touch,
                         bool proxy, bool singleTap) override {
    log.add("wheel " + std::to_string(rotation) + " " + std::to_string(timeStamp) + " " +
            std::to_string(unsigned(status)) + " " + std::to_string(touch) + std::to_string(proxy) +
            std::to_string(singleTap));
  }
  void OnThumbwheelReportingChanged(unsigned swid, Wheel::ReportingMode mode, bool invert) override {
    log.add("reporting " + std::to_string(swid) + " " + std::to_string(unsigned(mode)) + " " + std::to_string(invert));
  }
};

class ThumbwheelFeatureTest : public FeatureRig {
 protected:
  std::shared_ptr<IFeature2150Thumbwheel> wheelOn(sim::ThumbwheelState initial = {}, uint8_t replyReportId = 0x11) {
    state = std::make_shared<sim::Guarded<sim::ThumbwheelState>>(initial);
    deviceWith({sim::thumbwheelFeature(state)}, replyReportId);
    auto f = featureOf<IFeature2150Thumbwheel>(kId);
    EXPECT_TRUE(f);
    return f;
  }
  std::shared_ptr<sim::Guarded<sim::ThumbwheelState>> state;
};

TEST_F(ThumbwheelFeatureTest, InfoAndStatusReads) {
  auto wheel = wheelOn({.nativeRes = 0x0102, .divertedRes = 0xFFEE, .direction = 0xFF, .infoFlags = 0xFA,
                        .timeUnitInUs = 0x03E8, .reportingMode = 1, .statusFlags = 0x07});
  ASSERT_TRUE(wheel);
  uint16_t native = 0, diverted = 0, unit = 0;
  Wheel::Direction direction{};
  bool f[4] = {true, true, true, true};
  ASSERT_TRUE(wheel->GetThumbwheelInfo(&native, &diverted, &direction, &f[0], &f[1], &f[2], &f[3], &unit));
  EXPECT_EQ(native, 0x0102);
  EXPECT_EQ(diverted, 0xFFEE);
  EXPECT_EQ(unsigned(direction), 1u);  // bit 0 only
  EXPECT_FALSE(f[0]);
  EXPECT_TRUE(f[1]);
  EXPECT_FALSE(f[2]);
  EXPECT_TRUE(f[3]);
  EXPECT_EQ(unit, 1000);
  EXPECT_TRUE(wheel->GetThumbwheelInfo(nullptr, &diverted, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));

  Wheel::ReportingMode mode{};
  bool invert = false, f1 = false, f2 = false;
  ASSERT_TRUE(wheel->GetThumbwheelStatus(&mode, &invert, &f1, &f2));
  EXPECT_EQ(mode, Wheel::Diverted);
  EXPECT_TRUE(invert && f1 && f2);

  state->change([](sim::ThumbwheelState& s) { s.reportingMode = 2; s.statusFlags = 0; });
  invert = true;
  EXPECT_FALSE(wheel->GetThumbwheelStatus(&mode, &invert, nullptr, nullptr));
  EXPECT_TRUE(invert) << "written on failure";
  // Without a mode pointer the mode byte is not tested.
  EXPECT_TRUE(wheel->GetThumbwheelStatus(nullptr, &invert, nullptr, nullptr));
  EXPECT_FALSE(invert);
}

TEST_F(ThumbwheelFeatureTest, InfoNeedsEightBytes) {
  auto wheel = wheelOn({}, 0x10);  // short reports carry three
  ASSERT_TRUE(wheel);
  uint16_t native = 7;
  EXPECT_FALSE(wheel->GetThumbwheelInfo(&native, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(errcode, ErrorCode::CommandResponseTooShort);
  EXPECT_EQ(native, 7);
  EXPECT_TRUE(wheel->GetThumbwheelStatus(nullptr, nullptr, nullptr, nullptr));
}

TEST_F(ThumbwheelFeatureTest, ReportingWriteCarriesModeAndInvert) {
  auto wheel = wheelOn();
  ASSERT_TRUE(wheel);
  struct Case {
    Wheel::ReportingMode mode;
    bool invert;
    std::string request;
  };
  for (const Case& c : {Case{Wheel::NotDiverted, false, "2 "}, Case{Wheel::Diverted, true, "2 0101"}}) {
    const size_t from = mark();
    ASSERT_TRUE(wheel->SetThumbwheelReporting(c.mode, c.invert)) << errstring();
    EXPECT_EQ(requests(from), std::vector<std::string>{c.request});
  }
  EXPECT_EQ(state->get().reportingMode, 1);

  expectWriteRefusedUnsent([&] { return wheel->SetThumbwheelReporting(Wheel::Diverted, true); },
                           "Feature2150Thumbwheel", 0);
}

TEST_F(ThumbwheelFeatureTest, NotificationsAndAnotherProgramsReportingChange) {
  auto wheel = wheelOn({.reportingMode = 1, .statusFlags = 1});
  ASSERT_TRUE(wheel);
  ThumbwheelRecorder first, second;
  first.listenTo(wheel);
  second.listenTo(wheel);
  struct Case {
    unsigned function, swid;
    std::vector<Byte> payload;
  };
  const Case cases[] = {
      {0, 0, {0xFF, 0xFF, 0x01, 0x02, 0x01, 0x0E}},
      {0, 0, {0x80, 0x00, 0xFF, 0xFF, 0x07, 0xF1}},  // bit 0 and bits 4-7 of byte 5 ignored
      {1, 0, {0x00, 0x05, 0x00, 0x00, 0x02, 0x00}},  // another function: nothing
      {0, 5, {0x01, 0x01}},                          // another program's answers of functions 0, 1: nothing
      {1, 5, {0x01, 0x01}},
      {2, 5, {0x00, 0x00}},  // reporting changed: the status is read back
  };
  for (const Case& c : cases) notify(kId, c.function, c.payload, c.swid);
  const std::vector<std::string> expected = {"wheel -1 258 1 111", "wheel -32768 65535 7 000", "reporting 5 1 1"};
  EXPECT_EQ(first.log.waitFor(expected.size()), expected);
  EXPECT_EQ(second.log.waitFor(expected.size()), expected);
}

TEST_F(ThumbwheelFeatureTest, ShortNotificationsAreDropped) {
  auto wheel = detachedFeature<Feature2150Thumbwheel>(kId);
  ASSERT_TRUE(wheel);
  ThumbwheelRecorder at_once;
  at_once.Subscriber<Wheel::Event>::subscribe(std::shared_ptr<Producer<Wheel::Event>>(wheel),
                                              safe_executor(immediate().get_executor_impl()));
  wheel->processFeatureReport(0, {0xFF, 0xFF, 0, 1, 2});
  EXPECT_TRUE(at_once.log.lines().empty());
  wheel->processFeatureReport(0, {0x00, 0x05, 0, 1, 2, 0x08});
  EXPECT_EQ(at_once.log.lines(), std::vector<std::string>{"wheel 5 1 2 001"});
}

// A thumbwheel whose status read-back runs on a queue the test holds, and which notes
// every status read.
class HeldThumbwheel : public Feature2150Thumbwheel {
 public:
  HeldThumbwheel(executor exec, std::atomic<int>& reads)
      : Feature2150Thumbwheel(kId, 3, std::weak_ptr<IDevice>{}, FeatureProtocol::Vxr20), reads_(reads) {
    set_status_executor(std::move(exec));
  }
  bool GetThumbwheelStatus(ReportingMode* mode, bool* invert, bool* f1, bool* f2) override {
    ++reads_;
    return Feature2150Thumbwheel::GetThumbwheelStatus(mode, invert, f1, f2);
  }

 private:
  std::atomic<int>& reads_;
};

TEST_F(ThumbwheelFeatureTest, TheReadBackIsDroppedWhenTheFeatureWentFirst) {
  SerialExecutor held("held status reads");
  std::atomic<int> reads{0};
  // Alive while its job runs: the read happens.
  auto alive = std::make_shared<HeldThumbwheel>(held.executor(), reads);
  alive->processUnexpectedResponse(2, 5, {0, 0});
  held.drain();
  EXPECT_EQ(reads.load(), 1);
  // Gone before the queue reaches its job: nothing is read.
  std::promise<void> release;
  auto gate = release.get_future().share();
  held.executor().run_job(job([gate] { gate.wait(); }, nullptr, "gate"));
  auto gone = std::make_shared<HeldThumbwheel>(held.executor(), reads);
  gone->processUnexpectedResponse(2, 5, {0, 0});
  gone->processUnexpectedResponse(1, 5, {0, 0});  // another function: no job at all
  gone.reset();
  release.set_value();
  held.drain();
  EXPECT_EQ(reads.load(), 1);
}

}  // namespace
}  // namespace vurov::testing
