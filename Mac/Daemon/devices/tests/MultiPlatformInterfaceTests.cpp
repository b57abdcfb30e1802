// The multi-platform view of a simulated multi-host keyboard: platform flags from the
// descriptors (unsigned 32-bit), host dictionaries, names for display, setting a host's
// platform, and refreshes that fail half-way.

#include <gtest/gtest.h>

#include <stdexcept>

#include "Mac/Daemon/actions/tests/TaskRegistryWiring.h"
#include "Mac/Daemon/features/DeviceStrings.h"
#include "Mac/Daemon/features/tests/NoTranslations.h"
#include "Mac/Daemon/features/LibraryDevice.h"
#include "Mac/Daemon/features/keyboard/QBMultiPlatformInterface.h"
#include "Mac/Daemon/devices/tests/AgentDeviceRig.h"
#include "Simulator/MultiPlatformFeature.h"

namespace agent_testing {
namespace {

// Checks QBMultiPlatformInterface in two ways: the conversions from descriptor to flags and from
// flags to name run without a device, the rest on a simulated keyboard. SetUp() fills state_ with
// three platforms and three hosts, wraps the feature's host query so that it can fail for a chosen
// host, and keeps the feature. Each test makes its own interface from feature_, which reads the
// device at once, then changes state_ or failHost_ and refreshes. Descriptors are built here with
// the flags in byte 2, the shift in byte 3 and zeros elsewhere.
std::array<uint8_t, 16> descriptor(uint8_t flagsByte, uint8_t shift) {
  std::array<uint8_t, 16> d{};
  d[2] = flagsByte;
  d[3] = shift;
  return d;
}

// The texts the interfaces are made with: each key marked.
const device_strings::Lookup marked = [](const std::string& key) { return "<" + key + ">"; };

class MultiPlatformInterface : public AgentDeviceRig {
 protected:
  agent_testing::TestObjectExtras objectExtras() const override { return agent_testing::taskRegistryWiring(); }
  MultiPlatformInterface() : AgentDeviceRig("multi-platform") {}

  void SetUp() override {
    AgentDeviceRig::SetUp();
    startAsTheAgentDoes();
    state_ = std::make_shared<sim::Guarded<sim::MultiPlatformState>>();
    state_->change([](sim::MultiPlatformState& s) {
      s.platforms = 3;
      // A shift of 0 still moves the flags byte up by 8 bits, so these three stand for 0x0100,
      // 0x2000 and 0x6000.
      s.descriptors = {descriptor(0x01, 0x00), descriptor(0x20, 0x00), descriptor(0x60, 0x00)};
      // The first number says whether the host is paired, the second is its index into the
      // descriptors above: host 2 is unpaired and points at 0x6000.
      s.hosts = {{1, 0, 0}, {1, 1, 0}, {0, 2, 0}};
      s.current = 1;
    });
    sim::VextorFeature feature = sim::multiPlatformFeature(state_);
    auto hostPlatform = feature.functions[2];
    feature.functions[2] = [this, hostPlatform](const sim::FunctionCall& c) -> sim::Answer {
      // Parameter 0 is the host index. The error is returned before the original handler runs; the
      // starting value -1 matches no host, so queries succeed until a test names one.
      if (failHost_.get() == c.param(0)) return sim::vextor::Error::HwError;
      return hostPlatform(c);
    };
    const Model model = makeModel(0xB310, {feature});
    auto device = attachAndArrive("/sim/multi-platform", 0xB310, model);
    // A fatal failure in SetUp() keeps the test body from running, so the tests can use feature_
    // without checking it again.
    ASSERT_TRUE(device);
    feature_ = library_device::feature<vurov::IFeature4531MultiPlatform>(device);
    ASSERT_TRUE(feature_);
  }
  void TearDown() override {
    // Released before the rig takes down the device it came from.
    feature_.reset();
    AgentDeviceRig::TearDown();
  }

  static std::string nameOf(const plist::Value& host) { return host.asDict()->getString("platformName"); }

  std::shared_ptr<sim::Guarded<sim::MultiPlatformState>> state_;
  sim::Guarded<int> failHost_{-1};
  std::shared_ptr<vurov::IFeature4531MultiPlatform> feature_;
};

TEST(MultiPlatformNames, NamesByFlags) {
  // A mix of flags has a name only if the table knows it as a whole: 0x6100 gets none although
  // each of its bits has one. 0x1F01 is named like 0x1F00 despite the extra low bit, but 0x0F00,
  // which lacks 0x1000, is not.
  struct Case {
    std::uint32_t flags;
    const char* name;
  } cases[] = {
      {0x2000, "<Mac OS>"},
      {0x6000, "<Mac OS / iOS>"},
      {0x6100, ""},
      {0x1F00, "<Platform_WindowsWinEmbLinuxChromeAndroid>"},
      {0x1F01, "<Platform_WindowsWinEmbLinuxChromeAndroid>"},
      {0x0F00, ""},
      {0x0100, "<Platform_Windows>"},
      {0x0200, "<Platform_WinEmb>"},
      {0x0400, "<Platform_Linux>"},
      {0x0800, "<Platform_Chrome>"},
      {0x1000, "<Platform_Android>"},
      {0x4000, "<Platform_IOS>"},
      {0x8000, "webOS"},
      {0, "Tizen"},
      {0x0001, ""},
      {0x80000000u, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QBMultiPlatformInterface::nameForPlatformFlags(c.flags, marked), c.name) << std::hex << c.flags;
  }
  EXPECT_EQ(QBMultiPlatformInterface::nameForPlatformFlags(0x2000, agent_testing::noTranslations()), "");
  // "webOS" is a fixed text that does not go through the lookup, which is why it carries no marks
  // in the table and stays when translations are absent.
  EXPECT_EQ(QBMultiPlatformInterface::nameForPlatformFlags(0x8000, agent_testing::noTranslations()), "webOS");
}

TEST(MultiPlatformFlags, DescriptorBytesShiftedUnsigned) {
  // The flags are the byte moved left by (shift + 8) mod 32 in unsigned 32-bit arithmetic. A shift
  // of 7 moves 0x01 by 15 bits to 0x8000; with 23 the move is 31 bits, which keeps only the lowest
  // bit of the byte.
  struct Case {
    uint8_t flagsByte, shift;
    std::uint32_t flags;
  } cases[] = {
      {0x20, 0x00, 0x2000},
      {0x01, 0x07, 0x8000},
      {0x01, 23, 0x80000000u},  // into the top bit: no sign
      {0x80, 23, 0},            // beyond 32 bits
      {0x03, 0xFF, 0x0180},     // (255 + 8) mod 32 = 7
      {0xFF, 24, 0x000000FFu},  // (24 + 8) mod 32 = 0
  };
  for (const auto& c : cases) {
    const auto d = descriptor(c.flagsByte, c.shift);
    EXPECT_EQ(QBMultiPlatformInterface::flagsForDescriptor({d.begin(), d.end()}), c.flags) << int(c.shift);
  }
  // Three bytes hold no shift byte, so the result is 0 although the flags byte is set.
  EXPECT_EQ(QBMultiPlatformInterface::flagsForDescriptor({0, 0, 0x20}), 0u);
}

TEST_F(MultiPlatformInterface, RefreshReadsPlatformsAndHosts) {
  EXPECT_FALSE(QBMultiPlatformInterface::initWithFeatureObject(nullptr, marked));
  EXPECT_THROW(QBMultiPlatformInterface::initWithFeatureObject(feature_, nullptr), std::invalid_argument);
  // No refresh() is called here: making the interface has already read the lists checked below.
  auto keyboard = QBMultiPlatformInterface::initWithFeatureObject(feature_, marked);
  ASSERT_TRUE(keyboard);
  EXPECT_EQ(keyboard->currentHostIndex(), 1);
  // The order is that of the descriptors, since a host's platformIndex counts into this list.
  EXPECT_EQ(keyboard->platforms(), (plist::Array{0x0100, 0x2000, 0x6000}));
  ASSERT_EQ(keyboard->hosts().size(), 3u);
  EXPECT_EQ(keyboard->hosts()[1], (plist::Value(plist::Dictionary{{"isPaired", true},
                                                                    {"platformIndex", 1},
                                                                    {"platformFlags", 0x2000},
                                                                    {"platformName", "<Mac OS>"}})));
  EXPECT_EQ(nameOf(keyboard->hosts()[0]), "<Platform_Windows>");
  EXPECT_FALSE(keyboard->hosts()[2].asDict()->getBool("isPaired"));
  EXPECT_EQ(nameOf(keyboard->hosts()[2]), "<Mac OS / iOS>");
}

TEST_F(MultiPlatformInterface, PlatformIndexOutsideTheListGivesFlagsZeroAndNoName) {
  // Changed before the interface is made, because creation does the reading.
  state_->change([](sim::MultiPlatformState& s) { s.hosts[0].platform = 7; });
  auto keyboard = QBMultiPlatformInterface::initWithFeatureObject(feature_, marked);
  const auto& host = *keyboard->hosts()[0].asDict();
  EXPECT_EQ(host.getInteger("platformIndex"), 7);
  // The fallback -1 would come back if the key were missing, so this shows that the 0 is really
  // stored. "unset" does the same for the name below.
  EXPECT_EQ(host.getInteger("platformFlags", -1), 0);
  EXPECT_EQ(host.getString("platformName", "unset"), "");  // not "Tizen", the name of flags 0
}

TEST_F(MultiPlatformInterface, FailedRefreshKeepsWhatItRead) {
  auto keyboard = QBMultiPlatformInterface::initWithFeatureObject(feature_, marked);
  failHost_.set(1);
  keyboard->refresh();
  // Host 0 was read before host 1 failed, and the list ends there: the three entries of the
  // earlier reading are gone, not mixed with the new one.
  ASSERT_EQ(keyboard->hosts().size(), 1u);
  EXPECT_EQ(nameOf(keyboard->hosts()[0]), "<Platform_Windows>");

  // No descriptors and no hosts: the lists read before stay.
  failHost_.set(-1);
  // A complete refresh brings the list back to three hosts. Without it the sizes checked below
  // would be compared with the one-entry list left by the failure.
  keyboard->refresh();
  state_->change([](sim::MultiPlatformState& s) {
    s.descriptors.clear();
    s.hosts.clear();
    s.current = 0;
  });
  keyboard->refresh();
  EXPECT_EQ(keyboard->platforms().size(), 3u);
  EXPECT_EQ(keyboard->hosts().size(), 3u);
  // The current host follows the device, from 1 to 0, even though the lists keep their old
  // content.
  EXPECT_EQ(keyboard->currentHostIndex(), 0);
}

TEST_F(MultiPlatformInterface, SettingPlatformsOfAHostAndOfTheTalkingHost) {
  auto keyboard = QBMultiPlatformInterface::initWithFeatureObject(feature_, marked);
  EXPECT_TRUE(keyboard->setHostToPlatform(0, 2));
  EXPECT_TRUE(keyboard->setCurrentHostToPlatform(0));
  // Read from the simulated device, not from the interface's lists, so the writes are known to
  // have arrived.
  const auto hosts = state_->get().hosts;
  EXPECT_EQ(hosts[0].platform, 2);
  EXPECT_EQ(hosts[1].platform, 0);  // host 1 is the one talking
  // There are only three hosts, so index 5 is refused.
  EXPECT_FALSE(keyboard->setHostToPlatform(5, 1));
}

}  // namespace
}  // namespace agent_testing
