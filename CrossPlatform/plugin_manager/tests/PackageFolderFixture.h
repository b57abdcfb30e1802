#pragma once
// A folder of the test's own, made fresh for each test and removed after it, with helpers
// to lay out plug-in packages and links inside it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CrossPlatform/plugin_manager/src/GUID.h"
#include "CrossPlatform/plugin_manager/src/PluginLog.h"

namespace plugin_test {

// A made-up package identity for the fixtures.
inline constexpr const char* kPackageGUIDText = "0b6e7a52-3c1d-4e2f-9a8b-7c6d5e4f3a21";
inline GUID PackageGUID() { return GUID::FromString(kPackageGUIDText); }

// Collects the texts of the log lines written while it lives.
class LogLines {
 public:
  LogLines() {
    plugin_log::setObserver([this](const plugin_log::Line& line) { texts.push_back(line.text); });
  }
  ~LogLines() { plugin_log::setObserver({}); }
  int Count(const std::string& part) const {
    int count = 0;
    for (const std::string& text : texts) count += text.find(part) != std::string::npos;
    return count;
  }
  std::vector<std::string> texts;
};

class TemporaryFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-packages-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // Canonical, so that no link above the folder shows in resolved paths.
    root_ = std::filesystem::canonical(pattern).string();
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // root/relative, the folders above it made.
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }
  std::string WriteFile(const std::string& relative, const std::string& content) const {
    const std::filesystem::path path = Path(relative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    return path.string();
  }
  std::string MakeFolder(const std::string& relative) const {
    std::filesystem::create_directories(Path(relative));
    return Path(relative);
  }
  // A link at root/relative whose target is the text given, as it stands.
  std::string MakeLink(const std::string& relative, const std::string& target) const {
    const std::filesystem::path path = Path(relative);
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::create_symlink(target, path);
    return path.string();
  }

  // The plug-ins folder of the fixtures, and a file in the fixture package's "Manifest".
  std::string PluginsFolder() const { return Path("Plugins"); }
  std::string ManifestFolder() const { return Path(std::string("Plugins/") + kPackageGUIDText + "/Manifest"); }
  std::string WriteManifest(const std::string& name, const std::string& content) const {
    return WriteFile(std::string("Plugins/") + kPackageGUIDText + "/Manifest/" + name, content);
  }

  std::string root_;
};

}  // namespace plugin_test
