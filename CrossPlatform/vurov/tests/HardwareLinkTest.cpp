// The request engine over the real report path: HID bus and device on the simulated HID
// back end, the simulator serving each device on its own loop.

#include <gtest/gtest.h>

#include "CrossPlatform/vurov/Source/Device.h"
#include "CrossPlatform/vurov/Source/DeviceHardwareLink.h"
#include "CrossPlatform/vurov/Source/Feature0001FeatureSet.h"
#include "CrossPlatform/vurov/Source/Feature0003FirmwareInfo.h"
#include "Simulator/FirmwareInfoFeature.h"
#include "Simulator/TransportScript.h"
#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/Source/MacOS/tests/BusFixture.h"

namespace vurov::testing {
namespace {

class HardwareLinkTest : public BusFixture {
 protected:
  std::shared_ptr<DeviceHardwareLink> link(const std::string& path) {
    auto device = known(path);
    EXPECT_TRUE(device);
    if (!device) return nullptr;
    auto made = DeviceHardwareLink::create(manager, device, 0xB);
    made->engine().set_retry_delay([](int) { return 0u; });
    made->engine().set_random([](uint32_t lo, uint32_t) { return lo; });
    return made;
  }

  ErrorCode outcome(future<Bytes> answer) {
    clear_last_error();
    get_and_catch(std::move(answer));
    return errcode;
  }
};

TEST_F(HardwareLinkTest, PingAndRequestTravelTheReportPathExactly) {
  auto& simulated = attach(sim::usbDevice("sim:usb-1", 0xC33A));
  startBus();
  auto device = link("sim:usb-1");
  ASSERT_TRUE(device);
  const Bytes response =
      device->engine().send({0x10, 0xFF, 0x00, 0x0B, 0x00, 0x01}, Cached::No, {}, {}, 0, RequestOptions::PingFirst).get();
  EXPECT_EQ(Bytes(response.begin(), response.begin() + 7), (Bytes{0x11, 0xFF, 0x00, 0x0B, 0x01, 0x00, 0x00}));
  const auto received = simulated.received();
  ASSERT_EQ(received.size(), 2u);
  // Padded by the hardware write to the short report.
  EXPECT_EQ(received[0].report, (Bytes{0x10, 0xFF, 0x00, 0x1B, 0x00, 0x00, 0x10}));
  EXPECT_EQ(received[1].report, (Bytes{0x10, 0xFF, 0x00, 0x0B, 0x00, 0x01, 0x00}));
}

TEST_F(HardwareLinkTest, ErrorReportsOfTheDeviceFailTheRequest) {
  auto& simulated = attach(sim::usbDevice("sim:usb-1", 0xC33A));
  startBus();
  auto device = link("sim:usb-1");
  ASSERT_TRUE(device);
  simulated.failNext(1, sim::vextor::Error::InvalidArgument);
  EXPECT_EQ(outcome(device->engine().send({0x10, 0xFF, 0x00, 0x0B, 0x00, 0x01}, Cached::No, {}, {}, 0,
                                          RequestOptions::None)),
            ErrorCode::Vxr20InvalidArgument);
}

TEST_F(HardwareLinkTest, UnplugMidWaitFailsTheRequest) {
  auto& simulated = attach(sim::usbDevice("sim:usb-1", 0xC33A));
  startBus();
  auto device = link("sim:usb-1");
  ASSERT_TRUE(device);
  // Longer than the test's own time limit: only the unplug can end the wait.
  device->engine().set_command_timeout(600000);
  // The request goes unanswered; its arrival wakes the test.
  bool arrived = false;
  simulated.setAnswerShaper([&](std::span<const uint8_t>, std::optional<Bytes>, runloop::Duration) {
    events->waiter.locked([&] { arrived = true; });
    return std::vector<sim::SimulatedDevice::Outgoing>{};
  });
  auto pending = device->engine().send({0x10, 0xFF, 0x00, 0x0B, 0x00, 0x01}, Cached::No, {}, {}, 0, RequestOptions::None);
  ASSERT_TRUE(events->waiter.waitFor([&] { return arrived; }));
  backend.detach("sim:usb-1");
  // The device manager answers the bus's unplug by taking the device down; so does this test.
  ASSERT_TRUE(events->waiter.waitFor([&] {
    return events->countHeld("unplug sim:usb-1") > 0;
  }));
  device->uninit();
  EXPECT_EQ(outcome(std::move(pending)), ErrorCode::DeviceRemoved);
}

// The whole road: a feature object of a device object, its request through the engine,
// the HID device's report path and the simulator, and the decoded answer.
TEST_F(HardwareLinkTest, FeaturesOfADeviceObjectReadTheSimulatedFirmware) {
  auto model = std::make_shared<sim::VextorDevice>();
  auto firmware = std::make_shared<sim::FirmwareInfoState>(sim::typicalFirmware());
  const uint8_t index = model->addFeature(sim::firmwareInfoFeature(firmware));
  simulated.push_back(sim::SimulatedDevice::attach(backend, sim::usbDevice("sim:usb-1", 0xC33A), simLoop, model));
  startBus();
  auto hw = known("sim:usb-1");
  ASSERT_TRUE(hw);
  auto device = Device::CreateDevice(manager, hw, 0xB);
  device->engine().set_random([](uint32_t lo, uint32_t) { return lo; });

  auto set = std::dynamic_pointer_cast<Feature0001FeatureSet>(Feature::create_feature(0x0001, 1, device, FeatureProtocol::Vxr20));
  ASSERT_TRUE(set);
  EXPECT_EQ(set->GetCount().get().count, 2u);
  EXPECT_EQ(set->GetFeatureId(index).get().featureID, 0x0003u);

  auto fw = std::dynamic_pointer_cast<Feature0003FirmwareInfo>(Feature::create_feature(0x0003, index, device, FeatureProtocol::Vxr20));
  ASSERT_TRUE(fw);
  fw->set_table_entry(false, false, false, 1);
  EXPECT_EQ(fw->GetFwInfoString().get().fwInfo, "0MPM120400330A1B2C3D");
  EXPECT_EQ(fw->GetFwFormattedVersion().get().formattedVersion, "12.4.33");
  EXPECT_EQ(fw->GetDeviceSerialNumber(Cached::No).get().serialNumber, "H12K9Z003A  ");
  std::string text;
  ASSERT_TRUE(fw->GetFwFormattedVersion(&text));
  EXPECT_EQ(text, "12.4.33");
  device->uninitDevice();
}

// Transport faults of the simulator seen through the engine: answers with jitter,
// another program's answer and a notification ahead of ours, and a disconnect on the
// second request of a pinged one.
TEST_F(HardwareLinkTest, TransportFaultsOverTheReportPath) {
  auto& simulated = attach(sim::usbDevice("sim:usb-1", 0xC33A));
  auto script = std::make_shared<sim::TransportScript>(11);
  simulated.setAnswerShaper(script->shaper());
  startBus();
  auto device = link("sim:usb-1");
  ASSERT_TRUE(device);
  const Bytes getFeatureSet{0x10, 0xFF, 0x00, 0x0B, 0x00, 0x01};

  script->setJitter(std::chrono::milliseconds(3));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(outcome(device->engine().send(getFeatureSet, Cached::No, {}, {}, 0, RequestOptions::None)),
              ErrorCode::Success);
  }
  script->setJitter({});

  script->foreignBeforeNext(1, 0x3);
  script->notifyBeforeNext(1, Bytes{0x11, 0xFF, 0x07, 0x00, 0x01, 0x00, 0x00});
  EXPECT_EQ(outcome(device->engine().send(getFeatureSet, Cached::No, {}, {}, 0, RequestOptions::None)),
            ErrorCode::Success);
  EXPECT_EQ(device->engine().swid(), 0xBu);
  // The notification of a feature not loaded counts first (software id 0), then the answer.
  EXPECT_EQ(device->engine().swid_conflicts().stamps()[0], 1);
  EXPECT_EQ(device->engine().swid_conflicts().stamps()[3], 2);

  device->engine().set_command_timeout(300);
  script->disconnectAt(2, [this] { backend.detach("sim:usb-1"); });
  const ErrorCode code =
      outcome(device->engine().send(getFeatureSet, Cached::No, {}, {}, 0, RequestOptions::PingFirst));
  EXPECT_TRUE(code == ErrorCode::NotConnected || code == ErrorCode::DeviceRemoved) << code;
  device->uninit();
}

}  // namespace
}  // namespace vurov::testing
