// Keyboard dial (0x4600) against the simulated keyboard over the HID layer: info and mode
// reads (short answers read as zero), the mode write's bytes, dial notifications and
// another program's mode change.

#include <gtest/gtest.h>

#include "CrossPlatform/vurov/Source/Feature4600Vantor.h"
#include "CrossPlatform/vurov/tests/FeatureRig.h"
#include "Simulator/DialFeature.h"

namespace vurov::testing {
namespace {

using Dial = IIFeature4600Vantor;
constexpr unsigned kId = 0x4600;

std::string modeText(const Dial::VantorMode& m) {
  return std::to_string(m.reportingMode) + " " + std::to_string(m.ratchetMode) + " " + std::to_string(m.value2) +
         " " + std::to_string(m.value3) + " " + std::to_string(m.value4);
}

class DialRecorder : public Recorder<Dial::VantorEvent> {
 public:
  void onVantorEvent(Dial::VantorEventData e) override {
    log.add("dial " + std::to_string(e.rotate) + " " + std::to_string(e.slot) + " " + std::to_string(e.ratchet) +
            " " + std::to_string(e.proximity) + " " + std::to_string(e.touch) + " " + std::to_string(e.tap) + " " +
            std::to_string(e.press) + " " + std::to_string(e.speed));
  }
  void onModeChanged(unsigned swid, Dial::VantorMode mode) override {
    log.add("mode " + std::to_string(swid) + " " + modeText(mode));
  }
};

class DialFeatureTest : public FeatureRig {
 protected:
  std::shared_ptr<IFeature4600Vantor> dialOn(sim::DialState initial = {}, uint8_t replyReportId = 0x11) {
    state = std::make_shared<sim::Guarded<sim::DialState>>(initial);
    deviceWith({sim::dialFeature(state)}, replyReportId);
    auto f = featureOf<IFeature4600Vantor>(kId);
    EXPECT_TRUE(f);
    return f;
  }
  std::shared_ptr<sim::Guarded<sim::DialState>> state;
};

TEST_F(DialFeatureTest, InfoFlagsAndValues) {
  auto dial = dialOn({.info = {0xFF, 0xFF, 0x12, 0x34, 0xFF, 0xFE}});
  ASSERT_TRUE(dial);
  Dial::VantorInfo info;
  ASSERT_TRUE(dial->GetInfo(info)) << errstring();
  const bool flags[] = {info.flag0, info.flag1, info.flag2, info.flag3, info.flag4,
                        info.flag5, info.flag6, info.flag7, info.flag8, info.flag9};
  for (bool f : flags) EXPECT_TRUE(f);
  EXPECT_EQ(info.value0, 0x1234);
  EXPECT_EQ(info.value1, 0xFFFE);
  // Cached: a second device object on the same device reads it from the persistent cache.
  dial.reset();
  reopen();
  dial = featureOf<IFeature4600Vantor>(kId);
  ASSERT_TRUE(dial);
  const size_t from = mark();
  Dial::VantorInfo again;
  ASSERT_TRUE(dial->GetInfo(again));
  EXPECT_TRUE(requests(from).empty());
  EXPECT_EQ(again.value0, 0x1234);
  EXPECT_TRUE(again.flag9);
}

TEST_F(DialFeatureTest, ModeReadsAndWrites) {
  struct Case {
    const char* what;
    uint8_t replyReportId;
    std::string read;
  };
  for (const Case& c : {Case{"long answer", 0x11, "1 2 3 4 5"}, Case{"short answer: the rest reads 0", 0x10, "1 2 3 0 0"}}) {
    SCOPED_TRACE(c.what);
    auto dial = dialOn({.mode = {1, 2, 3, 4, 5}}, c.replyReportId);
    ASSERT_TRUE(dial);
    Dial::VantorMode mode;
    ASSERT_TRUE(dial->GetMode(mode)) << errstring();
    EXPECT_EQ(modeText(mode), c.read);
  }
  auto dial = dialOn();
  Dial::VantorMode mode{2, 1, 0x1234, 0x100, 7};
  const size_t from = mark();
  ASSERT_TRUE(dial->SetMode(mode)) << errstring();
  EXPECT_EQ(requests(from), std::vector<std::string>{"2 0201340007"});
  EXPECT_EQ(modeText(mode), "2 1 52 0 7");  // as the device answered

  Dial::VantorMode untouched{9, 9, 9, 9, 9};
  expectWriteRefusedUnsent([&] { return dial->SetMode(untouched); }, "Feature4600Vantor", 2);
  EXPECT_EQ(modeText(untouched), "9 9 9 9 9");
}

TEST_F(DialFeatureTest, DialNotificationsAndAnotherProgramsModeChange) {
  auto dial = dialOn();
  ASSERT_TRUE(dial);
  DialRecorder first, second;
  first.listenTo(dial);
  second.listenTo(dial);
  notify(kId, 0, {2, 0xFF, 0x01, 1, 3, 1, 5, 9, 9, 9, 9, 9, 9, 9, 0xFF, 0x38});
  notify(kId, 1, {2, 0xFF, 0x01, 1, 3, 1, 5, 9, 9, 9, 9, 9, 9, 9, 0xFF, 0x38});  // another function
  notify(kId, 1, {1, 2, 3, 4, 5}, 7);  // another program's mode read: traced only
  notify(kId, 2, {2, 1, 0, 0, 0}, 7);
  const std::vector<std::string> expected = {"dial 2 -1 1 1 3 1 5 -200", "mode 7 2 1 0 0 0"};
  EXPECT_EQ(first.log.waitFor(expected.size()), expected);
  EXPECT_EQ(second.log.waitFor(expected.size()), expected);

  // Payloads shorter than the device path ever delivers (the request engine zero-extends
  // every report to 16 payload bytes), handed to the feature directly: a notification
  // too short for its fields, and a mode answer of another program in three bytes.
  auto detached = detachedFeature<Feature4600Vantor>(kId);
  DialRecorder at_once;
  at_once.Subscriber<Dial::VantorEvent>::subscribe(std::shared_ptr<Producer<Dial::VantorEvent>>(detached),
                                                   safe_executor(immediate().get_executor_impl()));
  detached->processFeatureReport(0, {2, 0xFF, 0x01});
  detached->processUnexpectedResponse(2, 3, {2, 1, 9});
  EXPECT_EQ(at_once.log.lines(), std::vector<std::string>{"mode 3 2 1 9 0 0"});
}

}  // namespace
}  // namespace vurov::testing
