/*
 * Runs the corded mouse and trackball drivers without hardware, using recorders in place of the
 * system, the USB requests and the virtual Vextor device. Settings travel one way: a feature
 * request goes into the virtual device and its answer is recorded. Motion and buttons travel the
 * other: a raw report goes into the driver and comes out changed by those settings. Settings last
 * as long as the fixture, so the steps of a test build on one another.
 */
#include <gtest/gtest.h>

#include "CorvBrivelDriver/testing/RecordingPorts.h"
#include "CorvBrivelDriver/usb/CorvUSBHIDDriver_LegacyMice.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace corvdrv {
namespace {

using testing::Bytes;

// Builds a 20-byte request. Byte 3 holds the function in its high nibble and 0x0B in the low one,
// so function 3 gives 0x3B. Parameters start at byte 4, which leaves room for 16.
Bytes request(uint8_t featureIndex, uint8_t function, Bytes params = {}, uint8_t index = 0xFF) {
  Bytes r(20, 0);
  r[0] = 0x11, r[1] = index, r[2] = featureIndex, r[3] = static_cast<uint8_t>(function << 4 | 0x0B);
  std::copy(params.begin(), params.end(), r.begin() + 4);
  return r;
}

// Five bytes: the buttons, two signed 12-bit movements packed into three bytes, and the wheel.
// Each movement must lie within -2048 to 2047.
Bytes mouseReport(uint8_t buttons, int dx, int dy, int8_t wheel) {
  Bytes r = {buttons, 0, 0, 0, static_cast<uint8_t>(wheel)};
  pack12(r.data() + 1, dx, dy);
  return r;
}

template <class Driver>
struct CordedFixture {
  explicit CordedFixture(uint16_t version = 0x2305) : driver({loop, passOn, &usb, &vextor, log}) {
    driver.Start(0xC0A1, version);
  }
  // The answers of the virtual Vextor device to one request.
  std::vector<Bytes> ask(const Bytes& r) {
    // Taking the reports out empties the recorder for the next request. An event left there by
    // through() would come back along with the next answer.
    EXPECT_EQ(driver.virtualVextor()->setReport(r), kIOReturnSuccess);
    loop.runUntilIdle();
    return std::exchange(vextor.reports, {});
  }
  Bytes through(const Bytes& report) {
    EXPECT_EQ(driver.handleReport(0, report), kIOReturnSuccess);
    loop.runUntilIdle();
    // passOn keeps its history, so this is the newest of all reports passed on so far.
    return passOn.reports.empty() ? Bytes{} : passOn.reports.back();
  }

  runloop::ManualRunLoop loop;
  testing::RecordingPassOn passOn;
  testing::RecordingUsbRequests usb;
  testing::RecordingVirtualHid vextor;
  testing::RecordingLog log;
  // Declared last because it is built from the ports above, and so it is also destroyed before
  // them.
  Driver driver;
};

TEST(CordedMiceTest, FeatureTablesOfTheThreeDevices) {
  struct Case {
    const char* name;
    // Hides the driver type, so that fixtures of three different classes fit in one table. The
    // lambdas hold references, and the fixtures must outlive the table.
    std::function<std::vector<Bytes>(const Bytes&)> ask;
    uint8_t count;
    uint16_t lastId;
    std::string deviceName;
    uint8_t type;
    uint8_t controls;
  };
  CordedFixture<CorvUSBHIDDriver_LegacyMouseC> c;
  CordedFixture<CorvUSBHIDDriver_LegacyMouseD> d;
  CordedFixture<CorvUSBHIDDriver_LegacyTrackballA> t;
  const std::vector<Case> cases = {
      {"C", [&](const Bytes& r) { return c.ask(r); }, 7, 0x2205, "Corvane Corded Mouse", 3, 7},
      {"D", [&](const Bytes& r) { return d.ask(r); }, 7, 0x2205, "USB Laser Mouse", 3, 7},
      {"trackball", [&](const Bytes& r) { return t.ask(r); }, 6, 0x2205, "USB Trackball", 5, 4},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(k.ask(request(1, 0))[0][4], k.count);
    // The count leaves out the root at index 0, so it is also the index of the last feature.
    const auto last = k.ask(request(1, 1, {k.count}));
    EXPECT_EQ(last[0][4] << 8 | last[0][5], k.lastId);
    const auto name = k.ask(request(3, 1));
    // One answer holds 16 characters: "Corvane Corded Mouse" is cut to "Corvane Corded M", while
    // the 15 of "USB Laser Mouse" fit.
    EXPECT_EQ(std::string(name[0].begin() + 4, name[0].begin() + 4 + std::min<size_t>(16, k.deviceName.size())),
              k.deviceName.substr(0, 16));
    EXPECT_EQ(k.ask(request(3, 2))[0][4], k.type);
    EXPECT_EQ(k.ask(request(5, 0))[0][4], k.controls);
    // The version from the device's version number, build 1, transport 3.
    const auto version = k.ask(request(2, 1, {0}));
    // Version 0x2305 is split into bytes; 0x23 is 35 in decimal and is written as the digits 0x35.
    EXPECT_EQ(Bytes(version[0].begin() + 4, version[0].begin() + 15),
              (Bytes{0, 'M', 'C', 'U', 0x35, 0x05, 0x00, 0x01, 1, 0xC0, 0xA1}));
  }
  // The laser mouse's rows 4 and 5 are fixed.
  EXPECT_EQ(d.ask(request(5, 1, {3}))[0][8], 0x81);
  EXPECT_EQ(d.ask(request(5, 1, {3}))[0][11], 0x00);
  EXPECT_EQ(c.ask(request(5, 1, {3}))[0][8], 0x31);
}

TEST(CordedMiceTest, OtherReportsToTheVirtualDeviceAreIgnored) {
  CordedFixture<CorvUSBHIDDriver_LegacyMouseC> f;
  // Another device index and a seven-byte report are both accepted without an answer; an empty
  // report is refused.
  EXPECT_TRUE(f.ask(request(0, 0, {}, 0x01)).empty());
  EXPECT_TRUE(f.ask({0x10, 0xFF, 0, 0x0B, 0, 0, 0}).empty());
  EXPECT_EQ(f.driver.virtualVextor()->setReport({}), kIOReturnBadArgument);
}

TEST(CordedMiceTest, RemapDiversionAndSmartScroll) {
  CordedFixture<CorvUSBHIDDriver_LegacyMouseC> f;
  // Remap 0x53 (button 4) to 0x50: a press of button 4 arrives as button 1.
  EXPECT_EQ(f.ask(request(5, 3, {0x00, 0x53, 0x00, 0x00, 0x50, 0x00})).size(), 1u);
  EXPECT_EQ(f.through(mouseReport(0x08, 0, 0, 0))[0], 0x01);
  EXPECT_EQ(f.through(mouseReport(0x00, 0, 0, 0))[0], 0x00);
  // Wheel diverted: the system gets 0, the agent an event with the value.
  f.ask(request(6, 1, {0x01}));
  const Bytes out = f.through(mouseReport(0, 7, -7, -1));
  EXPECT_EQ(out[4], 0);
  auto [x, y] = unpack12(out.data() + 1);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(7, -7));
  f.loop.runUntilIdle();
  // The event is still recorded because no ask() has run since the wheel moved. Its last byte,
  // 0xFF, is the wheel's -1.
  ASSERT_EQ(f.vextor.reports.size(), 1u);
  EXPECT_EQ(Bytes(f.vextor.reports[0].begin(), f.vextor.reports[0].begin() + 5), (Bytes{0x11, 0xFF, 6, 0x00, 0xFF}));
  // Diverting 0x5B turns smart scroll off with the vendor request, undoing it on again.
  f.usb.requests.clear();
  f.ask(request(5, 3, {0x00, 0x5B, 0x03, 0x00, 0x00, 0x00}));
  f.ask(request(5, 3, {0x00, 0x5B, 0x02, 0x00, 0x00, 0x00}));
  using R = testing::RecordingUsbRequests::Request;
  EXPECT_EQ(f.usb.requests, (std::vector<R>{{0x40, 2, 0x17, 0, 0}, {0x40, 2, 0x17, 1, 0}}));
  // Scaling takes effect but answers error 9: there is no sensor to configure.
  const auto scaled = f.ask(request(7, 1, {0x02, 0x00}));
  EXPECT_EQ(Bytes(scaled[0].begin(), scaled[0].begin() + 6), (Bytes{0x11, 0xFF, 0xFF, 7, 0x1B, 9}));
  auto [sx, sy] = unpack12(f.through(mouseReport(0, 10, -1000, 0)).data() + 1);
  EXPECT_EQ(std::make_pair(sx, sy), std::make_pair(20, -2000));
}

TEST(CordedMiceTest, TrackballScalesItsByteMotionAndShortReportsPass) {
  CordedFixture<CorvUSBHIDDriver_LegacyTrackballA> f;
  f.ask(request(6, 1, {0x00, 0x80}));  // 0.5
  // 3 * 0.5 is 1.5: the first report gives 1 and carries 0.5, so the second reaches 2. Negative
  // motion mirrors this, as it is cut toward zero.
  EXPECT_EQ(f.through({0x01, 3, static_cast<uint8_t>(-3)}), (Bytes{0x01, 1, static_cast<uint8_t>(-1)}));
  EXPECT_EQ(f.through({0x01, 3, static_cast<uint8_t>(-3)}), (Bytes{0x01, 2, static_cast<uint8_t>(-2)}));
  // Two bytes are too few for both movements, so 9 stays unscaled.
  EXPECT_EQ(f.through({0x05, 9}), (Bytes{0x05, 9}));
  EXPECT_EQ(f.driver.handleReport(0, {}), kIOReturnBadArgument);
}

TEST(CordedMiceTest, WithoutAVirtualDeviceReportsPassUnchanged) {
  runloop::ManualRunLoop loop;
  testing::RecordingPassOn passOn;
  // The two null ports stand for the USB requests and the virtual device; Start() must succeed
  // without them.
  CorvUSBHIDDriver_LegacyMouseD driver({loop, passOn, nullptr, nullptr, silentLog()});
  EXPECT_EQ(driver.Start(0xC0A2, 0x1102), kIOReturnSuccess);
  EXPECT_EQ(driver.virtualVextor(), nullptr);
  const Bytes report = mouseReport(0x1F, -5, 6, 1);
  driver.handleReport(0, report);
  EXPECT_EQ(passOn.reports, std::vector<Bytes>{report});
}

}  // namespace
}  // namespace corvdrv
