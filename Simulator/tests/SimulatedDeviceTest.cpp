/*
 * Drives a simulated device from the host's side: requests go in through the opened channel, the
 * loop is run, and the queued answers are read back. The loop's clock moves only when a test
 * advances it, so delays are checked exactly and without real waiting. A test must run the loop
 * between writing and reading.
 */
#include <gtest/gtest.h>

#include "Platform/runloop/ManualRunLoop.h"
#include "Simulator/DeviceProfiles.h"
#include "Simulator/SimulatedDevice.h"

namespace sim {
namespace {

using namespace std::chrono_literals;

// The low four bits of byte 3 carry `swid` and the high ones stay 1, so 0xA gives 0x1A. A `swid`
// above 0x0F would spill into the high bits.
Bytes ping(uint8_t swid, uint8_t value) { return {0x10, 0xFF, 0x00, static_cast<uint8_t>(0x10 | swid), 0x00, 0x00, value}; }

// The host side: the simulated back end opened like a hidraw node.
class SimulatedDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = SimulatedDevice::attach(backend_, usbDevice("sim:usb", 0xC33A), loop_, std::make_shared<VextorDevice>());
    // A fatal failure here keeps the test body from running, so the tests use device_ and host_
    // without null checks.
    ASSERT_TRUE(device_);
    auto opened = backend_.open(usbDevice("sim:usb", 0xC33A));
    ASSERT_EQ(opened.result, hid::IoResult::Success);
    host_ = std::move(opened.channel);
  }

  // The ASSERT leaves only this helper; the calling test carries on after a failed write.
  void write(const Bytes& r) { ASSERT_EQ(host_->writeReport(r), hid::IoResult::Success); }

  // Takes what is pending without waiting, so a second call returns only reports that arrived
  // since.
  std::vector<Bytes> read() {
    std::vector<Bytes> got;
    host_->readPending([&](std::span<const uint8_t> r) { got.emplace_back(r.begin(), r.end()); });
    return got;
  }

  // The ping byte of each answer (byte 6), or the error code of an error answer.
  std::vector<int> answers() {
    std::vector<int> out;
    // Error codes are negated to keep them apart from ping values: code 8 becomes -8, while ping
    // 0x52 stays 0x52.
    for (const auto& r : read()) out.push_back(r[2] == 0xFF ? -r[5] : r[6]);
    return out;
  }

  // Members are destroyed in reverse order, so the channel and the device go before the back end
  // and the loop they were made with.
  runloop::ManualRunLoop loop_;
  hid::SimulatedBackend backend_;
  std::unique_ptr<SimulatedDevice> device_;
  std::unique_ptr<hid::ReportChannel> host_;
};

TEST_F(SimulatedDeviceTest, PingRoundTripIsRecordedWithItsTime) {
  const auto start = loop_.now();
  write(ping(0xA, 0x5A));
  loop_.runUntilIdle();
  auto got = read();
  ASSERT_EQ(got.size(), 1u);
  // The short request (0x10) gets a long answer (0x11), of which only the first seven bytes are
  // compared.
  EXPECT_EQ(Bytes(got[0].begin(), got[0].begin() + 7), (Bytes{0x11, 0xFF, 0x00, 0x1A, 0x04, 0x02, 0x5A}));
  auto received = device_->received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].report, ping(0xA, 0x5A));
  EXPECT_EQ(received[0].at, start);
  EXPECT_EQ(device_->sentCount(), 1u);
}

TEST_F(SimulatedDeviceTest, LatencyHoldsTheAnswerOnTheFakeClock) {
  device_->setLatency(50ms);
  write(ping(1, 0x11));
  loop_.runUntilIdle();
  EXPECT_TRUE(answers().empty());
  // 49 ms is just short of the 50 ms latency; one more reaches it exactly.
  loop_.advance(49ms);
  EXPECT_TRUE(answers().empty());
  loop_.advance(1ms);
  EXPECT_EQ(answers(), (std::vector<int>{0x11}));
}

TEST_F(SimulatedDeviceTest, DropsDuplicatesLateAnswersAndErrors) {
  struct Step {
    const char* what;
    std::function<void(SimulatedDevice&)> setup;
    std::vector<uint8_t> pings;
    runloop::Duration wait;
    std::vector<int> expected;
  };
  const Step steps[] = {
      {"dropped", [](SimulatedDevice& d) { d.dropNext(1); }, {0x21, 0x22}, 0ms, {0x22}},
      {"duplicated", [](SimulatedDevice& d) { d.duplicateNext(1); }, {0x31}, 0ms, {0x31, 0x31}},
      {"late answer comes after the next one", [](SimulatedDevice& d) { d.delayNext(1, 2s); }, {0x41, 0x42}, 2s,
       {0x42, 0x41}},
      {"error report", [](SimulatedDevice& d) { d.failNext(1, vextor::Error::Busy); }, {0x51, 0x52}, 0ms, {-8, 0x52}},
  };
  // The rows share one device, so each row's pings must use up the fault it sets, or it would
  // spill into the next row.
  for (const auto& s : steps) {
    s.setup(*device_);
    for (uint8_t p : s.pings) write(ping(2, p));
    loop_.runUntilIdle();
    // In the late row, 0x42 is answered while the loop runs, and 0x41 only once these 2 s have
    // passed.
    loop_.advance(s.wait);
    EXPECT_EQ(answers(), s.expected) << s.what;
  }
}

TEST_F(SimulatedDeviceTest, SendsReportsOfItsOwn) {
  device_->send({0x11, 0xFF, 0x04, 0x00, 0x01});
  loop_.runUntilIdle();
  auto got = read();
  ASSERT_EQ(got.size(), 1u);
  // The five bytes arrive as sent, with no padding to a full report length.
  EXPECT_EQ(got[0], (Bytes{0x11, 0xFF, 0x04, 0x00, 0x01}));
}

TEST_F(SimulatedDeviceTest, DetachIsSeenByTheDevice) {
  EXPECT_TRUE(device_->connected());
  backend_.detach("sim:usb");
  loop_.runUntilIdle();
  EXPECT_FALSE(device_->connected());
  EXPECT_EQ(host_->readPending([](auto) {}), hid::ReportChannel::ReadStatus::Gone);
}

}  // namespace
}  // namespace sim
