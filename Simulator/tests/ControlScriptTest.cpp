// The simulated special keys: set requests change only what their apply bits name, and a
// scripted stream of presses, motion and wheel turns comes out of the device's socket as
// notifications at the times the script gives, on the fake clock.

#include <gtest/gtest.h>

#include "Platform/runloop/ManualRunLoop.h"
#include "Simulator/ControlScript.h"
#include "Simulator/DeviceProfiles.h"

namespace sim {
namespace {

using namespace std::chrono_literals;

class ControlScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model_->addFeature(specialKeysFeature(keys_));
    device_ = SimulatedDevice::attach(backend_, usbDevice("sim:usb", 0xC33A), loop_, model_);
    ASSERT_TRUE(device_);
    auto opened = backend_.open(usbDevice("sim:usb", 0xC33A));
    ASSERT_EQ(opened.result, hid::IoResult::Success);
    host_ = std::move(opened.channel);
  }

  // The answer to a request of the special keys feature, from its byte 4 on.
  Bytes call(uint8_t function, Bytes params) {
    Bytes r{0x11, 0xFF, 2, static_cast<uint8_t>(function << 4 | 0x1)};
    r.insert(r.end(), params.begin(), params.end());
    r.resize(20, 0);
    EXPECT_EQ(host_->writeReport(r), hid::IoResult::Success);
    loop_.runUntilIdle();
    auto got = read();
    EXPECT_EQ(got.size(), 1u);
    return got.empty() ? Bytes{} : Bytes(got[0].begin() + 2, got[0].begin() + 10);
  }

  std::vector<Bytes> read() {
    std::vector<Bytes> got;
    host_->readPending([&](std::span<const uint8_t> r) { got.emplace_back(r.begin(), r.end()); });
    return got;
  }
  // Each notification as "<function> <first payload bytes>".
  std::vector<std::string> notifications() {
    std::vector<std::string> out;
    for (const auto& r : read()) {
      char text[40];
      std::snprintf(text, sizeof text, "%u %02X%02X%02X%02X%02X%02X", r[3] >> 4, r[4], r[5], r[6], r[7], r[8], r[9]);
      out.push_back(text);
    }
    return out;
  }

  runloop::ManualRunLoop loop_;
  hid::SimulatedBackend backend_;
  std::shared_ptr<SpecialKeysState> keys_ = std::make_shared<SpecialKeysState>(typicalMouseControls(), 5);
  std::shared_ptr<VextorDevice> model_ = std::make_shared<VextorDevice>();
  std::unique_ptr<SimulatedDevice> device_;
  std::unique_ptr<hid::ReportChannel> host_;
};

TEST_F(ControlScriptTest, SetRequestsApplyOnlyTheBitsTheyName) {
  struct Case {
    uint16_t ctrl;
    uint8_t reporting, reporting2;
    uint8_t stateReporting, stateReporting2;
  } cases[] = {
      {0x53, 0x01, 0x00, 0x00, 0x00},  // the divert bit without its apply bit
      {0x53, 0x03, 0x00, 0x01, 0x00},
      {0x53, 0x30, 0x00, 0x11, 0x00},  // raw XY offered
      {0x50, 0x33, 0x03, 0x01, 0x00},  // neither raw XY nor analytics offered
      {0xC4, 0x00, 0x0F, 0x00, 0x05},  // analytics and raw wheel
      {0xC4, 0x00, 0x08, 0x00, 0x01},  // raw wheel off, analytics kept
  };
  for (const auto& c : cases) {
    const uint8_t hi = static_cast<uint8_t>(c.ctrl >> 8), lo = static_cast<uint8_t>(c.ctrl);
    call(3, {hi, lo, c.reporting, 0, 0, c.reporting2});
    const Bytes answer = call(2, {hi, lo});
    EXPECT_EQ(answer[4], c.stateReporting) << std::hex << c.ctrl;
    EXPECT_EQ(answer[7], c.stateReporting2) << std::hex << c.ctrl;
  }
  EXPECT_EQ(keys_->setRequests().size(), std::size(cases));
  EXPECT_EQ(call(3, {0x12, 0x34, 3, 0, 0, 0})[0], 0xFF);  // no such control: an error answer
}

TEST_F(ControlScriptTest, ScriptedStreamArrivesAtItsTimes) {
  call(3, {0x00, 0xC3, 0x33, 0, 0, 0x0C});
  auto playback = ControlScript()
                      .press(0xC3, 10ms)
                      .rawXY(-2, 3, 8ms)
                      .rawWheel(true, 3, -1)
                      .release(0xC3, 40ms)
                      .play(loop_, *device_, keys_);
  loop_.runUntilIdle();
  EXPECT_TRUE(notifications().empty());
  loop_.advance(10ms);
  EXPECT_EQ(notifications(), std::vector<std::string>{"0 00C300000000"});
  loop_.advance(7ms);
  EXPECT_TRUE(notifications().empty());
  loop_.advance(1ms);
  EXPECT_EQ(notifications(), (std::vector<std::string>{"1 FFFE00030000", "4 13FFFF000000"}));
  loop_.advance(40ms);
  EXPECT_EQ(notifications(), std::vector<std::string>{"0 000000000000"});
}

TEST_F(ControlScriptTest, CancelledPlaybackSendsNothingMore) {
  call(3, {0x00, 0x53, 0x03, 0, 0, 0});
  auto playback = ControlScript().press(0x53, 5ms).release(0x53, 5ms).play(loop_, *device_, keys_);
  loop_.advance(5ms);
  EXPECT_EQ(notifications().size(), 1u);
  playback.cancel();
  loop_.advance(20ms);
  EXPECT_TRUE(notifications().empty());
}

TEST(ControlScriptReports, VersionFourIgnoresTheSecondReportingByte) {
  VextorDevice model;
  auto keys = std::make_shared<SpecialKeysState>(typicalMouseControls(), 4);
  model.addFeature(specialKeysFeature(keys));
  const Bytes set{0x11, 0xFF, 2, 0x31, 0x00, 0xC3, 0x03, 0x00, 0x00, 0x0F};
  ASSERT_TRUE(model.handle(set));
  EXPECT_EQ(keys->reporting(0xC3).reporting2, 0);
  const auto reports = ControlScript().press(0xC3).rawWheel(false, 1, 5).release(0xC3).reports(model, *keys);
  ASSERT_EQ(reports.size(), 2u);  // no analytics, no raw wheel
  EXPECT_EQ(reports[0][3], 0x00);
  EXPECT_EQ(reports[1][5], 0x00);
}

}  // namespace
}  // namespace sim
