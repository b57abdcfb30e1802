// The device objects' and the settings interface's plug-in questions answered by the host
// over a package of the test's own (not signed: found by application path only in
// developer mode).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "Mac/Daemon/plugins/PluginManagerDeviceQueries.h"
#include "Mac/Daemon/plugins/PluginManagerServerQueries.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace agent {
namespace {

constexpr const char* kGUID = "2f4e6a8c-1b3d-4f5a-8c7e-9d0b1a2c3e4f";
constexpr const char* kSketcher = "/opt/sketcher/bin/sketcher";

// Both adapters wrap the same manager_, so a switch made through one is seen by the other. Members
// are built in declaration order: loop_ before the manager that takes it, and manager_ before the
// two adapters that refer to it.
class PluginManagerDeviceQueriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, which is why the pattern sits in a writable
    // string and root_ is taken from it only afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-queries-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    const std::string manifest = root_ + "/SDK/" + kGUID + "/Manifest/";
    std::filesystem::create_directories(manifest);
    std::filesystem::create_directories(root_ + "/Plugins");
    // Two paths under one GUID make two application profiles, index 0 and index 1, and only the
    // second has a suffix. Each temporary stream closes at the end of its statement, so the
    // manifest is complete on disk before Initialize runs.
    std::ofstream(manifest + "info.json") << R"({"GUID": ")" << kGUID << R"(", "info": {"name": "Sketcher",
      "api_version": "2.0", "mac_paths": [{"path": "/opt/sketcher/bin/sketcher"},
      {"path": "/opt/sketcher/bin/sketcher-beta", "name_suffix": "Beta"}]}})";
    std::ofstream(manifest + "defaults_6b350.json") << "{}";
    // The model is part of the file name in lower-case hex: a query for "tools.json" with model
    // 0x6B350 is answered from tools_6b350.json.
    std::ofstream(manifest + "tools_6b350.json")
        << R"({"tools": [], "tasks": [{"name": "grow", "mac_id": 23, "delay": 300}]})";
    manager_.Initialize(root_ + "/Plugins", nullptr, root_ + "/SDK");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::string root_;
  runloop::ManualRunLoop loop_;  // the host's main loop (its dial is not turned here)
  PluginManager manager_{host_clock::MonotonicMilliseconds, loop_};
  PluginManagerDeviceQueries queries_{manager_};
  PluginManagerServerQueries server_{manager_};
};

TEST_F(PluginManagerDeviceQueriesTest, AnswersFromTheHost) {
  // Asked before developer mode is switched on, because the same path is found right after it.
  EXPECT_EQ(queries_.HasPluginWithExecutablePath(kSketcher), std::nullopt);
  manager_.EnableDeveloperMode(true);
  const auto info = queries_.HasPluginWithExecutablePath(kSketcher);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->friendlyName, "Sketcher");
  EXPECT_EQ(info->guid, kGUID);
  EXPECT_FALSE(info->whitelisted);
  EXPECT_FALSE(info->native);
  // Being found by path and being registered are separate questions: the package is known here,
  // but nothing in this test registers a plug-in.
  EXPECT_FALSE(queries_.HasRegisteredPluginWithExecutablePath(kSketcher));

  // Two paths give the valid indexes 0 and 1, so index 2 below is the first one past the end and
  // yields no value.
  EXPECT_EQ(queries_.GetProfileApplicationPathCount(kGUID), 2);
  const auto beta = queries_.GetPluginProfileInfo(kGUID, 1);
  ASSERT_TRUE(beta);
  EXPECT_EQ(beta->applicationPath, "/opt/sketcher/bin/sketcher-beta");
  // The suffix does not change the application name. "Beta" arrives separately as the label, and
  // the name stays that of the package.
  EXPECT_EQ(beta->applicationName, "Sketcher");
  EXPECT_EQ(beta->label, "Beta");
  EXPECT_EQ(queries_.GetPluginProfileInfo(kGUID, 2), std::nullopt);

  // The key path descends into "tasks", picks the array element whose mac_id is 23 and reads its
  // delay, 300. With 24 no element matches, so the answer is no value rather than 0.
  EXPECT_EQ(queries_.ManifestIntValue("tools.json", 0x6B350, kGUID, {"tasks", "[mac_id=23] delay"}), 300);
  EXPECT_EQ(queries_.ManifestIntValue("tools.json", 0x6B350, kGUID, {"tasks", "[mac_id=24] delay"}), std::nullopt);
  EXPECT_EQ(queries_.TaskNameForTaskId(kGUID, 0x6B350, 23), "grow");
  // Texts that are no GUID find nothing.
  for (const char* guid : {"", "not-a-guid"}) {
    EXPECT_EQ(queries_.GetProfileApplicationPathCount(guid), 0) << guid;
    EXPECT_EQ(queries_.GetPluginProfileInfo(guid, 0), std::nullopt) << guid;
    EXPECT_EQ(queries_.ManifestIntValue("tools.json", 0x6B350, guid, {"tasks"}), std::nullopt) << guid;
    EXPECT_EQ(queries_.TaskNameForTaskId(guid, 0x6B350, 23), "") << guid;
  }
}

TEST_F(PluginManagerDeviceQueriesTest, ServerQueriesAnswerFromTheHost) {
  EXPECT_FALSE(server_.isDeveloperMode());
  EXPECT_EQ(server_.pluginWithExecutablePath(kSketcher), std::nullopt);
  // Switched through the server adapter and read back from the manager, which shows that the
  // adapter keeps no mode of its own.
  server_.enableDeveloperMode(true);
  EXPECT_TRUE(manager_.isDeveloperMode());
  EXPECT_EQ(server_.pluginWithExecutablePath(kSketcher), kGUID);

  EXPECT_EQ(server_.manifestFilePath(0x6B350, "tools.json", kGUID),
            root_ + "/SDK/" + kGUID + "/Manifest/tools_6b350.json");
  // SetUp writes manifest files for 6b350 only, so another model gets no path even though the
  // plug-in itself is known.
  EXPECT_EQ(server_.manifestFilePath(0xB023, "tools.json", kGUID), std::nullopt);
  // SetUp creates neither Languages nor Gallery: both paths are answered without the folders being
  // there.
  EXPECT_EQ(server_.pluginLanguagesPath(kGUID), root_ + "/SDK/" + kGUID + "/Languages");
  EXPECT_EQ(server_.pluginGalleryPath(kGUID), root_ + "/SDK/" + kGUID + "/Gallery");
  EXPECT_FALSE(server_.isWhiteListedPluginGUID(kGUID));
  EXPECT_EQ(server_.publisherNameForPluginGUID(kGUID), "Unknown");
  EXPECT_EQ(server_.sessionGUIDForPluginGUID(kGUID), "");  // not registered

  // This index is not tied to a GUID. With a single package in the host, 1 is its second path and
  // 2 is past the end.
  const auto second = server_.pluginProfileInfoAtIndex(1, 0x6B350);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->guid, kGUID);
  EXPECT_EQ(second->path, "/opt/sketcher/bin/sketcher-beta");
  EXPECT_EQ(second->name, "Sketcher");
  EXPECT_EQ(server_.pluginProfileInfoAtIndex(2, 0x6B350), std::nullopt);
  const auto first = server_.pluginApplicationProfile(kGUID, 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->path, kSketcher);
  // The form of "not found" depends on the query: no value for paths and profiles, "Unknown" for
  // the version, false for the white list.
  for (const char* guid : {"", "not-a-guid"}) {
    EXPECT_EQ(server_.manifestFilePath(0x6B350, "tools.json", guid), std::nullopt) << guid;
    EXPECT_EQ(server_.pluginApplicationProfile(guid, 0), std::nullopt) << guid;
    EXPECT_EQ(server_.versionForPluginGUID(guid), "Unknown") << guid;
    EXPECT_FALSE(server_.isWhiteListedPluginGUID(guid)) << guid;
  }
}

}  // namespace
}  // namespace agent
