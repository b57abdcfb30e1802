// The campaign readers and parser over files in a folder of the test's own and over the
// stored form, as the campaign notice manager uses them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Mac/Common/ConfigReaders/QBConfigFileParser.h"
#include "Mac/Common/ConfigReaders/QBConfigFileReader.h"
#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"
#include "Platform/plist/PropertyList.h"

namespace {

namespace fs = std::filesystem;

class CampaignFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "campaign-files-XXXXXX").string();
    // mkdtemp replaces the six X in place, so it needs the string's own writable buffer, and
    // folder_ can take the name only afterwards. If it fails, the test body is skipped.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string write(const std::string& name, const std::string& text) {
    const fs::path path = folder_ / name;
    // The temporary stream is closed at the end of this statement, so the text is written out
    // before a reader opens the path. An existing file of that name is replaced.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  // The parser over a JSON campaign file, as read by the JSON campaign reader.
  std::unique_ptr<QBConfigFileParser> parseJson(const std::string& text) {
    auto parser = QBConfigFileParser::configFileParser(QBConfigFileJSONReader::configFileReader(write("c.json", text)));
    // The file is read here, before the next case overwrites c.json.
    parser->updateConfigFileContent();
    return parser;
  }
  fs::path folder_;
};

// The text must hold a JSON object, since the result is dereferenced without a check. The
// dictionary is returned by value because the parsed object ends with this statement.
plist::Dictionary storedForm(const std::string& json) {
  return *CorvaneAdditions::JSONObjectWithString(json)->asDict();
}

struct CampaignCase {
  const char* name;
  const char* json;
  // 2 stands for "release", 1 for "public beta" and 0 for no current campaign or another kind. 0
  // alone does not mean inactive: the "alpha" row expects 0 with active true.
  std::int64_t campaign;
  bool active;
  // The model asked about. Device entries are hexadecimal text, so "B034" and "0xb034" both match
  // 0xB034. The row with "zz" and "0x" asks for model 0, so it would fail if an entry without
  // digits were read as 0.
  std::uint32_t modelId;
  bool isCampaignDevice;
};

// The file form, read by the JSON reader and chosen by the parser.
const CampaignCase kFileCases[] = {
    {"release active with B034", R"({"campaign":"release","status":"active","devices":["B034"]})", 2, true, 0xB034,
     true},
    {"prefix 0x matches the same", R"({"campaign":"release","status":"active","devices":["0xb034"]})", 2, true,
     0xB034, true},
    {"other model not matched", R"({"campaign":"release","status":"active","devices":["B034"]})", 2, true, 0xB035,
     false},
    {"two keys get empty devices", R"({"campaign":"public beta","status":"active"})", 1, true, 0xB034, false},
    {"three keys without status never current", R"({"campaign":"release","devices":["B034"],"other":1})", 0, false,
     0xB034, false},
    {"inactive status", R"({"campaign":"release","status":"paused","devices":["B034"]})", 0, false, 0xB034, false},
    {"release wins over later active beta",
     R"({"campaign":"public beta","status":"active","devices":["B035"],"campaigns":[
        {"campaign":"release","status":"active","devices":["B034"]},
        {"campaign":"public beta","status":"active","devices":["B036"]}]})",
     2, true, 0xB034, true},
    {"last active without release",
     R"({"campaign":"public beta","status":"active","devices":["B035"],"campaigns":[
        {"campaign":"release","status":"inactive","devices":["B034"]},
        {"campaign":"public beta","status":"active","devices":["B036"]}]})",
     1, true, 0xB036, true},
    {"unknown campaign kind is 0 but active", R"({"campaign":"alpha","status":"active","devices":["B034"]})", 0, true,
     0xB034, true},
    {"campaign not text counts as missing", R"({"campaign":2,"status":"active","devices":["B034"]})", 0, false,
     0xB034, false},
    {"status not text counts as missing", R"({"campaign":"release","status":true,"devices":["B034"]})", 0, false,
     0xB034, false},
    {"entries that are no objects are skipped",
     R"({"campaign":"x","status":"off","devices":[],"campaigns":[1,"release",
        {"campaign":"release","status":"active","devices":["B034"]}]})",
     2, true, 0xB034, true},
    {"devices that are no text or no digits", R"({"campaign":"release","status":"active","devices":[45108,"zz","0x"]})",
     2, true, 0, false},
    {"top level no object gives the defaults", R"(["release","active"])", 0, false, 0xB034, false},
    {"invalid JSON gives the defaults", R"({"campaign":)", 0, false, 0xB034, false},
};

// The top-level campaign comes first and the "campaigns" entries follow it. With active betas for
// B035 and then B036 the last one wins, so 0xB036 matches; an active release wins even with a beta
// after it. Rows with three or more keys pass verifyConfigFile untouched, so a status or campaign
// of the wrong kind has to be turned down after the reader.
TEST_F(CampaignFiles, FileFormChoosesTheCurrentCampaign) {
  for (const auto& c : kFileCases) {
    SCOPED_TRACE(c.name);
    const auto parser = parseJson(c.json);
    EXPECT_EQ(parser->newSoftwareCampaign(), c.campaign);
    EXPECT_EQ(parser->newSoftwareCampaignStatus(), c.active);
    EXPECT_EQ(parser->isNewSoftwareCampaignDevice(c.modelId), c.isCampaignDevice);
    // Devices are present exactly when a campaign is active: the paused row lists B034 but yields
    // none, while the row with two keys yields the empty default.
    EXPECT_EQ(parser->newSoftwareCampaignDevices().has_value(), c.active);
  }
}

TEST_F(CampaignFiles, JsonReaderAddsDefaultsOnlyBelowThreeKeys) {
  // The file exists but is empty, so no object can be parsed and verifyConfigFile builds all three
  // keys from nothing.
  const auto missing = QBConfigFileJSONReader(write("none.json", "")).readConfigFile();
  ASSERT_TRUE(missing);
  EXPECT_EQ(*missing, (plist::Dictionary{{"campaign", ""}, {"status", ""}, {"devices", plist::Dictionary{}}}));

  // Two keys are below the limit, so only the missing "devices" is added, and as a dictionary
  // although the files above give a list.
  const auto two = QBConfigFileJSONReader(write("two.json", R"({"campaign":"public beta","status":"active"})"))
                       .readConfigFile();
  EXPECT_EQ(*two, (plist::Dictionary{{"campaign", "public beta"}, {"status", "active"}, {"devices", plist::Dictionary{}}}));

  // Three keys reach the limit, so nothing is added although none is a campaign key.
  const auto three = QBConfigFileJSONReader(write("three.json", R"({"a":1,"b":2,"c":3})")).readConfigFile();
  EXPECT_EQ(*three, (plist::Dictionary{{"a", 1}, {"b", 2}, {"c", 3}}));
}

struct StoredCase {
  const char* name;
  const char* json;
  std::int64_t campaign;
};

// The stored form in the global settings.
const StoredCase kStoredCases[] = {
    {"release", R"({"newSoftwareCampaign":"release","newSoftwareCampaignStatus":"active",
                   "newSoftwareCampaignDevices":["B034"]})", 2},
    {"status without campaign gives an empty first element",
     R"({"newSoftwareCampaignStatus":"active","newSoftwareCampaignDevices":["B034"]})", 0},
    {"no campaigns key leaves one element", R"({"newSoftwareCampaign":"public beta",
                                               "newSoftwareCampaignStatus":"active"})", 1},
    {"stored campaigns follow the first",
     R"({"newSoftwareCampaign":"public beta","newSoftwareCampaignStatus":"inactive","newSoftwareCampaignDevices":[],
        "newSoftwareCampaigns":[{"campaign":"release","status":"active","devices":["B034"]}]})", 2},
    {"empty campaigns list", R"({"newSoftwareCampaigns":[]})", 0},
    {"unrelated settings", R"({"automaticCheckUpdates":true})", 0},
};

// The third row has no devices either, yet gives 1: a campaign and an active status are enough to
// be chosen. In the fourth the inactive first campaign gives way to the release in the list, so 2.
TEST(CampaignStoredForm, ParserOverGlobalSettingsChoosesAtCreation) {
  for (const auto& c : kStoredCases) {
    SCOPED_TRACE(c.name);
    const auto parser = QBConfigFileParser::configFileParserWithPlistDictionary(storedForm(c.json));
    // Checked before any update call, so the choice must already stand when the factory returns.
    EXPECT_EQ(parser->newSoftwareCampaign(), c.campaign);
    parser->updateConfigFileContent();  // no reader: nothing changes
    EXPECT_EQ(parser->newSoftwareCampaign(), c.campaign);
  }
}

TEST_F(CampaignFiles, PlistReaderNormalisesStoredFormStoppingAtFirstMissingValue) {
  // Each call overwrites stored.plist, which works because every reader below reads within the
  // same statement that writes the file.
  const auto plistFile = [&](const plist::Dictionary& d) {
    auto xml = plist::writeXml(plist::Value(d));
    return write("stored.plist", xml.value());
  };
  const auto all = QBConfigFilePlistReader(plistFile({{"newSoftwareCampaign", "release"},
                                                      {"newSoftwareCampaignStatus", "active"},
                                                      {"newSoftwareCampaignDevices", plist::Array{"B034"}}}))
                       .readConfigFile();
  EXPECT_EQ(*all, (plist::Dictionary{{"campaign", "release"},
                                     {"status", "active"},
                                     {"devices", plist::Array{"B034"}},
                                     {"campaigns", plist::Array{}}}));
  // Building stops at the status, so the stored devices are lost and "campaigns" is not added.
  const auto noStatus = QBConfigFilePlistReader(plistFile({{"newSoftwareCampaign", "release"},
                                                           {"newSoftwareCampaignDevices", plist::Array{"B034"}}}))
                            .readConfigFile();
  EXPECT_EQ(*noStatus, (plist::Dictionary{{"campaign", "release"}}));
  const auto noCampaign =
      QBConfigFilePlistReader(plistFile({{"newSoftwareCampaignStatus", "active"}})).readConfigFile();
  EXPECT_EQ(*noCampaign, plist::Dictionary{});
  // Broken XML gives an empty dictionary rather than nullopt, which is why the result can be
  // dereferenced.
  EXPECT_EQ(*QBConfigFilePlistReader(write("broken.plist", "<plist><dict>")).readConfigFile(), plist::Dictionary{});
}

}  // namespace
