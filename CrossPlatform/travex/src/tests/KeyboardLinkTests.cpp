// The keyboard link of a mouse: which keyboard follows the mouse to a host and on which of
// its own channels, as the mouse's configuration says, asked of the link's subscribers.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "CrossPlatform/travex/lib/core_cpp/Subscriber.h"
#include "CrossPlatform/travex/src/TravexKeyboardLink.h"

namespace corvane::travex {
namespace {

constexpr std::uint32_t kMouse = 0xB0340, kMouseUnit = 0x5A6B7C8D;
constexpr std::uint32_t kKeyboard = 0xB3650, kKeyboardUnit = 0x11223344;
constexpr std::uint32_t kOtherKeyboard = 0xB3660, kOtherUnit = 0x55667788;

// Records every switch asked of it and answers as told.
class KeyboardSwitcher : public Subscriber<ITravexKeyboardLink::HostSwitchEvents> {
 public:
  struct Asked {
    std::uint32_t deviceId, unitId;
    std::int32_t channel;
    bool operator==(const Asked&) const = default;
  };
  void OnKeyboardHostSwitch(std::uint32_t deviceId, std::uint32_t unitId, std::int32_t channel,
                            std::shared_ptr<bool> result) override {
    asked.push_back({deviceId, unitId, channel});
    if (result) *result = answer;
  }
  std::vector<Asked> asked;
  bool answer = true;
};

// A configuration of three hosts; the keyboard is on its channel 2 with host 1 and on its
// channel 0 with host 2; another keyboard is listed with host 1 only.
TravexDeviceConfiguration configuration(std::uint32_t linkedModel, std::uint32_t linkedUnit) {
  TravexDeviceConfiguration c;
  c.global_settings.enabled = 1;
  c.global_settings.linked_keyboard_device_id = linkedModel;
  c.global_settings.linked_keyboard_unit_id = linkedUnit;
  for (std::uint32_t index = 0; index < 3; ++index) {
    HostInfo host;
    host.host_index = index;
    c.hostsinfos[index] = host;
  }
  c.hostsinfos[1].keyboards_device_info = {KeyboardInfo(kOtherKeyboard, kOtherUnit, 1),
                                           KeyboardInfo(kKeyboard, kKeyboardUnit, 2)};
  c.hostsinfos[2].keyboards_device_info = {KeyboardInfo(kKeyboard, kKeyboardUnit, 0)};
  return c;
}

struct SwitchCase {
  const char* name;
  std::uint32_t linkedModel, linkedUnit;
  std::uint32_t mouseHost;
  bool subscriberAnswer;
  std::optional<KeyboardSwitcher::Asked> asked;  // nothing: no switch asked
  bool switched;
};

class KeyboardLinkSwitch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(KeyboardLinkSwitch, TheLinkedKeyboardGoesToItsChannelOfTheMousesHost) {
  const SwitchCase& c = GetParam();
  auto link = std::make_shared<TravexKeyboardLink>(configuration(c.linkedModel, c.linkedUnit), kMouse, kMouseUnit, 0);
  KeyboardSwitcher switcher;
  switcher.answer = c.subscriberAnswer;
  ASSERT_TRUE(switcher.Subscribe(link));
  EXPECT_EQ(link->OnHostSwitch(c.mouseHost), c.switched);
  if (c.asked) {
    EXPECT_EQ(switcher.asked, std::vector<KeyboardSwitcher::Asked>{*c.asked});
  } else {
    EXPECT_TRUE(switcher.asked.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyboardLinkSwitch,
    ::testing::Values(
        SwitchCase{"ToHostOne", kKeyboard, kKeyboardUnit, 1, true, {{kKeyboard, kKeyboardUnit, 2}}, true},
        SwitchCase{"ToHostTwo", kKeyboard, kKeyboardUnit, 2, true, {{kKeyboard, kKeyboardUnit, 0}}, true},
        SwitchCase{"KeyboardRefuses", kKeyboard, kKeyboardUnit, 1, false, {{kKeyboard, kKeyboardUnit, 2}}, false},
        SwitchCase{"NotListedWithThatHost", kKeyboard, kKeyboardUnit, 0, true, std::nullopt, false},
        SwitchCase{"NoSuchHost", kKeyboard, kKeyboardUnit, 7, true, std::nullopt, false},
        SwitchCase{"NoKeyboardLinked", 0, 0, 1, true, std::nullopt, false},
        SwitchCase{"LinkedByModelButAnotherUnit", kKeyboard, kOtherUnit, 1, true, std::nullopt, false},
        SwitchCase{"TheOtherKeyboardLinked", kOtherKeyboard, kOtherUnit, 1, true, {{kOtherKeyboard, kOtherUnit, 1}},
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyboardLink, FollowsTheConfigurationItIsGivenAndSwitchesNothingWithoutSubscribers) {
  auto link = std::make_shared<TravexKeyboardLink>(configuration(0, 0), kMouse, kMouseUnit, 0);
  // No subscriber: nobody switched the keyboard.
  EXPECT_FALSE(link->OnHostSwitch(1));
  KeyboardSwitcher switcher;
  ASSERT_TRUE(switcher.Subscribe(link));
  EXPECT_FALSE(link->OnHostSwitch(1));
  link->OnTravexConfigurationChange(configuration(kKeyboard, kKeyboardUnit));
  EXPECT_TRUE(link->OnHostSwitch(1));
  // The keyboard is linked no more.
  link->OnTravexConfigurationChange(configuration(0, 0));
  EXPECT_FALSE(link->OnHostSwitch(1));
  EXPECT_EQ(switcher.asked.size(), 1u);
  // A subscriber that went is asked nothing.
  switcher.Unsubscribe(link);
  link->OnTravexConfigurationChange(configuration(kKeyboard, kKeyboardUnit));
  EXPECT_FALSE(link->OnHostSwitch(1));
  EXPECT_EQ(switcher.asked.size(), 1u);
}

TEST(KeyboardLink, AnotherComputersMagnetIsKeptUntilSwitchedOff) {
  TravexKeyboardLink link(configuration(kKeyboard, kKeyboardUnit), kMouse, kMouseUnit, 0);
  EXPECT_FALSE(link.Magnet());
  link.OnHostSwitchMagnetChange(1, 2, true);
  ASSERT_TRUE(link.Magnet());
  EXPECT_EQ(ToString(*link.Magnet()), "{originChannel = 1, desiredChannel = 2}");
  link.OnHostSwitchMagnetChange(1, 2, false);
  EXPECT_FALSE(link.Magnet());
}

}  // namespace
}  // namespace corvane::travex
