// The factory over package folders in a temporary folder: which class an "info.json" makes,
// and how each kind of bad "info.json" is refused.

#include "CrossPlatform/plugin_manager/src/PluginFactory.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>

#include "CrossPlatform/plugin_manager/src/Plugin.h"
#include "CrossPlatform/plugin_manager/src/PluginPackageException.h"
#include "CrossPlatform/plugin_manager/src/PluginV2.h"
#include "CrossPlatform/plugin_manager/tests/PackageFolderFixture.h"

namespace plugin_test {
namespace {

// Writes one "info.json" after another for a single package GUID and lets the factory make the
// plug-in from the temporary folder. A "defaults.json" is put down before each fixture test, so
// version 1 can be built when "info.json" is absent. The table test then checks either the class
// that came back or the code and text of the refusal. Text that is no JSON is held apart from
// refusals, as it raises the JSON library's own exception type.
enum class Made { Version1, Version2 };
using Refusal = PluginFactoryException::Code;

class PluginFactoryTest : public TemporaryFolderTest {
 protected:
  void SetUp() override {
    TemporaryFolderTest::SetUp();
    WriteManifest("defaults.json", R"({"info": {"name": "Sketcher"}})");
  }
  IPlugin::Ptr Create() { return PluginFactory::CreatePlugin(PackageGUID(), PluginsFolder()); }
  static std::string Info(const std::string& guid, const std::string& apiVersion) {
    // Both arguments are pasted in as raw JSON, so a caller adds the quotes for a text. That lets
    // a row pass 5 as the GUID or 2.0 as the version to get a JSON number.
    return R"({"GUID": )" + guid + R"(, "info": {"name": "Sketcher", "api_version": )" + apiVersion + "}}";
  }
};

TEST_F(PluginFactoryTest, WithoutInfoJsonThePackageIsOfVersion1) {
  LogLines log;
  const IPlugin::Ptr plugin = Create();
  EXPECT_NE(dynamic_cast<Plugin*>(plugin.get()), nullptr);
  EXPECT_EQ(log.Count("No file at " + ManifestFolder() + "/info.json. Assuming plugin v1 format."), 1);

  std::filesystem::remove_all(ManifestFolder());
  EXPECT_THROW(Create(), PluginPackageException);  // version 1 chosen; its constructor finds nothing
}

TEST_F(PluginFactoryTest, InfoJsonChoosesTheClassOrIsRefused) {
  const std::string guid = std::string("\"") + kPackageGUIDText + "\"";
  std::string upper = guid;
  // The cast to unsigned char is needed because std::toupper is undefined for negative char
  // values.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Row {
    std::string info;
    // A row sets either `made` or `refusal`, never both. The loop relies on this to tell an
    // unexpected plug-in from an unexpected exception.
    std::optional<Made> made;
    std::optional<Refusal> refusal;
    std::string text;  // the start of the refusal's text
  };
  // The version text is read as a number: 2.0 up to 2.09 gives version 2, 0.5 and 1.9 give version
  // 1, and 2.1 or 3 is refused. "3" comes back as "3.0" in the message, so the number is printed
  // and not the text.
  const Row rows[] = {
      {Info(guid, "\"2.0\""), Made::Version2, {}, ""},
      {Info(guid, "\"2\""), Made::Version2, {}, ""},
      {Info(guid, "\" 2.0beta\""), Made::Version2, {}, ""},
      {Info(guid, "\"2.09\""), Made::Version2, {}, ""},
      {Info(upper, "\"2.05\""), Made::Version2, {}, ""},  // the GUID text is parsed, not compared
      {Info(guid, "\"1.9\""), Made::Version1, {}, ""},
      {Info(guid, "\"0.5\""), Made::Version1, {}, ""},
      {Info(guid, "\"2.1\""), {}, Refusal::UnsupportedVersion, "Unsupported plugin version: 2.1"},
      {Info(guid, "\"3\""), {}, Refusal::UnsupportedVersion, "Unsupported plugin version: 3.0"},
      {Info(guid, "\"nan\""), {}, Refusal::UnsupportedVersion, "Unsupported plugin version: nan"},
      {Info(guid, "\"two\""), {}, Refusal::ManifestError, ""},
      {Info(guid, "2.0"), {}, Refusal::ManifestError, ""},  // a JSON number is refused
      {R"({"GUID": )" + guid + "}", {}, Refusal::ManifestError, ""},
      {Info("\"\"", "\"2.0\""), {}, Refusal::GUIDMismatch, "Plugin GUID mismatch."},
      {Info("\"1b6e7a52-3c1d-4e2f-9a8b-7c6d5e4f3a21\"", "\"2.0\""), {}, Refusal::GUIDMismatch, "Plugin GUID mismatch."},
      {Info("\"0b6e7a52\"", "\"2.0\""), {}, Refusal::ManifestError, ""},
      {Info("5", "\"2.0\""), {}, Refusal::ManifestError, ""},
      {R"({"info": {"name": "Sketcher", "api_version": "2.0"}})", {}, Refusal::ManifestError, ""},
      {"[]", {}, Refusal::ManifestError, ""},
  };
  for (const Row& row : rows) {
    WriteManifest("info.json", row.info);
    try {
      const IPlugin::Ptr plugin = Create();
      // A plug-in made where a refusal was due stops the whole test here, since ASSERT returns
      // from the test body; later rows are then not tried.
      ASSERT_TRUE(row.made.has_value()) << row.info;
      EXPECT_NE(plugin, nullptr);
      if (*row.made == Made::Version2)
        EXPECT_NE(dynamic_cast<PluginV2*>(plugin.get()), nullptr) << row.info;
      else
        EXPECT_NE(dynamic_cast<Plugin*>(plugin.get()), nullptr) << row.info;
    } catch (const PluginFactoryException& error) {
      ASSERT_TRUE(row.refusal.has_value()) << row.info << ": " << error.what();
      EXPECT_EQ(error.code, *row.refusal) << row.info;
      // rfind with position 0 tests for a prefix. An empty `text` matches at 0 too, so those rows
      // check the code alone.
      EXPECT_EQ(std::string(error.what()).rfind(row.text, 0), 0u) << row.info << ": " << error.what();
    }
  }
}

TEST_F(PluginFactoryTest, InfoJsonThatIsNoJsonPassesTheReadersError) {
  // The third text is well-formed JSON, but its value is 1,048,576 characters long, and it is
  // expected to fail with the same exception as the cut-off and the empty text.
  for (const std::string& info : {std::string("{\"GUID\": "), std::string(),
                                  "{\"x\": \"" + std::string(1024 * 1024, 'x') + "\"}"}) {
    WriteManifest("info.json", info);
    EXPECT_THROW(Create(), nlohmann::json::parse_error);
  }
}

TEST(PluginFactoryException, KeepsItsCodeAndAtMost4095Characters) {
  const std::string longText(5000, 'x');
  // The long text goes in as an argument of "%s", so the limit is tested on the formatted result:
  // 5000 characters go in and the first 4095 are kept.
  const PluginFactoryException error(PluginFactoryException::ManifestError, "%s", longText.c_str());
  EXPECT_EQ(error.code, PluginFactoryException::ManifestError);
  EXPECT_EQ(std::string(error.what()), longText.substr(0, 4095));
}

}  // namespace
}  // namespace plugin_test
