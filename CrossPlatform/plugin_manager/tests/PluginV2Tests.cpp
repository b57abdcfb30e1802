// Version 2 packages laid out in a temporary folder: which files load for which device
// model, the identity in "info.json", and every query over the served applications and the
// tools, options and tasks of a model.

#include "CrossPlatform/plugin_manager/src/PluginV2.h"

#include <gtest/gtest.h>

#include "CrossPlatform/plugin_manager/src/PluginList.h"
#include "CrossPlatform/plugin_manager/src/PluginPackageException.h"
#include "CrossPlatform/plugin_manager/tests/ManifestFixtures.h"
#include "CrossPlatform/plugin_manager/tests/PackageFolderFixture.h"

namespace plugin_test {
namespace {

// These tests write version 2 packages to disk, load them with PluginV2 and query the result by
// device model. A usable "info.json" is required and its absence stops the load, while the tools
// and defaults files of a model may be missing or broken and then only leave that model's searches
// with default answers. A model is tied to its files by the lower-case hexadecimal number in their
// names, so 0x6B350 goes with "tools_6b350.json". The served application tests share one package
// layout, rebuilt before each test.
constexpr IPlugin::ModelId kModel = 0x6B350;
constexpr const char* kInfo = R"({"GUID": "0b6e7a52-3c1d-4e2f-9a8b-7c6d5e4f3a21",
  "info": {"name": "Sketcher", "mac_bundle": "Sketcher", "api_version": "2.0", "version": "3.1"}})";

class PluginV2Test : public TemporaryFolderTest {
 protected:
  // Each call reads the package again, so files have to be written first, and a test may load once
  // more after changing them.
  std::unique_ptr<PluginV2> Load() { return std::make_unique<PluginV2>(PackageGUID(), PluginsFolder()); }
};

TEST_F(PluginV2Test, PerModelFilesAreFoundByTheirNames) {
  WriteManifest("info.json", kInfo);
  struct Row {
    std::string name;
    bool defaults;  // else tools
    IPlugin::ModelId model;
  };
  // The number in a name is hexadecimal and cut to 32 bits: 0x1000000FF loses its top bit and
  // becomes 0xFF. A number too long for 64 bits is taken as all ones before the cut, which leaves
  // 0xFFFFFFFF.
  const Row taken[] = {
      {"defaults_6b350.json", true, 0x6B350},
      {"tools_6b350.json", false, 0x6B350},
      {"defaults_1000000ff.json", true, 0xFF},            // low 32 bits
      {"defaults_fffffffffffffffffff.json", true, 0xFFFFFFFF},  // past 64 bits: all ones
  };
  // An empty object is enough, since the model and the path come from the file name and not from
  // the content.
  for (const Row& row : taken) WriteManifest(row.name, "{}");
  WriteManifest("defaults_6B351.json", "{}");  // upper-case digits: not a model file
  WriteManifest("tools_.json", "{}");
  // Only whole names: the signature covers the ".json" files alone.
  WriteManifest("old-defaults_10.json.bak", "{}");
  // Two model names joined together, which would give model 7 or 8 if a match on part of the name
  // were enough.
  WriteManifest("tools_7.json-defaults_8.json", "{}");
  WriteManifest("defaults_11.json~", "{}");
  MakeFolder(std::string("Plugins/") + kPackageGUIDText + "/Manifest/defaults_99.json");  // a folder
  WriteFile("elsewhere/defaults_55.json", "{}");
  // The link has a proper model name and leads to a readable file, so only its being a link can
  // keep it out.
  MakeLink(std::string("Plugins/") + kPackageGUIDText + "/Manifest/defaults_55.json", Path("elsewhere/defaults_55.json"));

  auto plugin = Load();
  for (const Row& row : taken) {
    const std::string& path = row.defaults ? plugin->DefaultsManifestPath(row.model) : plugin->ToolsManifestPath(row.model);
    EXPECT_EQ(path, ManifestFolder() + "/" + row.name) << row.name;
  }
  // The models come back in rising order and without repeats: 0x6B350 has both a defaults and a
  // tools file and is listed once.
  EXPECT_EQ(plugin->GetSupportedDevices(), (std::vector<IPlugin::ModelId>{0xFF, 0x6B350, 0xFFFFFFFF}));
  EXPECT_EQ(plugin->DefaultsManifestPath(0x6B351), "");
  // These are the numbers inside the rejected names: 7 and 8 from the joined name, 0x10 from the
  // ".bak" file and 0x11 from the one ending in "~".
  for (IPlugin::ModelId model : {0x7u, 0x8u, 0x10u, 0x11u}) {
    EXPECT_EQ(plugin->DefaultsManifestPath(model), "") << model;
    EXPECT_EQ(plugin->ToolsManifestPath(model), "") << model;
  }
  EXPECT_EQ(plugin->DefaultsManifestPath(0x99), "");
  EXPECT_EQ(plugin->DefaultsManifestPath(0x55), "");  // a linked per-model file is not read
  EXPECT_EQ(plugin->InfoManifestPath(), ManifestFolder() + "/info.json");
  EXPECT_EQ(plugin->ManifestPath(), ManifestFolder());
  EXPECT_EQ(plugin->GalleryPath(), PluginsFolder() + "/" + kPackageGUIDText + "/Gallery");
  EXPECT_EQ(plugin->LanguagesPath(), PluginsFolder() + "/" + kPackageGUIDText + "/Languages");
}

TEST_F(PluginV2Test, IdentityComesFromInfoJson) {
  // The API version is kept as text, so "2.05" must come back with its zero.
  WriteManifest("info.json", R"({"info": {"name": "Sketcher", "api_version": "2.05"}})");
  auto plugin = Load();
  EXPECT_EQ(plugin->PluginName(), "Sketcher");
  EXPECT_EQ(plugin->publisherName(), "Unknown");
  EXPECT_EQ(plugin->version(), "");
  EXPECT_EQ(plugin->apiVersion(), "2.05");
  EXPECT_EQ(plugin->ExecutableName(), "");
  EXPECT_EQ(plugin->PluginGUID(), PackageGUID());
  // A loaded package starts out whitelisted and not native, and the two setters below change these
  // flags independently of the manifests.
  EXPECT_TRUE(plugin->isWhiteListed());
  EXPECT_FALSE(plugin->isNative());
  plugin->markAsWhiteListed(false);
  plugin->setNative(true);
  EXPECT_FALSE(plugin->isWhiteListed());
  EXPECT_TRUE(plugin->isNative());
  EXPECT_TRUE(plugin->GetSupportedDevices().empty());
  // A model without files gets a null document, not an exception, so asking for an unknown model
  // needs no check beforehand.
  EXPECT_TRUE(plugin->ToolsManifest(kModel).Wrapped().IsNull());
  EXPECT_EQ(&plugin->ToolsManifest(kModel), &plugin->DefaultsManifest(1));  // the one shared empty document
}

TEST_F(PluginV2Test, InfoJsonThatCannotBeUsedStopsTheLoad) {
  struct Row {
    const char* what;
    std::string info;
    bool packageError;  // else the JSON helpers' exception
  };
  // The exception type shows the stage that failed. Text that does not parse or is too large gives
  // the package exception. A document that parses but lacks a needed field, or has one of the
  // wrong type, gives the JSON helpers' exception. The deeply nested row is 400,000 bytes, below
  // the size limit, so it is parsed in full and then refused because its root is an array.
  const Row rows[] = {
      {"not JSON", "{\"info\": ", true},
      {"over 1 MiB", "{\"info\": {\"name\": \"" + std::string(1024 * 1024, 'x') + "\"}}", true},
      {"no info", R"({"GUID": "x"})", false},
      {"no name", R"({"info": {"publisher": "Maker"}})", false},
      {"api_version a number", R"({"info": {"name": "Sketcher", "api_version": 2.0}})", false},
      {"name an object", R"({"info": {"name": {}}})", false},
      // Nested far deeper than any stack would take recursively; read iteratively.
      {"deep nesting", std::string(200000, '[') + std::string(200000, ']'), false},
  };
  for (const Row& row : rows) {
    WriteManifest("info.json", row.info);
    if (row.packageError)
      EXPECT_THROW(Load(), PluginPackageException) << row.what;
    else
      EXPECT_THROW(Load(), Corvane::RapidJsonUtils::Exception) << row.what;
  }
  // A missing file is reported with the same exception as one that cannot be parsed.
  std::filesystem::remove(ManifestFolder() + "/info.json");
  EXPECT_THROW(Load(), PluginPackageException);
}

TEST_F(PluginV2Test, LinkedInfoJsonIsReadThroughTheLink) {
  WriteFile("elsewhere/info.json", kInfo);
  // WriteManifest is not used in this test, so the folder that will hold the link is made by hand.
  MakeFolder(std::string("Plugins/") + kPackageGUIDText + "/Manifest");
  // "info.json" may be a link, in contrast to the per-model files, where a link is passed over.
  MakeLink(std::string("Plugins/") + kPackageGUIDText + "/Manifest/info.json", Path("elsewhere/info.json"));
  EXPECT_EQ(Load()->PluginName(), "Sketcher");
}

TEST_F(PluginV2Test, ToolAndTaskSearchesFollowFileOrder) {
  WriteManifest("info.json", kInfo);
  WriteManifest("tools_6b350.json", kTools);
  WriteManifest("defaults_6b350.json", "not JSON");  // the model is still supported
  auto plugin = Load();
  EXPECT_EQ(plugin->GetSupportedDevices(), std::vector<IPlugin::ModelId>{kModel});
  // A per-model file that does not parse leaves a null document for that model and does not stop
  // the load, as a broken "info.json" would.
  EXPECT_TRUE(plugin->DefaultsManifest(kModel).Wrapped().IsNull());

  struct OptionRow {
    std::string tool, option;
    bool ratchet, builtin;
    int taskId;
  };
  // Each query runs its own search, so the ratchet and the task of one row may come from different
  // entries of the same option. A missing option gives false, false and 0, the same as an option
  // that carries nothing, so callers cannot tell the two apart by these results.
  const OptionRow options[] = {
      {"Brush", "Size", true, true, 12},    // first Size decides the ratchet; the second has the action and task
      {"Brush", "Flow", true, false, 16},   // found in the second Brush; "mac_params" override; "0x10"
      {"Eraser", "Hardness", false, false, 0},  // no "ratchet_enabled": false, even with "mac_params"
      {"Brush", "Smudge", false, false, 0},
      {"brush", "Size", false, false, 0},   // case matters
  };
  for (const OptionRow& row : options) {
    EXPECT_EQ(plugin->RatchetMode(kModel, row.tool, row.option), row.ratchet) << row.tool << "/" << row.option;
    EXPECT_EQ(plugin->HasBuiltinAction(kModel, row.tool, row.option), row.builtin) << row.tool << "/" << row.option;
    EXPECT_EQ(plugin->TaskIdForToolOption(kModel, row.tool, row.option), row.taskId) << row.tool << "/" << row.option;
  }

  struct TaskRow {
    std::string task;
    int taskId;
    bool found, ratchet, exists;
  };
  // The found flag is what separates a task with an unusable id from a task that is not there,
  // since both give the id 0.
  const TaskRow tasks[] = {
      {"grow", 12, true, true, true},
      {"hexa", 16, true, false, true},
      {"bad", 0, true, false, true},  // found, then its id does not convert
      {"none", 0, false, false, false},
  };
  for (const TaskRow& row : tasks) {
    // Set to the opposite of the expected value, so the check passes only if the call writes the
    // flag, for found and missing tasks alike.
    bool found = !row.found;
    EXPECT_EQ(plugin->TaskIdForTaskName(kModel, row.task, found), row.taskId) << row.task;
    EXPECT_EQ(found, row.found) << row.task;
    EXPECT_EQ(plugin->RatchetModeForTaskName(kModel, row.task), row.ratchet) << row.task;
    EXPECT_EQ(plugin->HasTask(kModel, row.task), row.exists) << row.task;
  }
  EXPECT_TRUE(plugin->ValidToolId(kModel, "Eraser"));
  EXPECT_FALSE(plugin->ValidToolId(kModel, "Pen"));
}

TEST_F(PluginV2Test, SearchesWithoutUsableToolsGiveTheirDefaults) {
  WriteManifest("info.json", kInfo);
  // The nameless entries come first on purpose: "Brush" and "grow" are in the file, but the search
  // ends before it reaches them.
  WriteManifest("tools_2.json", R"({"tools": [{"tool_options": []}, {"name": "Brush", "tool_options": []}],
                                    "tasks": [{"mac_id": 3}, {"name": "grow", "mac_id": 4}]})");
  auto plugin = Load();
  for (const IPlugin::ModelId model : {IPlugin::ModelId{2}, kModel}) {
    // Made anew for each model, so the count of 7 at the end covers one model: seven searches,
    // each failing and logging once.
    LogLines log;
    bool found = true;
    EXPECT_FALSE(plugin->ValidToolId(model, "Brush"));
    EXPECT_FALSE(plugin->RatchetMode(model, "Brush", "Size"));
    EXPECT_FALSE(plugin->HasBuiltinAction(model, "Brush", "Size"));
    EXPECT_EQ(plugin->TaskIdForToolOption(model, "Brush", "Size"), 0);
    EXPECT_EQ(plugin->TaskIdForTaskName(model, "grow", found), 0);
    EXPECT_FALSE(found);
    EXPECT_FALSE(plugin->RatchetModeForTaskName(model, "grow"));
    EXPECT_FALSE(plugin->HasTask(model, "grow"));
    // A tool or task without "name" ends the search; a model without a tools file fails it.
    EXPECT_EQ(log.Count(model == kModel ? "Caught exception: " : "Caught RapidJsonUtils Exception: "), 7);
  }
  EXPECT_TRUE(plugin->ToolsManifest(kModel).Wrapped().IsNull());
  EXPECT_EQ(plugin->ToolsManifestPath(kModel), "");
}

// Gives each test a freshly loaded package with four application entries: one through a link, two
// plain folders with higher minimums, and one without a path.
class ServedApplicationsTest : public PluginV2Test {
 protected:
  void SetUp() override {
    PluginV2Test::SetUp();
    MakeFolder("Applications/Sketcher 12.app");
    MakeFolder("Applications/Sketcher 14.app");
    MakeFolder("Applications/Sketcher.app");
    // The path of the link itself is kept so that tests can set it against the resolved path.
    link_ = MakeLink("Applications/Current.app", "Sketcher.app");
    // The last entry has no path and a minimum without any digit. It still counts as an entry and
    // keeps its suffix, but no version selects it.
    WriteManifest("info.json", R"({"info": {"name": "Sketcher", "mac_bundle": "Sketcher", "mac_paths": [
        {"path": ")" + link_ + R"(", "mac_minimum_supported_version": "10.0"},
        {"path": ")" + Path("Applications/Sketcher 12.app") + R"(", "mac_minimum_supported_version": "12.1",
         "name_suffix": " 12"},
        {"path": ")" + Path("Applications/Sketcher 14.app") + R"(", "mac_minimum_supported_version": "14"},
        {"name_suffix": " Lite", "mac_minimum_supported_version": "..."}]}})");
    // Loading comes last, as the manifest and the link it names have to be in place by then.
    plugin_ = Load();
  }
  std::string link_;
  std::unique_ptr<PluginV2> plugin_;
};

TEST_F(ServedApplicationsTest, TheLastEntryWhoseMajorVersionIsMetWins) {
  struct Row {
    std::string version, path;
    int disablingLines;
  };
  // For "11" only the minimum of 10 is met, so the 12 and 14 entries each log a line. A version
  // without a number, such as "" or "..", skips the comparison, so it gives the bundle name with
  // no log lines, whereas "9" gives the same name after three.
  const Row rows[] = {
      {"13.2.1", Path("Applications/Sketcher 12.app"), 1},
      {"12.0", Path("Applications/Sketcher 12.app"), 1},  // minor pieces are not compared
      {"14", Path("Applications/Sketcher 14.app"), 0},
      {"11", Path("Applications/Sketcher.app"), 2},       // the link is resolved
      {"9", "Sketcher", 3},
      {"", "Sketcher", 0},
      {"..", "Sketcher", 0},
  };
  for (const Row& row : rows) {
    LogLines log;
    EXPECT_EQ(plugin_->ExecutablePathForVersion(row.version), row.path) << row.version;
    EXPECT_EQ(log.Count("Disabling PluginV2, App version"), row.disablingLines) << row.version;
  }
}

TEST_F(ServedApplicationsTest, EntriesByIndexAndByPath) {
  EXPECT_EQ(plugin_->GetProfileApplicationPathCount(), 4);
  struct Row {
    int index;
    bool result;
    std::string path, suffix;
  };
  // Only what an entry has is written: index 0 has no suffix and index 3 no path, yet both return
  // true. Outside 0 to 3 the call returns false and leaves both strings alone.
  const Row rows[] = {
      {0, true, Path("Applications/Sketcher.app"), "untouched"},
      {1, true, Path("Applications/Sketcher 12.app"), " 12"},
      {3, true, "untouched", " Lite"},
      {-1, false, "untouched", "untouched"},
      {4, false, "untouched", "untouched"},
  };
  for (const Row& row : rows) {
    // Reset for each row, so a string the call did not write is recognisable.
    std::string path = "untouched", suffix = "untouched";
    EXPECT_EQ(plugin_->ExecutablePathAtIndex(row.index, path, suffix), row.result) << row.index;
    EXPECT_EQ(path, row.path) << row.index;
    EXPECT_EQ(suffix, row.suffix) << row.index;
  }
  std::string path;
  // The suffix argument may be left out when only the path is wanted.
  EXPECT_TRUE(plugin_->ExecutablePathAtIndex(2, path));
  EXPECT_EQ(path, Path("Applications/Sketcher 14.app"));

  EXPECT_TRUE(plugin_->HasExecutablePath(Path("Applications/Sketcher.app")));
  EXPECT_FALSE(plugin_->HasExecutablePath(link_));  // the given text is not resolved
  EXPECT_FALSE(plugin_->HasExecutablePath(Path("Applications/Other.app")));
}

TEST_F(ServedApplicationsTest, ThePackageListFindsTheFirstMatch) {
  PluginList list;
  // The list takes over ownership and plugin_ is empty afterwards, so the second element has to be
  // loaded anew.
  list.push_back(std::move(plugin_));
  list.push_back(Load());
  const auto found = list.Find([](const IPlugin::Ptr& plugin) { return plugin->GetProfileApplicationPathCount() == 4; });
  // Both elements satisfy the condition, so only the position shows that the search stops at the
  // first.
  EXPECT_EQ(found, list.begin());
  EXPECT_EQ(list.Find([](const IPlugin::Ptr& plugin) { return plugin->PluginName() == "Other"; }), list.end());
}

}  // namespace
}  // namespace plugin_test
