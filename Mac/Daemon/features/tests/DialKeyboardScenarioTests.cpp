// The dial keyboard's implementation against simulated keyboards: only the dial keyboard
// model with feature 0x4600 gets one; its defaults are the dial settings from the
// manifests, with the Lightroom profiles carried over only from major version 6.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Mac/Daemon/devices/QBPluginHost.h"
#include "Mac/Daemon/features/dial/QB4600DialSettings.h"
#include "Mac/Daemon/features/dial/QB4600_Dev651EImplementation.h"
#include "Mac/Daemon/features/tests/FeatureScenarioRig.h"
#include "Simulator/DialFeature.h"

namespace {

// Manifests in the test's folder; Lightroom's profile paths from a fake plug-in host.
class ManifestServices : public agent_testing::RecordingFeatureServices {
 public:
  std::string folder;
  std::optional<std::string> manifestFilePath(std::uint32_t, const std::string& name, const std::string&) override {
    return folder + "/" + name;
  }
  std::string applicationSupportFolder() override { return folder; }
};
class LightroomHost : public QBPluginHost {
 public:
  std::optional<ProfileInfo> GetPluginProfileInfo(const std::string& guid, int index) override {
    if (guid != QB4600DialSettings::kLightroomPluginGUID || index > 1) return std::nullopt;
    return ProfileInfo{index == 0 ? "/opt/made-up/lightroom-a" : "/opt/made-up/lightroom-b", "Lightroom", ""};
  }
};

class DialKeyboardScenario : public agent_testing::FeatureScenarioRig {
 protected:
  DialKeyboardScenario() : FeatureScenarioRig("dial-keyboard") {}
  void SetUp() override {
    FeatureScenarioRig::SetUp();
    manifests->folder = dataDir + "/manifests";
    std::filesystem::create_directories(manifests->folder);
    std::ofstream(manifests->folder + "/defaults.json")
        << R"({"vantor": {"rotate": {"default_task": "zoom", "tasks": ["zoom", "scrub"]}}})";
    std::ofstream(manifests->folder + "/tools.json") << R"({"tasks": [{"name": "zoom", "mac_id": 304}]})";
    QBFeatureServices::install(manifests);
    QBPluginHost::install(std::make_shared<LightroomHost>());
  }
  void TearDown() override {
    QBPluginHost::install(nullptr);
    FeatureScenarioRig::TearDown();
  }
  // A keyboard with the dial; model id 0x6B350 with transport 6 and product 0xB350.
  QB4600_Dev651EImplementation* connectKeyboard(std::uint16_t transport, std::uint16_t pid) {
    Model model = makeModel(pid, {sim::dialFeature(std::make_shared<sim::Guarded<sim::DialState>>())});
    sim::FirmwareIdentity identity = model.firmware->identity();
    identity.transport = transport;
    model.firmware->swap(identity);
    connected = connect(model, "/sim/usb-1", pid);
    return connected ? implementation<QB4600_Dev651EImplementation>(connected) : nullptr;
  }
  std::shared_ptr<ManifestServices> manifests = std::make_shared<ManifestServices>();
};

TEST_F(DialKeyboardScenario, OnlyTheDialKeyboardModelHasTheImplementation) {
  ASSERT_FALSE(connectKeyboard(2, 0x4082));
  ASSERT_TRUE(connected);
  EXPECT_EQ(connected->modelId(), 0x24082u);
}

TEST_F(DialKeyboardScenario, DefaultsCarryLightroomProfilesOnlyFromVersionSix) {
  auto* impl = connectKeyboard(6, 0xB350);
  ASSERT_TRUE(impl);
  ASSERT_EQ(connected->modelId(), 0x6B350u);
  const plist::Dictionary profiles{
      {"profileData", plist::Dictionary{{"/opt/made-up/lightroom-b", plist::Dictionary{{"settings", plist::Dictionary{}}}}}}};
  struct Case {
    const char* what;
    std::optional<plist::Dictionary> existing;
    bool hasProfiles;
  } cases[] = {
      {"no existing settings", std::nullopt, false},
      {"no profiles", plist::Dictionary{{"settingsMergedVersion", "6.3"}}, false},
      {"profiles of version 7", plist::Dictionary{{"settingsMergedVersion", "7.0"}, {"profiles", profiles}}, false},
      {"profiles of version 6", plist::Dictionary{{"settingsMergedVersion", "6.3"}, {"profiles", profiles}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto defaults = impl->defaultFeatureSettings(c.existing ? &*c.existing : nullptr);
    ASSERT_TRUE(defaults);
    const plist::Dictionary* dial = defaults->getDict("0x4600");
    ASSERT_TRUE(dial);
    EXPECT_EQ(dial->getDict("events")->getDict("rotate")->getInteger("currentAssignment"), 0x130);
    EXPECT_EQ(dial->getDict("taskMappings")->getString("0x7530"),
              std::string(QB4600DialSettings::kDaemonGlobalPluginGUID) + ":scrub");
    EXPECT_EQ(defaults->contains("profiles"), c.hasProfiles);
    if (!c.hasProfiles) continue;
    const plist::Dictionary* data = defaults->getDict("profiles")->getDict("profileData");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->size(), 1u);  // only the Lightroom path that had a profile
    ASSERT_TRUE(data->getDict("/opt/made-up/lightroom-b"));
    EXPECT_TRUE(data->getDict("/opt/made-up/lightroom-b")->getDict("settings"));
  }
}

}  // namespace
