// The three Fn-inversion implementations against simulated keyboards: the setting is
// written negated and only when it changed; Fn lock toggled on a per-host keyboard, or a
// keyboard connecting in another state, changes the setting (stored, the settings window
// told, the notice on its family for a toggle the keyboard reported) and the next setup
// writes nothing; a refused write is redone at the next setup; an unreadable state leaves
// the setting alone.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>

#include "Mac/Daemon/features/QB40A0FeatureImplementation.h"
#include "Mac/Daemon/features/QB40A2FeatureImplementation.h"
#include "Mac/Daemon/features/QB40A3FeatureImplementation.h"
#include "Mac/Daemon/features/tests/FeatureScenarioRig.h"
#include "Simulator/FnInversionFeatures.h"

namespace {

class FnInversionScenario : public agent_testing::FeatureScenarioRig {
 protected:
  FnInversionScenario() : FeatureScenarioRig("fn-inversion") {}

  // A keyboard of product `pid` with the feature; requests of `function` to it fail
  // while `failing` holds.
  Model keyboard(const sim::VextorFeature& feature, std::uint16_t pid = 0x4082) {
    Model model = makeModel(pid, {feature});
    sim::VextorDevice* device = model.device.get();
    auto failing = failFunction;
    const uint16_t id = feature.id;
    model.device->setRequestHook([device, failing, id](std::span<const uint8_t> request) -> std::optional<sim::Bytes> {
      if (request.size() < 4 || *failing < 0) return std::nullopt;
      if (request[2] != device->indexOf(id) || (request[3] >> 4) != *failing) return std::nullopt;
      return device->makeError(request, sim::vextor::Error::HwError);
    });
    return model;
  }
  bool inverted() const { return fn->get().hosts[0].state; }
  void setInverted(bool state) {
    fn->change([&](sim::FnInversionState& s) { s.hosts[0].state = state; });
  }
  static plist::Dictionary standardKeys(bool on) { return plist::Dictionary{{"useFKeysAsStandard", on}}; }
  std::optional<bool> storedSetting() const {
    const auto stored =
        settingsStore().accessSettingsByDevicePidUnitId(connected->modelId(), connected->unitId());
    if (!stored || !stored->contains("useFKeysAsStandard")) return std::nullopt;
    return stored->getBool("useFKeysAsStandard");
  }

  std::shared_ptr<sim::Guarded<sim::FnInversionState>> fn = std::make_shared<sim::Guarded<sim::FnInversionState>>();
  std::shared_ptr<std::atomic<int>> failFunction = std::make_shared<std::atomic<int>>(-1);
};

// One class's setup rounds, as the device object drives them.
class FnInversionSetup : public FnInversionScenario,
                         public ::testing::WithParamInterface<std::pair<int, sim::VextorFeature (*)(
                             std::shared_ptr<sim::Guarded<sim::FnInversionState>>)>> {};

TEST_P(FnInversionSetup, SettingIsWrittenNegatedAndOnlyWhenItChanged) {
  const auto [featureId, makeFeature] = GetParam();
  Model model = keyboard(makeFeature(fn));
  auto object = connect(model);
  ASSERT_TRUE(object);
  auto* impl = object->getFeatureImplementationForFeatureID(featureId);
  ASSERT_TRUE(impl);
  impl->onConnected(false);
  EXPECT_EQ(impl->defaultFeatureSettings(nullptr), standardKeys(false));

  impl->setupDevicePidDictContext({}, standardKeys(false), 0);
  EXPECT_TRUE(inverted());
  impl->setupDevicePidDictContext({}, standardKeys(true), 0);
  EXPECT_FALSE(inverted());
  // Unchanged: nothing written over the device's own change.
  setInverted(true);
  impl->setupDevicePidDictContext({}, standardKeys(true), 0);
  EXPECT_TRUE(inverted());
  // A connection that did not keep the settings: written again.
  impl->onDisconnected();
  impl->onConnected(false);
  setInverted(true);
  impl->setupDevicePidDictContext({}, standardKeys(true), 0);
  EXPECT_FALSE(inverted());
  // A setup without the setting writes nothing, and the next one with it writes.
  setInverted(true);
  impl->setupDevicePidDictContext({}, plist::Dictionary{}, 0);
  EXPECT_TRUE(inverted());
  impl->setupDevicePidDictContext({}, standardKeys(true), 0);
  EXPECT_FALSE(inverted());
}

INSTANTIATE_TEST_SUITE_P(EachVersion, FnInversionSetup,
                         ::testing::Values(std::make_pair(0x40A0, &sim::fnInversionFeature),
                                           std::make_pair(0x40A2, &sim::fnInversionDefaultFeature),
                                           std::make_pair(0x40A3, &sim::fnInversionHostsFeature)));

TEST_F(FnInversionScenario, RefusedWriteIsRedoneAtTheNextSetup) {
  Model model = keyboard(sim::fnInversionHostsFeature(fn));
  auto* impl = connectedImplementation<QB40A3FeatureImplementation>(model);
  ASSERT_TRUE(impl);
  impl->onConnected(false);
  *failFunction = 1;
  impl->setupDevicePidDictContext({}, standardKeys(false), 0);
  EXPECT_FALSE(inverted());
  *failFunction = -1;
  impl->setupDevicePidDictContext({}, standardKeys(false), 0);
  EXPECT_TRUE(inverted());
}

TEST_F(FnInversionScenario, FnLockOnTheKeyboardBecomesTheSetting) {
  Model model = keyboard(sim::fnInversionHostsFeature(fn), 0xB363);  // model 0x2B363: shows the notice
  auto* impl = connectedImplementation<QB40A3FeatureImplementation>(model, 0xB363);
  ASSERT_TRUE(impl);
  ASSERT_EQ(connected->modelId(), 0x2B363u);
  store(connected->modelId(), connected->unitId(), standardKeys(true));
  impl->onConnected(false);  // the device agrees with the setting: nothing changes
  impl->setupDevicePidDictContext({}, standardKeys(true), 0);
  agent->calls.clear();
  agent->notificationData.clear();
  services->notices.clear();

  // Fn lock pressed: the keyboard reports inversion on.
  setInverted(true);
  const uint8_t report[] = {0x00, 0x01, 0x00, 0x00};  // host, state, default, capabilities
  send(model.device->makeReport(model.device->indexOf(sim::kFeatureFnInversionHosts), 0x00, report));
  ASSERT_TRUE(runMainUntil([&] { return !services->notices.empty(); }));
  EXPECT_EQ(storedSetting(), false);
  ASSERT_EQ(agent->callsStartingWith("notification 7").size(), 1u);
  EXPECT_EQ(agent->notificationData.back(), standardKeys(false));
  EXPECT_EQ(services->notices.back().kind, QBFeatureNotice::Kind::FunctionalLock);
  EXPECT_EQ(services->notices.back().value, 0);

  // The next setup with the new setting writes nothing back.
  setInverted(false);
  impl->setupDevicePidDictContext({}, standardKeys(false), 0);
  EXPECT_FALSE(inverted());
}

// A keyboard of the notice family connecting with inversion on while the setting says
// standard keys: nobody pressed Fn lock, so no notice.
TEST_F(FnInversionScenario, KeyboardConnectingInAnotherStateWinsUnlessItCannotBeRead) {
  setInverted(true);
  Model model = keyboard(sim::fnInversionHostsFeature(fn), 0xB363);
  auto* impl = connectedImplementation<QB40A3FeatureImplementation>(model, 0xB363);
  ASSERT_TRUE(impl);
  ASSERT_EQ(connected->modelId(), 0x2B363u);
  struct Case {
    const char* what;
    bool readFails;
    bool settingAfter;
    std::size_t told;
  } cases[] = {
      {"state unreadable: the setting stays", true, true, 0},
      {"the device wins", false, false, 1},
      {"the setting now agrees: nobody told again", false, false, 1},
  };
  store(connected->modelId(), connected->unitId(), standardKeys(true));
  agent->calls.clear();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    *failFunction = c.readFails ? 0 : -1;
    impl->onDisconnected();
    impl->onConnected(false);
    EXPECT_EQ(storedSetting(), c.settingAfter);
    EXPECT_EQ(agent->callsStartingWith("notification 7").size(), c.told);
  }
  EXPECT_TRUE(services->notices.empty());
}

TEST(FnInversionDefaults, PerClassAndModel) {
  struct Case {
    std::uint32_t model;
    bool a0, a2, a3;
  } cases[] = {{0x6B34D, false, false, true}, {0x2B363, false, false, false}, {0x24082, false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    EXPECT_EQ(QB40A0FeatureImplementation::defaultUseFKeysAsStandard(c.model), c.a0);
    EXPECT_EQ(QB40A2FeatureImplementation::defaultUseFKeysAsStandard(c.model), c.a2);
    EXPECT_EQ(QB40A3FeatureImplementation::defaultUseFKeysAsStandard(c.model), c.a3);
  }
}

}  // namespace
