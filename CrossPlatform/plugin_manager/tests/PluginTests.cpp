// Version 1 packages laid out in a temporary folder: "defaults.json" and "tools.json", the
// identity, the served applications, and the tool and task searches, which ignore the model.

#include "CrossPlatform/plugin_manager/src/Plugin.h"

#include <gtest/gtest.h>

#include "CrossPlatform/plugin_manager/src/PluginPackageException.h"
#include "CrossPlatform/plugin_manager/tests/ManifestFixtures.h"
#include "CrossPlatform/plugin_manager/tests/PackageFolderFixture.h"

namespace plugin_test {
namespace {

// The fixture tests write manifests into a temporary package folder and then construct a Plugin
// from it, so a file has to be on disk before Load() is called. Results are read back through the
// plugin's queries for identity, application paths, tools and tasks. A search that fails returns a
// default value, so several tests also count log lines to tell a failure from an ordinary negative
// answer. The package folder test compares path text alone.
class PluginTest : public TemporaryFolderTest {
 protected:
  std::unique_ptr<Plugin> Load() { return std::make_unique<Plugin>(PackageGUID(), PluginsFolder()); }
};

TEST(PackageFolder, IsAbsoluteWhateverThePluginsFolderLooksLike) {
  // Each row pairs a plugins folder with the absolute prefix expected from it. Backslashes turn
  // into slashes, missing leading and trailing slashes are added, and runs of slashes collapse
  // into one, so "//a///b" becomes "/a/b/". An empty folder gives the root.
  const std::pair<std::string, std::string> rows[] = {
      {"plugins\\dir", "/plugins/dir/"},
      {"/usr/share/corvane/Plugins/", "/usr/share/corvane/Plugins/"},
      {"//a///b", "/a/b/"},
      {"", "/"},
  };
  for (const auto& [plugins, folder] : rows)
    EXPECT_EQ(PackageFolder(PackageGUID(), plugins).Path({"Manifest", "defaults.json"}),
              folder + kPackageGUIDText + "/Manifest/defaults.json")
        << plugins;
}

TEST_F(PluginTest, DefaultsJsonThatCannotBeReadStopsTheLoad) {
  EXPECT_THROW(Load(), PluginPackageException);  // no package at all
  // The third text is well-formed JSON and fails on size: the name alone is 1,048,576 characters,
  // so the text around it takes the file past 1 MiB.
  for (const std::string& defaults : {std::string("{\"info\": "), std::string("null"),
                                      "{\"info\": {\"name\": \"" + std::string(1024 * 1024, 'x') + "\"}}"}) {
    WriteManifest("defaults.json", defaults);
    // The failure text is cut to 20 characters, as the oversized input would otherwise be printed
    // whole.
    EXPECT_THROW(Load(), PluginPackageException) << defaults.substr(0, 20);
  }
}

TEST_F(PluginTest, IdentityIsReadAsFarAsInfoAllows) {
  struct Row {
    const char* what;
    std::string defaults;
    std::string executable, name, publisher, version;
  };
  // The order of reading shows in the second row: "mac_bundle" is read before "name", and
  // "publisher" and "version" after it. A missing name ends the reading, so the executable is kept
  // while the publisher stays "Unknown" and the version stays empty, although both are in the
  // file.
  const Row rows[] = {
      {"full", R"({"info": {"mac_bundle": "Sketcher", "name": "Sketcher", "publisher": "Maker", "version": "2"}})",
       "Sketcher", "Sketcher", "Maker", "2"},
      {"no name: read no further", R"({"info": {"mac_bundle": "Sketcher", "publisher": "Maker", "version": "2"}})",
       "Sketcher", "", "Unknown", ""},
      {"an array", R"([1, 2])", "", "", "Unknown", ""},
      {"name an object", R"({"info": {"name": {"text": "x"}}})", "", "", "Unknown", ""},
  };
  for (const Row& row : rows) {
    WriteManifest("defaults.json", row.defaults);
    // The recorder has to exist before Load(), because the line counted below is written during
    // the load.
    LogLines log;
    auto plugin = Load();
    EXPECT_EQ(plugin->ExecutableName(), row.executable) << row.what;
    EXPECT_EQ(plugin->PluginName(), row.name) << row.what;
    EXPECT_EQ(plugin->publisherName(), row.publisher) << row.what;
    EXPECT_EQ(plugin->version(), row.version) << row.what;
    // A document that parses but has no usable name costs one logged exception and the load still
    // succeeds, unlike a file that cannot be parsed.
    EXPECT_EQ(log.Count("Caught RapidJsonUtils Exception: "), row.name.empty() ? 1 : 0) << row.what;
    // None of the rows has "mac_paths", so the version does not matter and the answer falls back
    // to the executable name, which may be empty.
    EXPECT_EQ(plugin->ExecutablePathForVersion("13"), row.executable) << row.what;
    EXPECT_EQ(plugin->GetProfileApplicationPathCount(), 0) << row.what;
    // No row supplies an API version or a model, so these two values are fixed for version 1
    // packages.
    EXPECT_EQ(plugin->apiVersion(), "1.0");
    EXPECT_EQ(plugin->GetSupportedDevices(), std::vector<IPlugin::ModelId>{0x6B350});
    EXPECT_TRUE(plugin->InfoManifest().Wrapped().IsNull());
    EXPECT_EQ(plugin->InfoManifestPath(), "");
    // Model 7 is not the supported one and still gets the same paths. "tools.json" is not written
    // in this test, so a path returned here does not mean that the file exists.
    EXPECT_EQ(plugin->DefaultsManifestPath(7), ManifestFolder() + "/defaults.json");
    EXPECT_EQ(plugin->ToolsManifestPath(7), ManifestFolder() + "/tools.json");
  }
}

TEST_F(PluginTest, WithoutToolsJsonEverySearchGivesItsDefault) {
  WriteManifest("defaults.json", R"({"info": {"name": "Sketcher"}})");
  auto plugin = Load();
  LogLines log;
  // Starts as true so that the check for false proves the failed search wrote to it.
  bool found = true;
  EXPECT_FALSE(plugin->ValidToolId(0, "Brush"));
  EXPECT_FALSE(plugin->HasTask(0, "grow"));
  EXPECT_EQ(plugin->TaskIdForToolOption(0, "Brush", "Size"), 0);
  EXPECT_EQ(plugin->TaskIdForTaskName(0, "grow", found), 0);
  EXPECT_FALSE(found);
  // One line for each of the four searches above: each handles its own failure, and the next one
  // still runs.
  EXPECT_EQ(log.Count("Caught RapidJsonUtils Exception: "), 4);
  EXPECT_TRUE(plugin->ToolsManifest(0).Wrapped().IsNull());
}

TEST_F(PluginTest, SearchesIgnoreTheModelAndOptionMacParams) {
  WriteManifest("defaults.json", R"({"info": {"name": "Sketcher"}})");
  WriteManifest("tools.json", kTools);
  auto plugin = Load();
  struct Row {
    std::string tool, option;
    bool ratchet, builtin;
    int taskId;
  };
  const Row rows[] = {
      {"Brush", "Size", true, true, 12},
      {"Brush", "Flow", false, false, 16},  // version 1 reads no "mac_params"
      {"Eraser", "Hardness", false, false, 0},
      {"Brush", "Smudge", false, false, 0},
  };
  // The same rows must hold for model 0 and for the supported model.
  for (const IPlugin::ModelId model : {IPlugin::ModelId{0}, IPlugin::ModelId{0x6B350}})
    for (const Row& row : rows) {
      EXPECT_EQ(plugin->RatchetMode(model, row.tool, row.option), row.ratchet) << row.tool << "/" << row.option;
      EXPECT_EQ(plugin->HasBuiltinAction(model, row.tool, row.option), row.builtin) << row.tool << "/" << row.option;
      EXPECT_EQ(plugin->TaskIdForToolOption(model, row.tool, row.option), row.taskId) << row.tool << "/" << row.option;
    }
  bool found = false;
  EXPECT_EQ(plugin->TaskIdForTaskName(3, "grow", found), 12);
  EXPECT_TRUE(found);
  EXPECT_TRUE(plugin->RatchetModeForTaskName(3, "grow"));
  // The id of "bad" does not convert to a number, yet the task exists, since only its name is
  // compared.
  EXPECT_TRUE(plugin->HasTask(3, "bad"));
  EXPECT_TRUE(plugin->ValidToolId(3, "Eraser"));
}

TEST_F(PluginTest, ApplicationEntriesApplyByMajorVersion) {
  MakeFolder("Applications/Sketcher 10.app");
  // The link target is relative to the link's own folder, so it resolves to the folder made just
  // above.
  MakeLink("Applications/Sketcher.app", "Sketcher 10.app");
  WriteManifest("defaults.json", R"({"info": {"name": "Sketcher", "mac_bundle": "Sketcher", "mac_paths": [
      {"path": ")" + Path("Applications/Sketcher.app") + R"(", "mac_minimum_supported_version": "10.0"},
      {"path": "/Applications/Sketcher 12.app", "mac_minimum_supported_version": "12.1", "name_suffix": " 12"},
      {"path": "/Applications/Sketcher 14.app", "mac_minimum_supported_version": "14"},
      {"path": "/Applications/Sketcher Beta.app", "mac_minimum_supported_version": ""}]}})");
  auto plugin = Load();
  struct Row {
    std::string version, path;
    int disablingLines;
  };
  // Major numbers are compared and the last entry that is met wins. For "13.2.1", 13 meets 10 and
  // 12 but not 14, which gives the second path and one log line. For "9" three entries fail and
  // the bundle name is returned. The entry with an empty minimum is passed over without a log
  // line.
  const Row rows[] = {
      {"13.2.1", "/Applications/Sketcher 12.app", 1},
      {"9", "Sketcher", 3},
      {"10", Path("Applications/Sketcher 10.app"), 2},
  };
  for (const Row& row : rows) {
    LogLines log;
    EXPECT_EQ(plugin->ExecutablePathForVersion(row.version), row.path) << row.version;
    EXPECT_EQ(log.Count("Disabling Plugin, App version"), row.disablingLines) << row.version;
  }
  std::string path, suffix;
  EXPECT_TRUE(plugin->ExecutablePathAtIndex(1, path, suffix));
  EXPECT_EQ(suffix, " 12");
  // The entry was written with the link's path but matches by the folder the link leads to.
  EXPECT_TRUE(plugin->HasExecutablePath(Path("Applications/Sketcher 10.app")));
  EXPECT_EQ(plugin->GetProfileApplicationPathCount(), 4);
}

TEST_F(PluginTest, AMinimumOfLettersCountsAsZero) {
  WriteManifest("defaults.json", R"({"info": {"name": "Sketcher", "mac_bundle": "Sketcher", "mac_paths": [
      {"path": "/Applications/Sketcher Beta.app", "mac_minimum_supported_version": "beta"}]}})");
  // Unlike an empty minimum, "beta" keeps the entry in play: it converts to 0, and 1 meets 0.
  EXPECT_EQ(Load()->ExecutablePathForVersion("1"), "/Applications/Sketcher Beta.app");
}

}  // namespace
}  // namespace plugin_test
