// Plugsetter as the agent runs it, on a throwaway root with the shipped table's layout and
// a stand-in for the extension manager tool; its result lines read back with Python's json.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "Mac/CorvBrivelMainInstaller/tests/SetupFixtures.h"
#include "Mac/SetupCommon/DictionaryJSON.h"
#include "Mac/SetupCommon/PlugsetterTable.h"
#include "Plugsetter/Plugsetter/PlugsetterArguments.h"
#include "generated/CorvTreePaths.h"

namespace plugsetter {
namespace {

namespace fs = std::filesystem;
using setup::testing::modeOf;
using setup::testing::readText;
using setup::testing::TempRoot;
using setup::testing::writeText;
using testing::ElementsAre;

constexpr const char* kPs = kPhotoshopId;
constexpr const char* kAi = kIllustratorId;
constexpr const char* kId = kInDesignId;
constexpr const char* kPr = kPremiereProId;
constexpr const char* kLr = kLightroomId;

// How the stand-in for the extension manager behaves.
enum class Tool { Marks, LeavesNoMarker, Fails, Absent };

struct Line {
  std::string name;
  std::string plugIn;
  int result;
  long long modelId;
  bool operator==(const Line&) const = default;
};
void PrintTo(const Line& l, std::ostream* os) {
  *os << l.name << " " << l.plugIn << " " << l.result << " " << l.modelId;
}

struct Outcome {
  int status;
  std::string output;
  std::vector<Line> lines;
};

class PlugsetterRig {
 public:
  explicit PlugsetterRig(Tool tool = Tool::Marks) {
    // The shipped table, owned by the test's own user so that no test needs root.
    nlohmann::json table = *loadFromJSONFile(fs::path(CORV_SOURCE_DIR) / "packaging/files/plugsetter.json");
    table["owner"] = ::getpwuid(::getuid())->pw_name;
    table["group"] = ::getgrgid(::getgid())->gr_name;
    tablePath_ = root_ / "plugsetter.json";
    writeText(tablePath_, table.dump(2));
    auto loaded = PlugsetterTable::load(tablePath_);
    EXPECT_TRUE(loaded.ok()) << loaded.error();
    shipped = *loaded;
    shipped.placeBelow(root_.path());

    writeText(shipped.extensionPackage, "zxp");
    writeText(shipped.extensionUnpacked / "index.html", "<html></html>");
    writeText(shipped.extensionUnpacked / "META-INF/signatures.xml", "<signatures/>");
    writeText(shipped.lightroomSource / "Info.lua", "return {}\n");
    writeText(shipped.lightroomSource / "Scripts/Main.lua", "-- module\n");
    for (const IllustratorRow& row : shipped.illustrator) writeText(row.module / "Contents/Info.plist", "aip");
    fs::create_directories(shipped.extensionFolder.parent_path());
    fs::create_directories(shipped.lightroomTarget.parent_path());
    setTool(tool);
  }

  void setTool(Tool tool) {
    std::error_code ec;
    fs::remove(shipped.extensionManager, ec);
    if (tool == Tool::Absent) return;
    const std::string folder = shipped.extensionFolder.string();
    const std::string marker = (shipped.extensionFolder / shipped.extensionMarker).string();
    std::string script = "#!/bin/sh\necho \"extension manager $*\"\nrecord=\"" + (root_ / "tool-calls").string() +
                         "\"\necho \"$*\" >> \"$record\"\n";
    switch (tool) {
      case Tool::Marks:
        script += "if [ \"$1\" = --install ]; then mkdir -p \"" + folder + "/META-INF\" && echo installed > \"" +
                  marker + "\"; else rm -rf \"" + folder + "\"; fi\nexit 0\n";
        break;
      case Tool::LeavesNoMarker:
        script += "exit 0\n";
        break;
      case Tool::Fails:
        script += "exit 1\n";
        break;
      case Tool::Absent:
        break;
    }
    writeText(shipped.extensionManager, script);
    fs::permissions(shipped.extensionManager, fs::perms(0755));
  }

  std::vector<std::string> toolCalls() const {
    std::vector<std::string> calls;
    std::istringstream in(readText(root_ / "tool-calls"));
    for (std::string line; std::getline(in, line);) calls.push_back(line);
    return calls;
  }

  Outcome run(std::vector<std::string> arguments, std::vector<std::string> environment = {}) const {
    std::vector<std::string> argv = {"/usr/bin/env", "-i"};
    argv.insert(argv.end(), environment.begin(), environment.end());
    argv.push_back(CORV_PLUGSETTER);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    for (const std::string& word : {std::string("--table"), tablePath_.string(), std::string("--root"),
                                    root_.path().string()}) {
      argv.push_back(word);
    }
    const setup::CommandOutput ran = setup::runAndRead(argv);
    Outcome result{ran.status, ran.output, {}};
    // Read back as the agent reads them: split on line feeds, the JSON after the prefix.
    const fs::path saved = root_ / "output";
    std::ofstream(saved, std::ios::binary) << ran.output;
    const char* reader =
        "import json, sys\n"
        "text = open(sys.argv[1], encoding='utf-8').read()\n"
        "assert text == '' or (text.startswith('\\n') and not text.endswith('\\n')), repr(text)\n"
        "for line in text.split('\\n'):\n"
        "    if not line: continue\n"
        "    assert line.startswith('notification = '), line\n"
        "    o = json.loads(line[len('notification = '):])\n"
        "    assert sorted(o) == ['name', 'userInfo'] and sorted(o['userInfo']) == "
        "['PlugInGuid', 'PlugsetterResult', 'modelId'], o\n"
        "    u = o['userInfo']\n"
        "    assert type(u['PlugsetterResult']) is int and type(u['modelId']) is int and u['modelId'] >= 0\n"
        "    print(o['name'], u['PlugInGuid'], u['PlugsetterResult'], u['modelId'])\n";
    const setup::CommandOutput parsed = setup::runAndRead({"/usr/bin/python3", "-c", reader, saved.string()});
    EXPECT_EQ(parsed.status, 0) << "result lines do not read back: " << ran.output;
    std::istringstream in(parsed.output);
    for (Line line; in >> line.name >> line.plugIn >> line.result >> line.modelId;) result.lines.push_back(line);
    return result;
  }

  fs::path below(const fs::path& absolute) const { return root_ / absolute.relative_path(); }
  const fs::path& root() const { return root_.path(); }

  PlugsetterTable shipped;

 private:
  TempRoot root_;
  fs::path tablePath_;
};

Line line(const char* plugIn, int result, long long modelId = 0) {
  return {kDefaultNotificationName, plugIn, result, modelId};
}

fs::path moduleFor(const PlugsetterTable& table, int year) {
  for (const IllustratorRow& row : table.illustrator) {
    if (row.year == year) return row.pluginsFolder / row.module.filename();
  }
  return {};
}

TEST(Plugsetter, InstallReportsEachRequestedPlugInInTheFixedOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<Line> lines;
  } cases[] = {
      {"Illustrator then Lightroom", {"--install", kLr, kAi}, {line(kAi, 0), line(kLr, 0)}},
      {"the four Adobe plug-ins, one code", {kPr, "--install", kId, kAi, kPs},
       {line(kPs, 0), line(kAi, 0), line(kId, 0), line(kPr, 0)}},
      {"no plug-in named", {"--install"}, {}},
      {"install wins over uninstall", {"--uninstall", "--install", kPs}, {line(kPs, 0)}},
      {"a repeated identifier counts once", {"--install", kLr, kLr, "--install"}, {line(kLr, 0)}},
      {"model id in hexadecimal", {"--install", kLr, "--modelId", "2b02d"}, {line(kLr, 0, 176173)}},
      {"model id with 0x, first one counts", {"--modelId", "0x2b02d", "--install", kLr, "--modelId", "5"},
       {line(kLr, 0, 176173)}},
      {"model id last, no value", {"--install", kLr, "--modelId"}, {line(kLr, 0, 0)}},
      {"model id that is no number", {"--install", kLr, "--modelId", "zz"}, {line(kLr, 0, 0)}},
      {"notification name", {"--notificationName", "made.up.name", "--install", kLr},
       {{"made.up.name", kLr, 0, 0}}},
      {"no mode at all", {kPs, kLr}, {}},
  };
  for (const Case& c : cases) {
    PlugsetterRig rig;
    const Outcome run = rig.run(c.arguments);
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(run.lines, c.lines) << c.name << ": " << run.output;
    if (c.lines.empty()) {
      EXPECT_EQ(run.output, "") << c.name;
    }
  }
}

TEST(Plugsetter, TheExtensionGoesInThroughTheToolOrElseAsACopy) {
  struct Case {
    const char* name;
    Tool tool;
    bool parentExists;
    int result;
    bool copied;  // the unpacked extension's own file is there
  } cases[] = {
      {"the tool installs it", Tool::Marks, true, 0, false},
      {"the tool fails", Tool::Fails, true, 0, true},
      {"the tool leaves no marker", Tool::LeavesNoMarker, true, 0, true},
      {"no tool", Tool::Absent, true, 0, true},
      {"no extensions folder", Tool::Fails, false, -1, false},
  };
  for (const Case& c : cases) {
    PlugsetterRig rig(c.tool);
    if (!c.parentExists) fs::remove_all(rig.shipped.extensionFolder.parent_path());
    const Outcome run = rig.run({"--install", kPs, kAi});
    EXPECT_THAT(run.lines, ElementsAre(line(kPs, c.result), line(kAi, c.result))) << c.name;
    EXPECT_EQ(fs::exists(rig.shipped.extensionFolder / "index.html"), c.copied) << c.name;
    if (c.result == 0) {
      EXPECT_TRUE(fs::exists(rig.shipped.extensionFolder / "META-INF/signatures.xml")) << c.name;
      for (const auto& entry : fs::recursive_directory_iterator(rig.shipped.extensionFolder)) {
        EXPECT_EQ(modeOf(entry.path()), 0755u) << c.name << ": " << entry.path();
      }
    }
    if (c.tool != Tool::Absent) {
      EXPECT_EQ(rig.toolCalls().front(), "--install " + rig.shipped.extensionPackage.string());
    }
    // The tool's own output never reaches the result lines' stream.
    EXPECT_EQ(run.output.find("extension manager"), std::string::npos) << c.name;
  }
}

TEST(Plugsetter, IllustratorModulesGoToEveryInstalledYearWithTheirOwnModule) {
  PlugsetterRig rig;
  for (int year : {2018, 2024}) {
    for (const IllustratorRow& row : rig.shipped.illustrator) {
      if (row.year == year) fs::create_directories(row.pluginsFolder);
    }
  }
  // A module already in place stays as it is on an install.
  writeText(moduleFor(rig.shipped, 2024) / "kept", "older module");
  rig.run({"--install", kAi});
  EXPECT_EQ(moduleFor(rig.shipped, 2018).filename(), "CorvBrivelAi.aip");
  EXPECT_TRUE(fs::exists(moduleFor(rig.shipped, 2018) / "Contents/Info.plist"));
  EXPECT_EQ(moduleFor(rig.shipped, 2024).filename(), "CorvBrivelAi2020.aip");
  EXPECT_TRUE(fs::exists(moduleFor(rig.shipped, 2024) / "kept"));
  EXPECT_FALSE(fs::exists(moduleFor(rig.shipped, 2020).parent_path())) << "no Illustrator folder is made up";

  // The Photoshop extension alone leaves Illustrator's folders alone.
  PlugsetterRig photoshopOnly;
  fs::create_directories(moduleFor(photoshopOnly.shipped, 2019).parent_path());
  photoshopOnly.run({"--install", kPs});
  EXPECT_FALSE(fs::exists(moduleFor(photoshopOnly.shipped, 2019)));
}

TEST(Plugsetter, UpgradeCheckRefreshesOnlyWhatIsInstalledAndReportsNothing) {
  PlugsetterRig rig;
  fs::create_directories(moduleFor(rig.shipped, 2021).parent_path());
  Outcome run = rig.run({"--upgradecheck", kPs, kLr});
  EXPECT_EQ(run.output, "");
  EXPECT_FALSE(fs::exists(rig.shipped.extensionFolder));
  EXPECT_FALSE(fs::exists(moduleFor(rig.shipped, 2021)));
  EXPECT_FALSE(fs::exists(rig.shipped.lightroomTarget));
  EXPECT_FALSE(fs::exists(rig.root() / "tool-calls")) << "the tool is not run for nothing installed";

  // Installed: the extension goes through the tool again and the Lightroom module is
  // copied afresh; the refresh names Illustrator, so its modules in place stay.
  rig.run({"--install", kAi, kLr});
  writeText(moduleFor(rig.shipped, 2021) / "old", "old");
  writeText(rig.shipped.lightroomTarget / "old", "old");
  run = rig.run({"--upgradecheck"});
  EXPECT_EQ(run.output, "");
  EXPECT_THAT(rig.toolCalls(), ElementsAre("--install " + rig.shipped.extensionPackage.string(),
                                           "--remove CorvBrivelAdobe",
                                           "--install " + rig.shipped.extensionPackage.string()));
  EXPECT_TRUE(fs::exists(rig.shipped.extensionFolder / "META-INF/signatures.xml"));
  EXPECT_TRUE(fs::exists(moduleFor(rig.shipped, 2021) / "old"));
  EXPECT_FALSE(fs::exists(rig.shipped.lightroomTarget / "old"));
  EXPECT_TRUE(fs::exists(rig.shipped.lightroomTarget / "Info.lua"));
}

TEST(Plugsetter, UninstallRemovesTheExtensionOnlyForPhotoshop) {
  for (Tool tool : {Tool::Marks, Tool::Fails}) {
    PlugsetterRig rig;
    rig.run({"--install", kPs});
    ASSERT_TRUE(fs::exists(rig.shipped.extensionFolder));
    rig.setTool(tool);
    EXPECT_EQ(rig.run({"--uninstall", kLr}).output, "");
    EXPECT_TRUE(fs::exists(rig.shipped.extensionFolder));
    // A tool that fails to remove it: the folder goes anyway.
    EXPECT_EQ(rig.run({"--uninstall", kPs}).output, "");
    EXPECT_FALSE(fs::exists(rig.shipped.extensionFolder));
  }
}

// What is already at a destination is replaced by a complete copy, never counted as one;
// a copy that fails leaves it as it was.
TEST(Plugsetter, AStaleDestinationIsReplacedAndAFailedCopyLeavesItAlone) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    fs::path PlugsetterTable::*destination;
    fs::path PlugsetterTable::*source;
    bool sourceMissing;
    int result;
  } cases[] = {
      {"stale Lightroom module", {"--install", kLr}, &PlugsetterTable::lightroomTarget,
       &PlugsetterTable::lightroomSource, false, 0},
      {"stale extension", {"--install", kPs}, &PlugsetterTable::extensionFolder, &PlugsetterTable::extensionUnpacked,
       false, 0},
      {"Lightroom source gone", {"--install", kLr}, &PlugsetterTable::lightroomTarget,
       &PlugsetterTable::lightroomSource, true, -1},
      {"unpacked extension gone", {"--install", kPs}, &PlugsetterTable::extensionFolder,
       &PlugsetterTable::extensionUnpacked, true, -1},
  };
  for (const Case& c : cases) {
    PlugsetterRig rig(Tool::Fails);
    const fs::path destination = rig.shipped.*c.destination;
    writeText(destination / "stale.txt", "left from before");
    if (c.sourceMissing) fs::remove_all(rig.shipped.*c.source);
    const Outcome run = rig.run(c.arguments);
    ASSERT_EQ(run.lines.size(), 1u) << c.name;
    EXPECT_EQ(run.lines[0].result, c.result) << c.name;
    EXPECT_EQ(fs::exists(destination / "stale.txt"), c.result != 0) << c.name;
    if (c.result == 0) {
      EXPECT_FALSE(fs::is_empty(destination)) << c.name;
    }
    // Nothing of the copy is left beside the destination.
    for (const auto& entry : fs::directory_iterator(destination.parent_path())) {
      EXPECT_EQ(entry.path().filename(), destination.filename()) << c.name;
    }
  }
}

TEST(Plugsetter, ALightroomModuleOnlyGoesWhereLightroomIs) {
  PlugsetterRig rig;
  fs::remove_all(rig.shipped.lightroomTarget.parent_path());
  const Outcome run = rig.run({"--install", kLr});
  EXPECT_THAT(run.lines, ElementsAre(line(kLr, -1)));
  EXPECT_FALSE(fs::exists(rig.shipped.lightroomTarget.parent_path()));
}

TEST(Plugsetter, OwnershipChangesNeverFollowLinks) {
  PlugsetterRig rig(Tool::Fails);
  TempRoot outside;
  const fs::path theirs = outside / "their-file";
  writeText(theirs, "someone else's");
  fs::permissions(theirs, fs::perms(0600));
  fs::create_symlink(theirs, rig.shipped.extensionUnpacked / "link-to-theirs");
  fs::create_directory_symlink(outside.path(), rig.shipped.extensionUnpacked / "link-to-their-folder");
  const Outcome run = rig.run({"--install", kPs});
  EXPECT_THAT(run.lines, ElementsAre(line(kPs, 0)));
  EXPECT_TRUE(fs::is_symlink(rig.shipped.extensionFolder / "link-to-theirs"));
  EXPECT_EQ(modeOf(theirs), 0600u);
  EXPECT_EQ(modeOf(outside.path()), 0700u);
  EXPECT_EQ(modeOf(rig.shipped.extensionFolder / "index.html"), 0755u);
}

TEST(Plugsetter, UnderPkexecTheTableAndRootCannotBeMoved) {
  PlugsetterRig rig;
  const Outcome run = rig.run({"--install", kLr}, {"PKEXEC_UID=1000"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, "");
  EXPECT_FALSE(fs::exists(rig.shipped.lightroomTarget));
}

TEST(PlugsetterTable, RefusesTablesThatAreIncompleteOrClimbOut) {
  TempRoot root;
  nlohmann::json shipped = *loadFromJSONFile(fs::path(CORV_SOURCE_DIR) / "packaging/files/plugsetter.json");
  ASSERT_TRUE(PlugsetterTable::load(fs::path(CORV_SOURCE_DIR) / "packaging/files/plugsetter.json").ok());
  struct Case {
    const char* name;
    std::function<void(nlohmann::json&)> change;
  } cases[] = {
      {"no owner", [](nlohmann::json& t) { t.erase("owner"); }},
      {"mode not octal", [](nlohmann::json& t) { t["mode"] = "0789"; }},
      {"relative source", [](nlohmann::json& t) { t["lightroomSource"] = "Plugins/Lr"; }},
      {"climbing target", [](nlohmann::json& t) { t["extensionFolder"] = "/Library/../../etc"; }},
      {"absolute user module", [](nlohmann::json& t) { t["userLightroomModule"] = "/etc/module"; }},
      {"unknown Illustrator module", [](nlohmann::json& t) { t["illustrator"][0]["module"] = "from1990"; }},
      {"no Lightroom places", [](nlohmann::json& t) { t.erase("lightroomPlaces"); }},
  };
  for (const Case& c : cases) {
    nlohmann::json table = shipped;
    c.change(table);
    writeText(root / "table.json", table.dump());
    EXPECT_FALSE(PlugsetterTable::load(root / "table.json").ok()) << c.name;
  }
  writeText(root / "table.json", "[1, 2]");
  EXPECT_FALSE(PlugsetterTable::load(root / "table.json").ok());
  EXPECT_FALSE(PlugsetterTable::load(root / "missing.json").ok());
}

TEST(Plugsetter, AnUnreadableTableFailsEveryRequestedPlugIn) {
  TempRoot root;
  writeText(root / "table.json", "{}");
  const setup::CommandOutput ran = setup::runAndRead(
      {CORV_PLUGSETTER, "--install", kLr, kPs, "--table", (root / "table.json").string(), "--root", root.path()});
  EXPECT_EQ(ran.status, 2);
  EXPECT_THAT(ran.output, testing::HasSubstr("\"PlugInGuid\":\"" + std::string(kPs) + "\",\"PlugsetterResult\":-1"));
  EXPECT_THAT(ran.output, testing::HasSubstr("\"PlugInGuid\":\"" + std::string(kLr) + "\",\"PlugsetterResult\":-1"));
}

}  // namespace
}  // namespace plugsetter
