// What the device object reads straight from the device: its type byte from the name and
// type feature and its crypto identifier as text, against simulated devices.

#include <gtest/gtest.h>

#include "Mac/Daemon/actions/tests/TaskRegistryWiring.h"
#include "Mac/Daemon/devices/tests/AgentDeviceRig.h"
#include "Simulator/IdentityFeatures.h"

namespace agent_testing {
namespace {

// Checks two values the device object reads from the hardware itself, the crypto identifier text
// and the firmware type byte. Each table case lists the features its simulated device carries; the
// fixture attaches such a device, wraps the library device that arrives in a QBDravikDevice and
// compares the object's answer. An object made from ids alone covers the case with no device
// behind it.
class DeviceIdentityFeatures : public AgentDeviceRig {
 protected:
  agent_testing::TestObjectExtras objectExtras() const override { return agent_testing::taskRegistryWiring(); }
  DeviceIdentityFeatures() : AgentDeviceRig("identity-features") {}
  void SetUp() override {
    AgentDeviceRig::SetUp();
    startAsTheAgentDoes();
  }

  // A device object over a fresh simulated device with `features` beside the usual ones.
  QBDravikDevice::Pointer objectWith(const std::vector<sim::VextorFeature>& features) {
    // The product id and the path both come from next_, which moves on only in the attach call
    // below, so devices of one test never collide: first 0xB100 with "/sim/identity-0", then
    // 0xB101 with "/sim/identity-1".
    const auto pid = static_cast<uint16_t>(0xB100 + next_);
    const Model model = makeModel(pid);
    // Added before the attach, so the features are there from the first request the library makes.
    for (const auto& feature : features) model.device->addFeature(feature);
    auto device = attachAndArrive("/sim/identity-" + std::to_string(next_++), pid, model);
    return device ? QBDravikDevice::initWithDevicePtr(device, wiring()) : nullptr;
  }

  static sim::CryptoIdentifier countingIdentifier() {
    sim::CryptoIdentifier id{};
    // Runs from 0xA0 to 0xFD over 32 bytes without wrapping. All bytes differ, so swapped or
    // repeated halves would change the text.
    for (size_t i = 0; i < id.size(); ++i) id[i] = static_cast<uint8_t>(0xA0 + i * 3);
    return id;
  }
  static sim::VextorFeature crypto(uint8_t version) {
    auto feature = sim::cryptoIdentifierFeature(std::make_shared<sim::CryptoIdentifierState>(countingIdentifier()));
    feature.version = version;
    return feature;
  }

  int next_ = 0;
};

TEST_F(DeviceIdentityFeatures, CryptoIdentifierTextByFeatureState) {
  std::string expected;
  for (uint8_t byte : countingIdentifier()) {
    // Two digits and the terminating null.
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", byte);
    expected += hex;
  }
  ASSERT_EQ(expected.size(), 64u);
  sim::VextorFeature secondHalfFails = crypto(1);
  // Only function 1 refuses; the half already read must not come out as a shortened identifier.
  secondHalfFails.functions[1] = [](const sim::FunctionCall&) -> sim::Answer { return sim::vextor::Error::HwError; };
  struct Case {
    const char* what;
    std::vector<sim::VextorFeature> features;
    std::string text;
  } cases[] = {
      {"no such feature", {}, ""},
      {"unstable version 0", {crypto(0)}, ""},
      {"version 1: upper-case hex of the 32 bytes", {crypto(1)}, expected},
      {"second half refused", {secondHalfFails}, "err"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto object = objectWith(c.features);
    // Stops the test on a null object, which the next line would dereference.
    ASSERT_TRUE(object);
    EXPECT_EQ(object->cryptoIdentifier(), c.text);
  }
  // A temporary object has no device to ask.
  EXPECT_EQ(QBDravikDevice::initWithPidUnitId(0x24082, 7, wiring())->cryptoIdentifier(), "err");
}

TEST_F(DeviceIdentityFeatures, FirmwareTypeIsReadFromTheDeviceOr255) {
  sim::VextorFeature refused = sim::deviceNameTypeFeature("Test Trackball", 5);
  // The feature still holds type 5, so 255 below can only come from the refused read.
  refused.functions[2] = [](const sim::FunctionCall&) -> sim::Answer { return sim::vextor::Error::HwError; };
  struct Case {
    const char* what;
    std::vector<sim::VextorFeature> features;
    int type;
  } cases[] = {
      {"a mouse", {sim::deviceNameTypeFeature("Test Mouse", 3)}, 3},
      {"a touchpad", {sim::deviceNameTypeFeature("Test Pad", 4)}, 4},
      {"no name-and-type feature", {}, 255},
      {"the read refused", {refused}, 255},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto object = objectWith(c.features);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->deviceTypeFW(), c.type);
  }
  EXPECT_EQ(QBDravikDevice::initWithPidUnitId(0x24082, 7, wiring())->deviceTypeFW(), 255);
}

}  // namespace
}  // namespace agent_testing
