// Opening applications, the calculator, files, folders and web pages: the exact argument
// vector each press hands to the launcher, with Desktop Entries in data folders of the
// test's own.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Mac/Daemon/actions/OpenActions.h"
#include "Mac/Daemon/actions/tests/ActionRig.h"

namespace actions_testing {
namespace {

namespace fs = std::filesystem;
using Argv = std::vector<std::string>;

class OpenActions : public ActionRig {
 protected:
  void SetUp() override {
    ActionRig::SetUp();
    char pattern[] = "/tmp/corvane-open-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    fs::create_directories(root / "home/applications/tools");
    fs::create_directories(root / "system/applications");
    setenv("XDG_DATA_HOME", (root / "home").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root / "system").c_str(), 1);
    setenv("LC_ALL", "C", 1);

    write("home/applications/org.corvane.Sample.desktop",
          "[Desktop Entry]\nType=Application\nName=Sample Viewer\n"
          "Exec=/opt/sample/bin/viewer --title \"two words\" \"quote \\\\\" and \\\\$dollar; rm\" %U\n");
    write("home/applications/tools/calc.desktop",
          "[Desktop Entry]\nType=Application\nName=Corv Calc\nCategories=Utility;Calculator;\nExec=corvcalc %f\n");
    write("system/applications/aaa-notes.desktop",
          "[Desktop Entry]\nType=Application\nName=Notes\nCategories=Utility;\nExec=corvnotes\n");
    write("system/applications/secret.desktop",
          "[Desktop Entry]\nType=Application\nName=Secret\nHidden=true\nExec=secret\n");
    write("system/applications/org.corvane.Sample.desktop",
          "[Desktop Entry]\nType=Application\nName=Shadowed\nExec=/usr/bin/shadowed\n");
    write("bin/tool", "#!/bin/true\n");
    chmod((root / "bin/tool").c_str(), 0755);
  }
  void TearDown() override {
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DATA_DIRS");
    fs::remove_all(root);
    ActionRig::TearDown();
  }

  void write(const std::string& relative, const std::string& text) {
    fs::create_directories((root / relative).parent_path());
    std::ofstream(root / relative) << text;
  }

  // The launches of one press, with their unique flags.
  std::vector<std::pair<Argv, bool>> launchesOf(std::int32_t task, const AssignmentData& data) {
    launcher->launches.clear();
    launcher->uniques.clear();
    pressAndRelease(task, data);
    std::vector<std::pair<Argv, bool>> out;
    for (std::size_t i = 0; i < launcher->launches.size(); ++i)
      out.emplace_back(launcher->launches[i], launcher->uniques[i]);
    return out;
  }

  fs::path root;
};

const Argv kSampleArgv{"/opt/sample/bin/viewer", "--title", "two words", "quote \" and $dollar; rm"};

TEST_F(OpenActions, WebPagesOpenWithTheSchemeRule) {
  struct Row {
    const char* typed;
    const char* opened;  // nullptr: nothing opened
  } rows[] = {
      {"example.com", "http://example.com"},
      {"HTTPS://Example.COM/a?b=1", "HTTPS://Example.COM/a?b=1"},
      {"Http://host", "Http://host"},
      {"file:///tmp/a b.html", "file:///tmp/a b.html"},
      {"x://a?http://b", "http://x://a?http://b"},
      {"ftp://host/file", "http://ftp://host/file"},
      {"-x", "http://-x"},
      {"", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    auto launches = launchesOf(71, plist::Value::dict({{"URL", row.typed}, {"name", "openWebpage"}}));
    if (!row.opened) {
      EXPECT_TRUE(launches.empty());
      continue;
    }
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].first, (Argv{"xdg-open", row.opened}));
    EXPECT_TRUE(launches[0].second);
  }
}

TEST_F(OpenActions, FilesAndFoldersOpenByAbsolutePathOnly) {
  const fs::path odd = root / "a \"quoted\" $HOME; rm -rf ~ `x`";
  fs::create_directories(odd);
  std::ofstream(odd / "file 1.txt") << "x";
  struct Row {
    std::int32_t task;
    std::string path;
    bool opened;
  } rows[] = {
      {69, (odd / "file 1.txt").string(), true},
      {69, (root / "missing.txt").string(), true},  // the opener reports a missing file
      {69, "-rf", false},
      {69, "relative/file.txt", false},
      {69, "", false},
      {70, odd.string(), true},
      {70, (odd / "file 1.txt").string(), false},
      {70, (root / "missing").string(), false},
      {70, "--help", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.task) + " " + row.path);
    auto launches = launchesOf(row.task, plist::Value::dict({{"name", "openFile"}, {"path", row.path}}));
    if (!row.opened) {
      EXPECT_TRUE(launches.empty());
      continue;
    }
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].first, (Argv{"xdg-open", row.path}));
    EXPECT_TRUE(launches[0].second);
  }
}

TEST_F(OpenActions, ApplicationsByEntryIdNameOrPath) {
  struct Row {
    std::string path;
    Argv argv;  // empty: nothing launched
  } rows[] = {
      {(root / "home/applications/org.corvane.Sample.desktop").string(), kSampleArgv},
      {"org.corvane.Sample", kSampleArgv},  // the user's entry hides the system's
      {"org.corvane.Sample.desktop", kSampleArgv},
      {"ORG.CORVANE.SAMPLE", kSampleArgv},  // file name, any case
      {"sample viewer", kSampleArgv},       // Name=
      {"/Applications/Sample Viewer.app", kSampleArgv},
      {"tools-calc", {"corvcalc"}},
      {"Corv Calc", {"corvcalc"}},
      {(root / "bin/tool").string(), {(root / "bin/tool").string()}},
      {"secret", {}},
      {"Nothing Here", {}},
      {(root / "home/applications").string(), {}},
      {"", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    auto launches = launchesOf(607, plist::Value::dict({{"name", "openApplication"}, {"path", row.path}}));
    if (row.argv.empty()) {
      EXPECT_TRUE(launches.empty());
      continue;
    }
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].first, row.argv);
    EXPECT_FALSE(launches[0].second);
  }
}

TEST_F(OpenActions, CalculatorIsTheFirstEntryOfItsCategory) {
  auto launches = launchesOf(10, {});
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].first, Argv{"corvcalc"});

  fs::remove(root / "home/applications/tools/calc.desktop");
  EXPECT_TRUE(launchesOf(10, {}).empty());
}

TEST_F(OpenActions, ImportedApplicationsAreLookedUpHere) {
  const QBActionClass& open = classOf(607);
  const plist::Value found =
      open.importActionFromData(plist::Value::dict({{"name", "openApplication"}, {"path", "/Applications/Notes.app"}}));
  EXPECT_EQ(found, plist::Value::dict({{"name", "openApplication"},
                                       {"path", (root / "system/applications/aaa-notes.desktop").string()}}));
  EXPECT_TRUE(open.importActionFromData(plist::Value::dict({{"path", (root / "bin/tool").string()}})).isNull());
  EXPECT_TRUE(open.importActionFromData(plist::Value::dict({{"path", "/Applications/Unknown.app"}})).isNull());
  EXPECT_TRUE(open.importActionFromData(plist::Value::dict({{"path", ""}})).isNull());
}

TEST_F(OpenActions, DefaultDataOfTheTasks) {
  EXPECT_EQ(classOf(607).defaultAssignmentDataForTask(607), plist::Value::dict({{"name", "openApplication"}, {"path", ""}}));
  EXPECT_EQ(classOf(69).defaultAssignmentDataForTask(69), plist::Value::dict({{"name", "openFile"}, {"path", ""}}));
  EXPECT_EQ(classOf(70).defaultAssignmentDataForTask(70), plist::Value::dict({{"name", "openFolder"}, {"path", ""}}));
  EXPECT_EQ(classOf(71).defaultAssignmentDataForTask(71), plist::Value::dict({{"URL", ""}, {"name", "openWebpage"}}));
  EXPECT_TRUE(classOf(10).defaultAssignmentDataForTask(10).isNull());
}

TEST_F(OpenActions, SettingsWindowOpensOnTheDevicesPage) {
  write("home/applications/com.corvane.Corv-Brivel.desktop",
        "[Desktop Entry]\nType=Application\nName=Corv Brivel\nExec=\"/opt/corvane/Corv Brivel\" %U\n");
  EXPECT_TRUE(launchSettingsWindowForModelId(*launcher, 0x6B015));
  ASSERT_EQ(launcher->launches.size(), 1u);
  EXPECT_EQ(launcher->launches[0], (Argv{"/opt/corvane/Corv Brivel", "--openForModelId", "438293"}));
}

}  // namespace
}  // namespace actions_testing
