// The firmware-information implementation against simulated devices: the identity it
// publishes, the version text of the main application firmware, the transport code of
// the update check, and one update check per device object.

#include <gtest/gtest.h>

#include "Mac/Daemon/devices/tests/AgentDeviceRig.h"
#include "Mac/Daemon/devices/tests/RecordingAgentServices.h"
#include "Mac/Daemon/features/QB0003FeatureImplementation.h"

namespace agent_testing {
namespace {

// Runs the firmware-information implementation inside a real device object, against a simulated
// device whose firmware identity each test chooses. A test builds a model around an identity,
// attaches it and waits for the journal to record the arrival. It then makes a device object from
// the listed device. What the implementation reports is read directly from it or from the device
// object, while published identities and update checks are read as text lines from the recording
// agent services.
class FirmwareInformationScenario : public AgentDeviceRig {
 protected:
  FirmwareInformationScenario() : AgentDeviceRig("firmware-information") {}
  void SetUp() override {
    // The base rig is set up first, and the recorder is in place before the start.
    AgentDeviceRig::SetUp();
    agentServices = services;
    startAsTheAgentDoes();
  }

  std::shared_ptr<sim::VextorDevice> modelWith(const sim::FirmwareIdentity& identity) {
    auto model = std::make_shared<sim::VextorDevice>();
    model->addFeature(sim::firmwareInfoFeature(std::make_shared<sim::FirmwareInfoState>(identity)));
    return model;
  }

  // The cast is unchecked and the lookup result is dereferenced at once, so the object must carry
  // feature 0x0003, which modelWith gives each model.
  QB0003FeatureImplementation& firmwareOf(const QBDravikDevice& object) {
    return static_cast<QB0003FeatureImplementation&>(*object.getFeatureImplementationForFeatureID(0x0003));
  }

  std::shared_ptr<RecordingAgentServices> services = std::make_shared<RecordingAgentServices>();
};

TEST_F(FirmwareInformationScenario, VersionTextComesFromTheMainApplicationEntity) {
  sim::FirmwareIdentity identity = sim::typicalFirmware();
  // The main application (type 0) is listed second on purpose: taking the first entity would give
  // 01.20.0007. The hex digits are read as they stand, so 0x0407 and 0x0102 become 04.07.0102.
  identity.entities = {{1, "BOT", 0x0120, 0x0007, 0x00, {}}, {0, "MPM", 0x0407, 0x0102, 0x01, {}}};
  attach(sim::usbDevice("/sim/usb-1", 0x4082), modelWith(identity));
  ASSERT_TRUE(journal->waitFor("arrival 0x4082"));
  auto object = QBDravikDevice::initWithDevicePtr(listedDevice(0x4082), wiring());
  auto& firmware = firmwareOf(*object);
  EXPECT_EQ(firmware.getFwVersionStringWithLeadingZeros(true), "04.07.0102");
  EXPECT_EQ(firmware.getFwVersionStringWithLeadingZeros(false), "4.7.102");
  EXPECT_EQ(object->extendedModelId(), 0x2Au);
}

// The same field value 0x0001 gives 0 over USB and 2 over Bluetooth, so the bus is decided before
// the field.
TEST_F(FirmwareInformationScenario, TransportCodeByBusAndTransportField) {
  struct Case {
    const char* what;
    bool usb;
    uint16_t transport;
    int code;
  } cases[] = {
      {"USB whatever the field", true, 0x0001, 0},
      {"Bluetooth with bit 0", false, 0x0001, 2},
      {"Bluetooth with bit 1 only", false, 0x0006, 3},
      {"Bluetooth with neither", false, 0x0004, 6},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim::FirmwareIdentity identity = sim::typicalFirmware();
    identity.transport = c.transport;
    // Product id, path and address differ per case because earlier devices stay attached. The
    // second case, for example, gets 0xB021, /sim/dev-1 and an address ending in 42, as n has
    // already been incremented by then.
    const uint16_t pid = static_cast<uint16_t>(0xB020 + n);
    const std::string path = "/sim/dev-" + std::to_string(n++);
    attach(c.usb ? sim::usbDevice(path, pid) : sim::bleMouse(path, pid, "C4:0A:1B:2C:3D:" + std::to_string(40 + n)),
           modelWith(identity));
    // The journal line is matched with lowercase hex digits, such as 0xb020.
    char arrival[32];
    std::snprintf(arrival, sizeof arrival, "arrival 0x%04x", pid);
    ASSERT_TRUE(journal->waitFor(arrival));
    auto object = QBDravikDevice::initWithDevicePtr(listedDevice(pid), wiring());
    EXPECT_EQ(firmwareOf(*object).transport(), c.code);
    EXPECT_EQ(object->isBLEDevice(), c.code == 3);
  }
}

TEST_F(FirmwareInformationScenario, IdentityIsPublishedOnEveryConnectionAndTheUpdateCheckMadeOnce) {
  attach(sim::usbDevice("/sim/usb-1", 0x4082), modelWith(sim::typicalFirmware()));
  ASSERT_TRUE(journal->waitFor("arrival 0x4082"));
  auto object = QBDravikDevice::initWithDevicePtr(listedDevice(0x4082), wiring());
  ASSERT_TRUE(runMainUntil([&] { return object->isConnected(); }));
  object->onConnected(false);
  object->onDisconnected();
  object->onConnected(true);
  // Created before the connection: the first pass published but found nothing to check.
  const auto identities = services->callsStartingWith("identity");
  // A lower bound, since the number of publishing passes is not fixed; each one must carry the
  // same identity.
  ASSERT_GE(identities.size(), 2u);
  for (const auto& line : identities) EXPECT_EQ(line, "identity 0x4082 0x24082 0x2a 0xa1b2c3d H12K9Z003A");
  // The whole list is compared, so a second check after the reconnection would fail here.
  EXPECT_EQ(services->callsStartingWith("fwcheck"), std::vector<std::string>{"fwcheck 0x24082 12.4.33 0"});
  EXPECT_TRUE(object->deviceProperties().getBool(QB0003FeatureImplementation::kFwUpdateCheckDone));
}

TEST_F(FirmwareInformationScenario, RomDeviceDrawsItsUnitIdOncePerObject) {
  attach(sim::usbDevice("/sim/usb-rom", 0x4054), modelWith(sim::typicalFirmware()));
  ASSERT_TRUE(journal->waitFor("arrival 0x4054"));
  // The seeded generator: a unit id from 1 to 2^31-1, drawn once for the object.
  auto first = QBDravikDevice::initWithDevicePtr(listedDevice(0x4054), wiring());
  // The simulated identity carries a unit id of its own, but for this product the object's id is
  // drawn.
  const std::uint32_t drawn = first->unitId();
  EXPECT_GE(drawn, 1u);
  EXPECT_LE(drawn, 0x7FFFFFFFu);
  EXPECT_EQ(first->unitId(), drawn);
  first->onDeviceRemoved();
  // With the draws of the wiring the objects are handed: each new object draws anew, and
  // keeps its draw.
  std::vector<std::uint32_t> draws{17, 42};
  DeviceObjectWiring drawing = wiring();
  // The draws are captured by reference and taken from the front, so the vector must outlive the
  // generator's use, and a third draw would read an empty vector.
  drawing.unitIdGenerator = [&draws] {
    const std::uint32_t next = draws.front();
    draws.erase(draws.begin());
    return next;
  };
  auto second = QBDravikDevice::initWithDevicePtr(listedDevice(0x4054), drawing);
  auto third = QBDravikDevice::initWithDevicePtr(listedDevice(0x4054), drawing);
  EXPECT_EQ(second->unitId(), 17u);
  EXPECT_EQ(third->unitId(), 42u);
  // Read again after the third object drew, to show that objects on one device do not share an id.
  EXPECT_EQ(second->unitId(), 17u);
  EXPECT_TRUE(draws.empty());
}

}  // namespace
}  // namespace agent_testing
