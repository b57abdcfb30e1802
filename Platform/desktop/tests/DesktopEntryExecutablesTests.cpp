// Which Desktop Entry starts an executable: TryExec before Exec, programs found in $PATH
// and through links, the more important folder first, hidden entries and other types left
// out.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/desktop/DesktopEntryExecutables.h"

namespace {

namespace fs = std::filesystem;

class DesktopEntryExecutablesTest : public ::testing::Test {
 protected:
  DesktopEntryExecutablesTest() {
    std::string pattern = (fs::temp_directory_path() / "corvane-entries-XXXXXX").string();
    root_ = fs::canonical(mkdtemp(pattern.data()));
    fs::create_directories(root_ / "bin");
    for (const char* program : {"editor", "viewer", "tool", "shell"}) {
      std::ofstream(root_ / "bin" / program) << "#!/bin/sh\n";
      fs::permissions(root_ / "bin" / program, fs::perms::owner_all);
    }
    fs::create_symlink(root_ / "bin" / "editor", root_ / "bin" / "edit");
  }
  ~DesktopEntryExecutablesTest() override { fs::remove_all(root_); }

  void Entry(const std::string& folder, const std::string& relative, const std::string& keys) {
    const fs::path file = root_ / folder / "applications" / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "[Desktop Entry]\nName=x\n" << keys;
  }
  fs::path Program(const char* name) const { return root_ / "bin" / name; }

  fs::path root_;
};

TEST_F(DesktopEntryExecutablesTest, FindsTheEntryThatStartsAProgram) {
  const std::string bin = (root_ / "bin").string();
  Entry("user", "org.example.Editor.desktop", "Type=Application\nExec=" + bin + "/edit %F\n");
  Entry("user", "org.example.Viewer.desktop", "Type=Application\nTryExec=viewer\nExec=launcher viewer\n");
  Entry("user", "vendor/tools/Tool.desktop", "Type=Application\nExec=\"" + bin + "/tool\" --new\n");
  Entry("user", "org.example.Gone.desktop", "Type=Application\nHidden=true\nExec=" + bin + "/shell\n");
  Entry("user", "org.example.Link.desktop", "Type=Link\nExec=" + bin + "/shell\n");
  Entry("system", "org.example.Editor.desktop", "Type=Application\nExec=" + bin + "/viewer\n");  // masked
  Entry("system", "org.example.Shell.desktop", "Type=Application\nExec=" + bin + "/shell\n");
  Entry("system", "a.Editor.desktop", "Type=Application\nExec=" + bin + "/editor\n");  // a later folder
  const char* savedPath = getenv("PATH");
  const std::string saved = savedPath ? savedPath : "";
  setenv("PATH", ("/nonexistent:" + bin).c_str(), 1);
  corv::DesktopEntryExecutables executables(corv::DesktopEntryDirectories{{root_ / "user", root_ / "system"}});
  struct Case {
    const char* program;
    const char* id;
  };
  const Case cases[] = {{"editor", "org.example.Editor"},
                        {"viewer", "org.example.Viewer"},
                        {"tool", "vendor-tools-Tool"},
                        {"shell", "org.example.Shell"}};
  for (const auto& c : cases) EXPECT_EQ(executables.applicationId(Program(c.program)).value_or("none"), c.id) << c.program;
  EXPECT_FALSE(executables.applicationId(root_ / "bin" / "missing"));
  EXPECT_FALSE(executables.applicationId(Program("edit")));  // executables come with their links resolved
  if (savedPath) setenv("PATH", saved.c_str(), 1);
}

}  // namespace
