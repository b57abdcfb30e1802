// Host slots against a simulated multi-host mouse: the slots stored with this computer's
// marked and its system written to it, the rename, swap and delete commands of the settings
// window run once and emptied, the slot named after the computer, and the slots kept with
// no current one while disconnected.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/features/hosts/QB1815FeatureImplementation.h"
#include "Mac/Daemon/features/tests/FeatureScenarioRig.h"
#include "Simulator/HostFeatures.h"

namespace {

class HostsInfoScenario : public agent_testing::FeatureScenarioRig {
 protected:
  HostsInfoScenario() : FeatureScenarioRig("hosts-info") {}
  void SetUp() override {
    FeatureScenarioRig::SetUp();
    hosts->change([](sim::HostSlots& h) {
      h.slots = {sim::HostSlot{1, 2, 1, "Desk A"}, sim::HostSlot{1, 1, 1, "old name"}, sim::HostSlot{}};
      h.slots[1].osType = 4;  // as another system wrote it
      h.current = 1;
      h.capabilityMask = 0x0001;
    });
  }
  QB1815FeatureImplementation* connectMouse() {
    Model model = makeModel(0x4082, {sim::hostsInfosFeature(hosts)});
    auto* impl = connectedImplementation<QB1815FeatureImplementation>(model);
    if (impl) impl->onConnected(false);
    return impl;
  }
  plist::Dictionary stored() const {
    return settingsStore()
        .accessSettingsByDevicePidUnitId(connected->modelId(), connected->unitId())
        .value_or(plist::Dictionary());
  }
  // (name, current) of each stored slot.
  std::vector<std::pair<std::string, bool>> storedSlots() const {
    std::vector<std::pair<std::string, bool>> slots;
    const plist::Dictionary settings = stored();
    const plist::Value* list = settings.get("hostsInfo");
    if (!list || !list->asArray()) return slots;
    for (const auto& entry : *list->asArray())
      slots.emplace_back(entry.asDict()->getString("Name"), entry.asDict()->getBool("IsCurrentHost"));
    return slots;
  }
  void command(QB1815FeatureImplementation* impl, plist::Dictionary block) {
    impl->setupDevicePidDictContext({}, plist::Dictionary{{"CommandBlock", std::move(block)}}, 0);
  }

  std::shared_ptr<sim::Guarded<sim::HostSlots>> hosts = std::make_shared<sim::Guarded<sim::HostSlots>>();
};

TEST_F(HostsInfoScenario, SlotsStoredAndThisComputersSystemWritten) {
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  EXPECT_EQ(impl->defaultFeatureSettings(nullptr), plist::Dictionary{});
  using Slots = std::vector<std::pair<std::string, bool>>;
  EXPECT_EQ(storedSlots(), (Slots{{"Desk A", false}, {"old name", true}, {"", false}}));
  const sim::HostSlot slot = hosts->get().slots[1];
  EXPECT_EQ(slot.osType, 3);
  EXPECT_EQ(slot.osMajor, 6);
  EXPECT_EQ(slot.osMinor, 1);
  EXPECT_EQ(slot.osPatch, 7);
  // A mouse on USB keeps its slot's name.
  EXPECT_EQ(slot.name, "old name");
  // The stored slots describe the current host as the feature services tell this
  // computer's system, whatever the kernel here.
  const plist::Dictionary settings = stored();
  const plist::Value* list = settings.get("hostsInfo");
  ASSERT_TRUE(list && list->asArray() && list->asArray()->size() == 3u);
  const plist::Dictionary& current = *(*list->asArray())[1].asDict();
  EXPECT_EQ(current.getString("OSVersion"), "6.1.7");
  EXPECT_EQ(current.getInteger("OSKind"), 3);
  EXPECT_EQ((*list->asArray())[0].asDict()->getString("OSVersion"), "");

  // Disconnected: the slots stay, none current.
  impl->onDisconnected();
  EXPECT_EQ(storedSlots(), (Slots{{"Desk A", false}, {"old name", false}, {"", false}}));
  // Setups without the feature leave a pending command alone.
  settingsStore().updateSettingsByDevicePidUnitIdPreferences(
      connected->modelId(), connected->unitId(),
      plist::Dictionary{{"CommandBlock", plist::Dictionary{{"Command", "DeleteHost"}, {"Index", 0}}}});
  impl->setupDevicePidDictContext({}, stored(), 0);
  const plist::Dictionary afterwards = stored();
  ASSERT_TRUE(afterwards.getDict("CommandBlock"));
  EXPECT_EQ(afterwards.getDict("CommandBlock")->size(), 2u);
}

// The stored systems' names are the translations of the feature services' texts: empty
// text for a system without one.
TEST_F(HostsInfoScenario, SystemNamesAreTheTranslationsOfTheServicesTexts) {
  services->translations = {{"Platform_Linux", "Linux (hier)"}};
  ASSERT_TRUE(connectMouse());
  const plist::Dictionary settings = stored();
  const plist::Value* list = settings.get("hostsInfo");
  ASSERT_TRUE(list && list->asArray() && list->asArray()->size() == 3u);
  EXPECT_EQ((*list->asArray())[1].asDict()->getString("OSName"), "Linux (hier)");  // this computer's
  EXPECT_EQ((*list->asArray())[0].asDict()->getString("OSName", "unset"), "");
}

TEST_F(HostsInfoScenario, CommandsRunOnceAndAreEmptied) {
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  struct Case {
    const char* what;
    plist::Dictionary block;
    std::vector<std::string> names;
  } cases[] = {
      {"rename", {{"Command", "SetHostName"}, {"Index", 0}, {"Name", "Studio"}}, {"Studio", "old name", ""}},
      {"rename without a name: nothing", {{"Command", "SetHostName"}, {"Index", 0}}, {"Studio", "old name", ""}},
      {"swap", {{"Command", "SwapHosts"}, {"FromIndex", 0}, {"ToIndex", 1}}, {"old name", "Studio", ""}},
      {"swap without a target: nothing", {{"Command", "SwapHosts"}, {"FromIndex", 0}}, {"old name", "Studio", ""}},
      {"delete", {{"Command", "DeleteHost"}, {"Index", 1}}, {"old name", "", ""}},
      {"an unknown command: nothing", {{"Command", "Format"}}, {"old name", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    command(impl, c.block);
    std::vector<std::string> names;
    for (const auto& slot : hosts->get().slots) names.push_back(slot.name);
    EXPECT_EQ(names, c.names);
    const plist::Dictionary settings = stored();
    const plist::Dictionary* block = settings.getDict("CommandBlock");
    ASSERT_TRUE(block);
    EXPECT_TRUE(block->empty());
    ASSERT_EQ(storedSlots().size(), 3u);
    EXPECT_EQ(storedSlots()[0].first, c.names[0]);
  }
}

TEST_F(HostsInfoScenario, SlotNamedAfterTheComputer) {
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  // The same name: nothing written.
  services->computer = "old name";
  impl->setHostNameFromComputerName(impl->refreshDeviceSettingsWithLatestHostInfo());
  EXPECT_EQ(hosts->get().slots[1].name, "old name");
  // Another: written as it is, and stored.
  services->computer = "Made-up Desk (2)";
  impl->setHostNameFromComputerName(impl->refreshDeviceSettingsWithLatestHostInfo());
  EXPECT_EQ(hosts->get().slots[1].name, "Made-up Desk (2)");
  EXPECT_EQ(storedSlots()[1].first, "Made-up Desk (2)");
  // No slots: nothing.
  impl->setHostNameFromComputerName(std::nullopt);
  // The current host beyond the slots: nothing.
  services->computer = "Elsewhere";
  impl->setHostNameFromComputerName(plist::Array{plist::Dictionary{{"Name", "x"}}});
  EXPECT_EQ(hosts->get().slots[1].name, "Made-up Desk (2)");

  std::int32_t index = -1;
  EXPECT_TRUE(impl->hasHostNameOutCurrentHostIndex("made-up-desk-2", &index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(impl->hasHostNameOutCurrentHostIndex("studio", nullptr));
}

TEST(HostName, CompliantForm) {
  struct Case {
    const char* name;
    const char* compliant;
  } cases[] = {{"My Mac (2)", "My-Mac-2"}, {"desk_01.local", "desk01local"}, {"", ""}, {"Caf\xC3\xA9 PC", "Caf\xC3\xA9-PC"}};
  for (const auto& c : cases) EXPECT_EQ(QB1815FeatureImplementation::compliantHostName(c.name), c.compliant) << c.name;
}

}  // namespace
