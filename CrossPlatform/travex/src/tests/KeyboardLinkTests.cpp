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

// Records the magnet changes the link publishes.
class MagnetListener : public Subscriber<ITravexKeyboardLink::HostSwitchMagnetEvents> {
 public:
  void OnHostSwitchMagnetChange(std::uint32_t deviceId, std::uint32_t unitId, std::int32_t origin,
                                std::int32_t desired, bool enable) override {
    EXPECT_EQ(deviceId, kMouse);
    EXPECT_EQ(unitId, kMouseUnit);
    changes.push_back({origin, desired, enable ? 1 : 0});
  }
  std::vector<std::vector<int>> changes;
};

// A link on host 0 with both subscribers and no real pause.
struct MagnetRig {
  explicit MagnetRig(TravexDeviceConfiguration c = configuration(kKeyboard, kKeyboardUnit))
      : link(std::make_shared<TravexKeyboardLink>(std::move(c), kMouse, kMouseUnit, 0)) {
    link->SetPause([this](std::chrono::microseconds pause) { pauses.push_back(pause); });
    EXPECT_TRUE(switcher.Subscribe(link));
    EXPECT_TRUE(magnets.Subscribe(link));
  }
  std::shared_ptr<TravexKeyboardLink> link;
  KeyboardSwitcher switcher;
  MagnetListener magnets;
  std::vector<std::chrono::microseconds> pauses;
};

TEST(KeyboardLinkMagnet, ASwitchSetsThenClearsTheMagnetAndTellsBoth) {
  MagnetRig rig;
  EXPECT_TRUE(rig.link->OnHostSwitch(1));
  EXPECT_EQ(rig.magnets.changes, (std::vector<std::vector<int>>{{0, 1, 1}, {0, 1, 0}}));
  EXPECT_TRUE(rig.link->Magnet().IsOff());
  EXPECT_EQ(rig.pauses, std::vector<std::chrono::microseconds>{TravexKeyboardLink::kSwitchPause});
}

TEST(KeyboardLinkMagnet, AFailedSwitchLeavesTheMagnetAndTheKeyboardFollowsWhenItConnects) {
  MagnetRig rig;
  rig.switcher.answer = false;
  EXPECT_FALSE(rig.link->OnHostSwitch(2));
  EXPECT_EQ(rig.link->Magnet(), (TravexHostSwitchMagnet{0, 2}));
  EXPECT_EQ(rig.magnets.changes, (std::vector<std::vector<int>>{{0, 2, 1}}));

  struct Case {
    const char* name;
    std::uint32_t deviceId, unitId;
    bool switched;
  };
  rig.switcher.answer = true;
  rig.switcher.asked.clear();
  // The keyboard must be listed with this computer (host 0) to be drawn on: list it there.
  TravexDeviceConfiguration c = configuration(kKeyboard, kKeyboardUnit);
  c.hostsinfos[0].keyboards_device_info = {KeyboardInfo(kKeyboard, kKeyboardUnit, 1)};
  rig.link->OnTravexConfigurationChange(c);
  EXPECT_EQ(rig.link->Magnet(), (TravexHostSwitchMagnet{0, 2})) << "the same keyboard: the magnet stays";
  const Case cases[] = {
      {"another keyboard", kOtherKeyboard, kOtherUnit, false},
      {"keyboard id 0", 0, kKeyboardUnit, false},
      {"another unit of the model", kKeyboard, kOtherUnit, false},
      {"the linked keyboard", kKeyboard, kKeyboardUnit, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(rig.link->OnKeyboardConnect(test.deviceId, test.unitId, 1), test.switched);
  }
  // To its channel 0 of host 2, and the magnet is off, which the other computers hear.
  EXPECT_EQ(rig.switcher.asked, (std::vector<KeyboardSwitcher::Asked>{{kKeyboard, kKeyboardUnit, 0}}));
  EXPECT_TRUE(rig.link->Magnet().IsOff());
  EXPECT_EQ(rig.magnets.changes.back(), (std::vector<int>{0, 2, 0}));
  EXPECT_FALSE(rig.link->OnKeyboardConnect(kKeyboard, kKeyboardUnit, 1)) << "no magnet, nothing to follow";
}

TEST(KeyboardLinkMagnet, SettingsAndOtherComputersChangeTheMagnet) {
  MagnetRig rig;
  // A channel without keyboards: the enable is told, the magnet stays off.
  rig.link->EnableHostSwitchMagnet(0, true, true);
  EXPECT_EQ(rig.magnets.changes, (std::vector<std::vector<int>>{{-1, -1, 1}}));
  EXPECT_TRUE(rig.link->Magnet().IsOff());
  // A keyboard with channel -1 for the target: no switch, no magnet.
  TravexDeviceConfiguration c = configuration(kKeyboard, kKeyboardUnit);
  c.hostsinfos[2].keyboards_device_info = {KeyboardInfo(kKeyboard, kKeyboardUnit, -1)};
  rig.link->OnTravexConfigurationChange(c);
  EXPECT_FALSE(rig.link->OnHostSwitch(2));
  EXPECT_TRUE(rig.switcher.asked.empty());
  EXPECT_TRUE(rig.link->Magnet().IsOff());

  // Another computer's report needs the keyboard behind both channels.
  rig.link->OnTravexConfigurationChange(configuration(kKeyboard, kKeyboardUnit));
  rig.magnets.changes.clear();
  rig.link->OnHostSwitchMagnetChange(0, 2, true);
  EXPECT_TRUE(rig.link->Magnet().IsOff()) << "not listed with host 0";
  rig.link->OnHostSwitchMagnetChange(1, 2, true);
  EXPECT_EQ(rig.link->Magnet(), (TravexHostSwitchMagnet{1, 2}));
  EXPECT_EQ(ToString(rig.link->Magnet()), "{originChannel = 1, desiredChannel = 2}");
  EXPECT_TRUE(rig.magnets.changes.empty()) << "reports are not told again";
  // Another linked keyboard clears it, and says so.
  rig.link->OnTravexConfigurationChange(configuration(kOtherKeyboard, kOtherUnit));
  EXPECT_TRUE(rig.link->Magnet().IsOff());
  EXPECT_EQ(rig.magnets.changes, (std::vector<std::vector<int>>{{1, 2, 0}}));
  rig.link->OnHostSwitchMagnetChange(1, 1, true);
  rig.link->OnHostSwitchMagnetChange(1, 1, false);
  EXPECT_TRUE(rig.link->Magnet().IsOff());

  std::uint32_t model = 0, unit = 0;
  EXPECT_TRUE(rig.link->IsKeyboardLinked(model, &unit));
  EXPECT_EQ(model, kOtherKeyboard);
  EXPECT_EQ(unit, kOtherUnit);
  EXPECT_FALSE(rig.link->IsHotKeyEnabledForTravex());
  EXPECT_FALSE(TravexKeyboardLink(configuration(0, 0), kMouse, kMouseUnit, 0).IsKeyboardLinked(model));
}

TEST(KeyboardLinkMagnet, NoSubscriberSwitchesNothing) {
  TravexKeyboardLink link(configuration(kKeyboard, kKeyboardUnit), kMouse, kMouseUnit, 0);
  EXPECT_FALSE(link.SetKeyboardHost(kKeyboard, kKeyboardUnit, 1));
}

}  // namespace
}  // namespace corvane::travex
