// The catalogue as the window builds it: through its agent link over a private bus, from the
// shared fake agent (the real settings-interface server) with plug-in rows of the test's
// own. The agent decides presence from the application files and the unit's profiles, and
// admission from its white list and developer mode.

#include <gtest/gtest.h>

#include <QImage>

#include <fstream>

#include "Mac/Daemon/app/tests/FakeDeviceObject.h"
#include "Mac/PreferencePane/Onboarding/DaemonProxyTourAgent.h"
#include "Mac/PreferencePane/Onboarding/Tours/TourPluginCatalogue.h"
#include "Mac/PreferencePane/Onboarding/Tours/tests/ServedPluginRows.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"
#include "Platform/ipc/DaemonAccessClient.h"

namespace onboarder::tours {
namespace {

constexpr std::uint32_t kModel = 0x2B030;
constexpr std::uint32_t kUnit = 0x1A2B3C4D;
constexpr const char* kPhotoshop = "b230b36c-c624-40e3-a120-5486fdf4df0e";
constexpr const char* kChrome = "26f0bda7-7562-4c58-8a25-ddb00e9ebabd";
constexpr const char* kTool = "0b1c2d3e-4f50-4a6b-8c7d-8e9fa0b1c2d3";

// Runs the same catalogue twice against one agent, first with developer mode off and then on. With
// it off, the four rows of this model make two records: the two kPhotoshop rows share one GUID and
// become one, kChrome is the other, and kTool is left out.
TEST(CatalogueOnTheAgent, RowsPresenceAndAdmissionAsTheAgentAnswers) {
  // Must come before ServedPluginRows is made, since that constructs the private bus; the skip
  // returns from the test at once with the reason.
  if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  testing::ServedPluginRows served;
  const std::string apps = (served.folder / "apps").string();
  std::filesystem::create_directories(apps);
  std::ofstream(apps + "/photoshop") << "#!/bin/sh\n";
  std::ofstream(apps + "/tool") << "#!/bin/sh\n";
  std::ofstream(apps + "/chrome") << "#!/bin/sh\n";
  // The last row belongs to another model and must not be counted, so four rows are in play. The
  // second row's path does not exist, yet its plug-in counts as found through the first row.
  served.rows->rows = {{kModel, kPhotoshop, apps + "/photoshop", "Photoshop"},
                       {kModel, kPhotoshop, "/nonexistent/photoshop-beta", "Photoshop Beta"},
                       {kModel, kChrome, apps + "/chrome", "Chrome"},
                       {kModel, kTool, apps + "/tool", "Tool"},
                       {0x6B023, kChrome, "/nonexistent/other", "Other model"}};
  served.rows->whiteListed = {kPhotoshop, kChrome};
  served.rows->publishers = {{kPhotoshop, "Made-up Studio"}, {kTool, "Someone"}};

  agent::testing::FakeDeviceObject device;
  device.model = device.product = kModel;
  device.unit = kUnit;
  device.extended = 1;
  device.path = "sim:receiver/1";
  device.name = "Made-up Mouse";
  device.identity = agent::testing::FakeDeviceObject::TypeAndName{3, device.name};
  served.agent.onLoop([&] {
    served.agent.rig().devices.servedModelIds.insert(kModel);
    served.agent.rig().api->addDevice(device);
  });
  // The unit holds Chrome's profile already.
  ipc::DaemonAccessClient client(served.bus.address());
  // The profile data is keyed by the same application path that the row carries and names the same
  // GUID. From this the agent reports kChrome as existing, and kPhotoshop, which has no entry, as
  // merely found.
  client.setDeviceSettingsUnitIdSettings(
      kModel, kUnit,
      plist::Dictionary{{"profiles", plist::Value::dict({{"profileData", plist::Value::dict({{apps + "/chrome",
                                                                                             plist::Value::dict({{"pluginGUID", kChrome}})}})}})}});

  TourPluginCatalogueContext context;
  context.deviceModelId = kModel;
  context.deviceUnitId = kUnit;
  context.icons.questionMark = [] { return std::optional<QImage>(QImage(2, 2, QImage::Format_ARGB32)); };
  std::vector<std::string> existing;
  context.pluginAlreadyInstalled = [&](const std::string& app, const std::optional<std::string>&) {
    existing.push_back(app);
  };
  prefpane::DaemonProxyTourAgent agent(served.link);
  // Drops what was recorded during the set-up, so that the call counts below belong to the first
  // build alone.
  served.agent.clearCalls();
  auto list = TourPluginCatalogue(context).pluginsToScanFor(agent);
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 2u);  // the unsigned tool is not admitted outside developer mode
  EXPECT_EQ((*list)[0]->pluginGUID(), kPhotoshop);
  EXPECT_EQ((*list)[0]->appBundle(), "photoshop");
  EXPECT_TRUE((*list)[0]->appFound());
  EXPECT_FALSE((*list)[0]->existingProfile());
  EXPECT_EQ((*list)[0]->values.getString("publisher"), "Made-up Studio");
  EXPECT_EQ((*list)[1]->pluginGUID(), kChrome);
  EXPECT_TRUE((*list)[1]->existingProfile());
  // Compared before the second build, which would report through the same callback into the same
  // vector.
  EXPECT_EQ(existing, std::vector<std::string>{"chrome"});
  // One row call past the last, one presence call per plug-in, one developer-mode call per record.
  EXPECT_EQ(served.agent.recordedCalls("getPluginInfoAtIndexWithModelId").size(), 5u);
  EXPECT_EQ(served.agent.recordedCalls("isPluginInstalledForModelIdUnitIdMatchGUID").size(), 3u);
  EXPECT_EQ(served.agent.recordedCalls("isDeveloperMode").size(), 3u);

  served.agent.onLoop([&] { served.rows->developerMode = true; });
  list = TourPluginCatalogue(context).pluginsToScanFor(agent);
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ((*list)[2]->pluginGUID(), kTool);
  // The default is true, so a false result proves that the record holds the key.
  EXPECT_FALSE((*list)[2]->values.getBool("whitelisted", true));
  EXPECT_EQ((*list)[2]->values.getString("publisher"), "(Signed) Someone");
}

// No answer from the agent gives an empty optional, which callers can tell apart from a list with
// no plug-ins in it.
TEST(CatalogueOnTheAgent, WithoutTheAgentThereIsNoCatalogue) {
  prefpane::testing::NoAgentLink noAgent;
  prefpane::DaemonProxyTourAgent agent(noAgent.link);
  EXPECT_FALSE(TourPluginCatalogue(TourPluginCatalogueContext{}).pluginsToScanFor(agent).has_value());
}

}  // namespace
}  // namespace onboarder::tours
