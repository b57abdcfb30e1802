// High-resolution wheel (0x2121) against the simulated mouse over the HID layer: the
// capability, mode and ratchet reads, the mode write's bytes, short answers, the wheel and
// ratchet notifications and other programs' answers reaching every subscriber.

#include <gtest/gtest.h>

#include "CrossPlatform/vurov/Source/Feature2121HiResWheel.h"
#include "CrossPlatform/vurov/tests/FeatureRig.h"
#include "Simulator/HiResWheelFeature.h"

namespace vurov::testing {
namespace {

using Wheel = IIFeature2121HiResWheel;
constexpr unsigned kId = 0x2121;

// Every event of the feature as a text, on an executor of its own.
class WheelRecorder : public Subscriber<Wheel::Report>,
                      public Subscriber<Wheel::SettingChange>,
                      public Subscriber<Wheel::RatchetSwitch> {
 public:
  ~WheelRecorder() override { serial.stop(); }
  void subscribeAll(const std::shared_ptr<IFeature2121HiResWheel>& f) {
    Subscriber<Wheel::Report>::subscribe(std::shared_ptr<Producer<Wheel::Report>>(f), serial.executor());
    Subscriber<Wheel::SettingChange>::subscribe(std::shared_ptr<Producer<Wheel::SettingChange>>(f), serial.executor());
    Subscriber<Wheel::RatchetSwitch>::subscribe(std::shared_ptr<Producer<Wheel::RatchetSwitch>>(f), serial.executor());
  }
  void onGetAnalyticsData(uint32_t swid, std::vector<Byte> data) override {
    log.add("analytics " + std::to_string(swid) + " " + hexText(data));
  }
  void onWheelMovement(bool highResolution, uint32_t period, int32_t deltaV, int32_t deltaH) override {
    log.add("wheel " + std::to_string(highResolution) + " " + std::to_string(period) + " " + std::to_string(deltaV) +
            " " + std::to_string(deltaH));
  }
  void onSettingChange(uint32_t swid, bool divert, bool highResolution, bool invert, uint32_t priority, uint32_t rate,
                       bool modeBit3) override {
    log.add("setting " + std::to_string(swid) + " " + std::to_string(divert) + std::to_string(highResolution) +
            std::to_string(invert) + " " + std::to_string(priority) + " " + std::to_string(rate) + " " +
            std::to_string(modeBit3));
  }
  void onRatchetSwitch(bool ratchet) override { log.add("ratchet " + std::to_string(ratchet)); }

  EventLog log;
  SerialExecutor serial;
};

class HiResWheelFeatureTest : public FeatureRig {
 protected:
  std::shared_ptr<IFeature2121HiResWheel> wheelOn(sim::HiResWheelState initial = {}, uint8_t replyReportId = 0x11) {
    state = std::make_shared<sim::Guarded<sim::HiResWheelState>>(initial);
    deviceWith({sim::hiResWheelFeature(state)}, replyReportId);
    auto f = featureOf<IFeature2121HiResWheel>(kId);
    EXPECT_TRUE(f);
    return f;
  }
  std::shared_ptr<sim::Guarded<sim::HiResWheelState>> state;
};

struct CapabilityCase {
  uint8_t multiplier, flags, byte2, byte3;
  bool expectedFlags[5];
};
class WheelCapability : public HiResWheelFeatureTest, public ::testing::WithParamInterface<CapabilityCase> {};

TEST_P(WheelCapability, IsReadOnceAndThenAnsweredFromThePersistentCache) {
  const CapabilityCase c = GetParam();
  auto wheel = wheelOn({c.multiplier, c.flags, c.byte2, c.byte3});
  ASSERT_TRUE(wheel);
  const size_t from = mark();
  uint32_t multiplier = 0, b2 = 0, b3 = 0;
  bool f[5] = {};
  ASSERT_TRUE(wheel->GetWheelCapability(&multiplier, &f[0], &f[1], &f[2], &f[3], &f[4], &b2, &b3)) << errstring();
  EXPECT_EQ(multiplier, c.multiplier);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(f[i], c.expectedFlags[i]) << "flag " << i;
  EXPECT_EQ(b2, c.byte2);
  EXPECT_EQ(b3, c.byte3);
  EXPECT_EQ(requests(from), std::vector<std::string>{"0 "});

  // A second device object on the same device answers from the cache it read; null out
  // pointers are skipped.
  wheel.reset();
  reopen();
  wheel = featureOf<IFeature2121HiResWheel>(kId);
  ASSERT_TRUE(wheel);
  const size_t again = mark();
  multiplier = 0;
  EXPECT_TRUE(wheel->GetWheelCapability(&multiplier, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(multiplier, c.multiplier);
  EXPECT_TRUE(requests(again).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Records, WheelCapability,
    ::testing::Values(CapabilityCase{8, 0x01, 0, 0, {true, false, false, false, false}},
                      CapabilityCase{24, 0xFF, 7, 9, {true, true, true, true, true}},  // bits 5-7 ignored
                      CapabilityCase{1, 0xE0, 0xFF, 0x80, {false, false, false, false, false}}),
    [](const ::testing::TestParamInfo<CapabilityCase>& info) {
      return "Multiplier" + std::to_string(info.param.multiplier) + "Flags" + std::to_string(info.param.flags);
    });

TEST_F(HiResWheelFeatureTest, ModeWritesCarryTheModeByteAndReturnWhatTheDeviceSet) {
  struct Case {
    const char* what;
    std::function<bool(IFeature2121HiResWheel&)> call;
    std::string request;
  };
  const Case cases[] = {
      {"twelve arguments",
       [](IFeature2121HiResWheel& w) {
         return w.SetWheelMode(true, true, false, 1, 1, false, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
       },
       "2 030101"},
      {"all bits", [](IFeature2121HiResWheel& w) {
         return w.SetWheelMode(true, true, true, 0x102, 0x203, true, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr);
       },
       "2 0F0203"},
      {"eight arguments clear invert", [](IFeature2121HiResWheel& w) {
         return w.SetWheelMode(true, false, 1, 1, nullptr, nullptr, nullptr, nullptr);
       },
       "2 010101"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto wheel = wheelOn({.mode = 0x04});  // the device had invert set
    ASSERT_TRUE(wheel);
    const size_t from = mark();
    ASSERT_TRUE(c.call(*wheel)) << errstring();
    const auto sent = requests(from);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), c.request);
  }

  auto wheel = wheelOn();
  bool divert = false, high = false, invert = true, bit3 = true;
  uint32_t priority = 0, rate = 0;
  ASSERT_TRUE(wheel->SetWheelMode(true, true, false, 3, 4, false, &divert, &high, &invert, &priority, &rate, &bit3));
  EXPECT_TRUE(divert && high && !invert && !bit3);
  EXPECT_EQ(priority, 3u);
  EXPECT_EQ(rate, 4u);
  divert = high = false;
  invert = bit3 = true;
  ASSERT_TRUE(wheel->GetWheelMode(&divert, &high, &invert, &priority, &rate, &bit3));
  EXPECT_TRUE(divert && high && !invert && !bit3);
  divert = high = false;
  ASSERT_TRUE(wheel->GetWheelMode(&divert, &high, &priority, &rate));
  EXPECT_TRUE(divert && high);
}

TEST_F(HiResWheelFeatureTest, ShortAnswersServeTheShortReadsAndFailTheAnalytics) {
  sim::HiResWheelState initial;
  initial.multiplier = 12;
  initial.capabilityByte3 = 5;  // beyond a short report: reads as 0
  initial.mode = 0x03;
  initial.priority = 2;
  initial.rate = 9;
  auto wheel = wheelOn(initial, 0x10);
  ASSERT_TRUE(wheel);
  uint32_t multiplier = 0, b3 = 7;
  ASSERT_TRUE(wheel->GetWheelCapability(&multiplier, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &b3));
  EXPECT_EQ(multiplier, 12u);
  EXPECT_EQ(b3, 0u);
  uint32_t rate = 0;
  ASSERT_TRUE(wheel->GetWheelMode(nullptr, nullptr, nullptr, &rate));
  EXPECT_EQ(rate, 9u);
  bool ratchet = false;
  ASSERT_TRUE(wheel->GetRatchetSwitchState(&ratchet));
  EXPECT_TRUE(ratchet);
  std::vector<Byte> analytics{0xAA};
  EXPECT_FALSE(wheel->GetAnalyticsData(&analytics));
  EXPECT_EQ(errcode, ErrorCode::CommandResponseTooShort);
  EXPECT_EQ(analytics, std::vector<Byte>{0xAA}) << "written on failure";
}

TEST_F(HiResWheelFeatureTest, AnalyticsAndRatchetReads) {
  sim::HiResWheelState initial;
  for (uint8_t i = 0; i < 16; ++i) initial.analytics[i] = static_cast<uint8_t>(0xA0 + i);
  initial.ratchet = false;
  auto wheel = wheelOn(initial);
  ASSERT_TRUE(wheel);
  std::vector<Byte> analytics{1, 2, 3};
  ASSERT_TRUE(wheel->GetAnalyticsData(&analytics));
  EXPECT_EQ(hexText(analytics), "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF");
  bool ratchet = true;
  ASSERT_TRUE(wheel->GetRatchetSwitchState(&ratchet));
  EXPECT_FALSE(ratchet);
  EXPECT_TRUE(wheel->GetAnalyticsData(nullptr));
}

TEST_F(HiResWheelFeatureTest, FailedReadsWriteNoOutput) {
  auto wheel = wheelOn();
  ASSERT_TRUE(wheel);
  sim->failNext(2, sim::vextor::Error::InvalidArgument);
  uint32_t multiplier = 77;
  bool ratchet = true;
  EXPECT_FALSE(wheel->GetWheelCapability(&multiplier, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_FALSE(wheel->GetRatchetSwitchState(&ratchet));
  EXPECT_EQ(multiplier, 77u);
  EXPECT_TRUE(ratchet);
}

TEST_F(HiResWheelFeatureTest, ModeWriteFailsUnsentWhenTheDeviceCannotBeMarkedConfigured) {
  auto wheel = wheelOn();
  ASSERT_TRUE(wheel);
  bool divert = false;
  expectWriteRefusedUnsent([&] { return wheel->SetWheelMode(true, true, 1, 1, &divert, nullptr, nullptr, nullptr); },
                           "Feature2121HiResWheel", 2);
  EXPECT_FALSE(divert);
}

TEST_F(HiResWheelFeatureTest, NotificationsAndOtherProgramsAnswersReachEverySubscriber) {
  auto wheel = wheelOn();
  ASSERT_TRUE(wheel);
  WheelRecorder first, second;
  first.subscribeAll(wheel);
  second.subscribeAll(wheel);
  struct Case {
    unsigned function, swid;
    std::vector<Byte> payload;
  };
  std::vector<Byte> analytics(16);
  for (size_t i = 0; i < 16; ++i) analytics[i] = static_cast<Byte>(i);
  // Each produces the event listed in `expected`, in order, or nothing.
  const std::vector<Case> cases = {
      {0, 0, {0x11, 0xFF, 0xFE, 0x00, 0x00}},
      {0, 0, {0x0F, 0x7F, 0xFF, 0x80, 0x00}},
      {0, 0, {0xE3, 0x00, 0x01, 0xFF, 0xFF}},  // bits 5-7 of byte 0 ignored
      {1, 0, {0x00}},
      {1, 0, {0x03}},
      {2, 0, {0x01, 0x02, 0x03}},        // no notification of function 2
      {2, 5, {0x0F, 0x02, 0x05}},        // another program set the mode
      {4, 6, analytics},                 // another program read the analytics
      {0, 7, {0x11, 0xFF, 0xFE, 0, 0}},  // other programs' answers of functions 0, 1, 3: nothing
      {1, 7, {0x01}},
      {3, 7, {0x01}},
      {1, 0, {0x01}},  // last: everything before it has arrived
  };
  for (const Case& c : cases) notify(kId, c.function, c.payload, c.swid);
  const std::vector<std::string> expected = {
      "wheel 1 1 -2 0",
      "wheel 0 15 32767 -32768",
      "wheel 0 3 1 -1",
      "ratchet 0",
      "ratchet 1",
      "setting 5 111 2 5 1",
      "analytics 6 000102030405060708090A0B0C0D0E0F",
      "ratchet 1",
  };
  EXPECT_EQ(first.log.waitFor(expected.size()), expected);
  EXPECT_EQ(second.log.waitFor(expected.size()), expected);
}

TEST_F(HiResWheelFeatureTest, ShortNotificationsAndAnswersProduceNothing) {
  // Payloads as the device delivers them cannot be shorter than a report; the hooks see any length.
  auto wheel = detachedFeature<Feature2121HiResWheel>(kId);
  ASSERT_TRUE(wheel);
  WheelRecorder r;
  r.Subscriber<Wheel::Report>::subscribe(std::shared_ptr<Producer<Wheel::Report>>(wheel),
                                          safe_executor(immediate().get_executor_impl()));
  r.Subscriber<Wheel::SettingChange>::subscribe(std::shared_ptr<Producer<Wheel::SettingChange>>(wheel),
                                                safe_executor(immediate().get_executor_impl()));
  r.Subscriber<Wheel::RatchetSwitch>::subscribe(std::shared_ptr<Producer<Wheel::RatchetSwitch>>(wheel),
                                                safe_executor(immediate().get_executor_impl()));
  wheel->processFeatureReport(0, {0x11, 0xFF, 0xFE, 0x00});
  wheel->processFeatureReport(1, {});
  for (int f = 2; f < 16; ++f) wheel->processFeatureReport(f, std::vector<Byte>(16, 1));
  wheel->processUnexpectedResponse(2, 3, {0x0F, 0x02});
  wheel->processUnexpectedResponse(4, 3, std::vector<Byte>(15, 1));
  wheel->processUnexpectedResponse(4, 3, std::vector<Byte>(17, 1));
  EXPECT_TRUE(r.log.lines().empty());
  wheel->processUnexpectedResponse(2, 3, {0x0F, 0x02, 0x05});
  EXPECT_EQ(r.log.lines(), std::vector<std::string>{"setting 3 111 2 5 1"});
}

}  // namespace
}  // namespace vurov::testing
