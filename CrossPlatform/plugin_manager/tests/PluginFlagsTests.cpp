// The plug-in flags file: the global flags first, then the plug-in's own.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "CrossPlatform/plugin_manager/src/PluginManager.h"

namespace {

// Writes small flags files into a fresh temporary folder and reads them back for this one plug-in
// GUID. Good files are compared with the exact list in order, and bad or absent ones must raise an
// exception.
const GUID kPlugin = GUID::FromString("5a1d0c3e-7b2f-4e6a-9c81-0d2e4f6a8b10");

class PluginFlagsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/corvane-flags-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string Write(const std::string& content) {
    const auto path = folder_ / "flags.json";
    // The unnamed stream closes at the end of the statement, so the content is on disk before the
    // path is returned.
    std::ofstream(path) << content;
    return path.string();
  }
  std::filesystem::path folder_;
};

TEST_F(PluginFlagsTest, GlobalFlagsComeFirstThenThePluginsOwn) {
  const std::string guid = kPlugin.ToString();
  std::string upper = guid;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A flag named in both lists stays twice: "beta" plus "dial", "beta" gives three entries. The
  // GUID key must match in case, and an array at the top gives no flags.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {R"({"global":["beta"],")" + guid + R"(":["dial","beta"]})", {"beta", "dial", "beta"}},
      {R"({"global":["beta"],"other":["x"]})", {"beta"}},
      {R"({")" + upper + R"(":["dial"]})", {}},
      {R"(["global"])", {}},
      {R"({})", {}},
  };
  for (const auto& [content, flags] : cases) {
    SCOPED_TRACE(content);
    EXPECT_EQ(PluginManager::PluginFlags::ReadFlagsFromJsonFile(kPlugin, Write(content)), flags);
  }
}

TEST_F(PluginFlagsTest, BadFilesRaiseInsteadOfGivingPartialFlags) {
  // "a" is valid, but the 3 after it makes the whole call throw.
  EXPECT_THROW(PluginManager::PluginFlags::ReadFlagsFromJsonFile(kPlugin, Write(R"({"global":["a",3]})")),
               nlohmann::json::exception);
  EXPECT_THROW(PluginManager::PluginFlags::ReadFlagsFromJsonFile(kPlugin, Write("{\"global\":")),
               nlohmann::json::exception);
  try {
    PluginManager::PluginFlags::ReadFlagsFromJsonFile(kPlugin, (folder_ / "absent.json").string());
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "File stream is bad. File: " + (folder_ / "absent.json").string());
  }
}

}  // namespace
