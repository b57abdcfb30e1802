#include <gtest/gtest.h>

#include "CorvBrivelDriver/testing/DriverFixture.h"
#include "CorvBrivelDriver/testing/SimulatedHidLink.h"
#include "CorvBrivelDriver/usb/CorvTavrinUSBDevice.h"
#include "CorvBrivelDriver/usb/CorvUSBHIDDriver_LegacyMice.h"
#include "Simulator/legacy/CordedMice.h"
#include "Simulator/legacy/LegacyHidLink.h"
#include "Simulator/legacy/TavrinReceiver.h"

namespace corvdrv {
namespace {

using testing::Bytes;

Bytes hostRequest(uint8_t index, uint8_t featureIndex, uint8_t fs, Bytes params = {}) {
  Bytes r = {0x10, index, featureIndex, fs, 0, 0, 0};
  std::copy(params.begin(), params.end(), r.begin() + 4);
  return r;
}

Bytes head(const Bytes& r, size_t n) { return Bytes(r.begin(), r.begin() + static_cast<long>(std::min(n, r.size()))); }

// A simulated Tavrin receiver with two paired mice, driven by the receiver's driver
// over the simulated HID back end.
struct SimulatedReceiver {
  SimulatedReceiver() {
    sim::legacy::TavrinReceiver::Mouse emulated;
    emulated.productId = 0x1017;
    sim::legacy::TavrinReceiver::Mouse unsupported;
    unsupported.productId = 0x1026;
    receiver.pair(1, emulated);
    receiver.pair(2, unsupported);
    const auto info = sim::legacy::tavrinReceiverInfo("sim:tavrin");
    served = sim::legacy::LegacyHidLink::attach(backend, info, fx.loop,
                                                [this](std::span<const uint8_t> r) { return receiver.handle(r); });
    link = std::make_unique<testing::SimulatedHidLink>(fx.loop, backend, info);
    device = std::make_unique<CorvTavrinUSBDevice>(ReceiverPorts{fx.loop, fx.passOn, *link, mice, fx.log});
    link->onReport = [this](uint64_t t, std::span<const uint8_t> r) { device->handleReport(t, r); };
    device->Start();
    settle();
  }
  void settle() { fx.loop.runUntilIdle(); }
  std::vector<Bytes> ask(const Bytes& request) {
    fx.passOn.reports.clear();
    device->setReport(request);
    settle();
    return fx.passOn.reports;
  }

  testing::PortsFixture fx;
  hid::SimulatedBackend backend;
  sim::legacy::TavrinReceiver receiver;
  std::unique_ptr<sim::legacy::LegacyHidLink> served;
  std::unique_ptr<testing::SimulatedHidLink> link;
  testing::RecordingVirtualHidFactory mice;
  std::unique_ptr<CorvTavrinUSBDevice> device;
};

TEST(UsbSimulatorTest, ReceiverMouseIsEmulatedAndAnotherPassesThrough) {
  SimulatedReceiver r;
  ASSERT_TRUE(r.link->open());
  EXPECT_EQ(r.receiver.switched(), 0x01);
  EXPECT_EQ(r.mice.created, 1u);
  // Product 0x1017: the emulated root finds the firmware feature, which reads the
  // mouse's firmware registers.
  EXPECT_EQ(head(r.ask(hostRequest(1, 0, 0x0A, {0x00, 0x03})).at(0), 5), (Bytes{0x11, 1, 0, 0x0A, 2}));
  EXPECT_EQ(head(r.ask(hostRequest(1, 2, 0x1A, {0})).at(0), 15),
            (Bytes{0x11, 1, 2, 0x1A, 0, 'R', 'Q', 'M', 0x12, 0x05, 0x00, 0x42, 1, 0x10, 0x17}));
  EXPECT_EQ(head(r.ask(hostRequest(1, 5, 0x0A)).at(0), 7), (Bytes{0x11, 1, 5, 0x0A, 0x55, 0x54, 0}));
  // Product 0x1026: the host's request reaches the mouse, which knows no Vextor 2.0.
  EXPECT_EQ(r.ask(hostRequest(2, 0, 0x0A, {0x00, 0x03})),
            (std::vector<Bytes>{{0x10, 2, 0x8F, 0x00, 0x0A, 0x01, 0}}));
  // The emulated mouse's input reaches its virtual mouse; a diverted high-resolution
  // wheel goes to the host as an event instead.
  r.served->send(r.receiver.mouseInput(1, 0x0002, 4, -4, 1, 0));
  r.settle();
  ASSERT_EQ(r.mice.reports(1).size(), 1u);
  EXPECT_EQ(r.mice.reports(1)[0][1], 0x02);
  EXPECT_EQ(head(r.ask(hostRequest(1, 7, 0x2A, {0x03})).at(0), 5), (Bytes{0x11, 1, 7, 0x2A, 0x03}));
  // Register 0x01 is written whole from the value the driver last wrote (none yet).
  EXPECT_EQ(r.receiver.mouse(1)->featureFlags, 0x40);
  r.fx.passOn.reports.clear();
  r.served->send(r.receiver.mouseInput(1, 0, 0, 0, 1, 0));
  r.settle();
  EXPECT_EQ(r.mice.reports(1).back()[6], 0);
  ASSERT_EQ(r.fx.passOn.reports.size(), 1u);
  EXPECT_EQ(head(r.fx.passOn.reports[0], 7), (Bytes{0x11, 1, 7, 0x00, 0x11, 0x00, 0x01}));
}

TEST(UsbSimulatorTest, CordedMouseAnswersRootAndFeatureSet) {
  testing::PortsFixture fx;
  hid::SimulatedBackend backend;
  const auto& model = sim::legacy::infoOf(sim::legacy::CordedModel::MouseC);
  const auto info = sim::legacy::cordedDeviceInfo(model.model, "sim:corded");
  auto served = sim::legacy::LegacyHidLink::attach(backend, info, fx.loop, nullptr);
  testing::SimulatedHidLink link(fx.loop, backend, info);
  testing::RecordingUsbRequests usb;
  testing::RecordingVirtualHid vextor;
  CorvUSBHIDDriver_LegacyMouseC driver({fx.loop, fx.passOn, &usb, &vextor, fx.log});
  link.onReport = [&](uint64_t t, std::span<const uint8_t> r) { driver.handleReport(t, r); };
  ASSERT_EQ(driver.Start(model.productId, model.versionNumber), kIOReturnSuccess);

  auto ask = [&](Bytes request) {
    request.resize(20);
    vextor.reports.clear();
    driver.virtualVextor()->setReport(request);
    fx.loop.runUntilIdle();
    return vextor.reports;
  };
  EXPECT_EQ(head(ask({0x11, 0xFF, 0, 0x0B, 0x22, 0x05}).at(0), 5), (Bytes{0x11, 0xFF, 0, 0x0B, 7}));
  EXPECT_EQ(head(ask({0x11, 0xFF, 1, 0x0B}).at(0), 5), (Bytes{0x11, 0xFF, 1, 0x0B, 7}));
  EXPECT_EQ(head(ask({0x11, 0xFF, 1, 0x1B, 5}).at(0), 6), (Bytes{0x11, 0xFF, 1, 0x1B, 0x1B, 0x04}));
  // Its input passes through the features to the system.
  served->send(sim::legacy::cordedMouseReport(0x01, 3, -2, 1));
  fx.loop.runUntilIdle();
  EXPECT_EQ(fx.passOn.reports, std::vector<Bytes>{sim::legacy::cordedMouseReport(0x01, 3, -2, 1)});
}

}  // namespace
}  // namespace corvdrv
