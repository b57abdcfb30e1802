// The settings window's campaign notice data per model and language, from the data file
// and images in the Updates folder.
#include <gtest/gtest.h>

#include "CampaignTestRig.h"
#include "Mac/Daemon/campaigns/QBConfigDrivenNotificationDataManager.h"
#include "UpdatesFolder.h"

namespace {

// The entries differ in what they lack: "b034" has a German header but no German body, "default"
// names its image without an extension, and "b035" names none. The force flag stands beside the
// strings and holds for all models.
const char* kData = R"({"ConfigDrivenNotificationData":{"ForceShowDialogAgain":true,"strings":{
  "b034":{"image_name":"intro_b034.png",
          "en-US":{"HeaderText":"Meet Velmora","BodyText":"For your mouse","CancelButtonText":"Not now",
                   "DownloadButtonText":"Get it"},
          "de-DE":{"HeaderText":"Velmora kennenlernen"}},
  "default":{"image_name":"configdialogdefaultimage",
             "en-US":{"HeaderText":"Velmora for all"}},
  "b035":{"en-US":{"HeaderText":"No image"}}}}})";

class ConfigDrivenNotices : public ::testing::Test, protected CampaignTestRig {
 protected:
  // Managers made in one test share the settings and the folder, so a second one finds what the
  // first has copied.
  QBConfigDrivenNotificationDataManager manager(const char* locale = "en_US") {
    QBConfigDrivenNotificationDataManager::Environment environment{settings()};
    environment.updatesFolder = updates.path;
    // Only DISMISS has a text. The empty answer for other keys makes the title and info defaults
    // appear as their keys.
    environment.localized = [](const std::string& key) { return key == "DISMISS" ? std::string("Dismiss") : ""; };
    environment.locale = corv::Locale(locale);
    return QBConfigDrivenNotificationDataManager(std::move(environment));
  }
  UpdatesFolder updates;
};

TEST_F(ConfigDrivenNotices, TextsPerModelAndLocale) {
  updates.write("configdialogpackage.json", kData);
  struct Case {
    const char* locale;
    std::uint32_t model;
    std::string title, info, cancel;
    std::optional<std::string> ok;
  };
  // 0xB036 has no entry and takes "default". A text missing in the wanted language becomes the
  // localized default and not the English one: for fr_FR the title is "ConfigDrivenTitleDefault",
  // not "Meet Velmora". The download button has no default and stays without a value.
  const Case cases[] = {
      {"en_US", 0xB034, "Meet Velmora", "For your mouse", "Not now", "Get it"},
      {"en_US", 0xB036, "Velmora for all", "ConfigDrivenInfoDefault", "Dismiss", std::nullopt},
      {"de_DE", 0xB034, "Velmora kennenlernen", "ConfigDrivenInfoDefault", "Dismiss", std::nullopt},
      {"fr_FR", 0xB034, "ConfigDrivenTitleDefault", "ConfigDrivenInfoDefault", "Dismiss", std::nullopt},
  };
  bool copied = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.model));
    auto data = manager(c.locale);
    // The file is copied once; the later managers get their texts from the stored settings alone.
    if (!copied) data.downloadConfigDataFile();
    copied = true;
    EXPECT_EQ(data.titleTextForDevice(c.model), c.title);
    EXPECT_EQ(data.infoTextForDevice(c.model), c.info);
    EXPECT_EQ(data.cancelButtonTextForDevice(c.model), c.cancel);
    EXPECT_EQ(data.okButtonTextForDevice(c.model), c.ok);
    EXPECT_TRUE(data.forceShowDialogAgain());
  }
}

TEST_F(ConfigDrivenNotices, NoDataGivesTheDefaults) {
  auto data = manager();
  data.downloadConfigDataFile();  // nothing in the folder
  EXPECT_EQ(settingsWrites, 0);
  EXPECT_EQ(data.titleTextForDevice(0xB034), "ConfigDrivenTitleDefault");
  EXPECT_EQ(data.cancelButtonTextForDevice(0xB034), "Dismiss");
  EXPECT_EQ(data.okButtonTextForDevice(0xB034), std::nullopt);
  EXPECT_EQ(data.imagePathForDevice(0xB034), std::nullopt);
  EXPECT_FALSE(data.forceShowDialogAgain());
}

TEST_F(ConfigDrivenNotices, ImagesAreTheLastQualifyingPictureOfTheEntry) {
  updates.write("configdialogpackage.json", kData);
  updates.write("a_intro_b034.png", "png");
  // Both pictures contain the entry's image name, and "b_" sorts behind "a_". The two signature
  // files sort later still but do not count.
  const auto last = updates.write("b_intro_b034.png", "png");
  updates.write("c_intro_b034.png.sig", "sig");
  updates.write("d_intro_b034.png.sigx", "sig");
  const auto fallback = updates.write("configdialogdefaultimage.png", "png");
  auto data = manager();
  data.downloadConfigDataFile();
  EXPECT_EQ(data.imagePathForDevice(0xB034), last.string());
  EXPECT_EQ(data.imagePathForDevice(0xB036), fallback.string());
  EXPECT_EQ(data.imagePathForDevice(0xB035), std::nullopt);  // an entry without an image name
  std::filesystem::remove(last);
  std::filesystem::remove(updates.path / "a_intro_b034.png");
  // Pictures are looked up at each call, so the removal shows at once. A model with its own entry
  // does not fall back to the default picture, which is still in the folder.
  EXPECT_EQ(data.imagePathForDevice(0xB034), std::nullopt);
}

// Unlike the pictures, the data file is the first match: file 1 comes before file 2, and the
// signature of file 0, though sorted ahead of both, is passed over.
TEST_F(ConfigDrivenNotices, FirstDataFileWinsAndANewCopyBringsNewTexts) {
  updates.write("configdialogpackage_1.json", kData);
  updates.write("configdialogpackage_2.json", R"({"ConfigDrivenNotificationData":{"strings":{
                  "default":{"en-US":{"HeaderText":"Second"}}}}})");
  updates.write("configdialogpackage_0.json.sig", "{}");
  auto data = manager();
  data.downloadConfigDataFile();
  EXPECT_EQ(data.titleTextForDevice(0xB034), "Meet Velmora");

  std::filesystem::remove(updates.path / "configdialogpackage_1.json");
  data.downloadConfigDataFile();
  // The new copy drops the parser made from the earlier data; if it were kept, the title would
  // still be "Meet Velmora".
  EXPECT_FALSE(data.hasParser());
  EXPECT_EQ(data.titleTextForDevice(0xB034), "Second");
  // The second file has no force flag, and the earlier true does not linger: a copy replaces the
  // whole stored data and does not merge into it.
  EXPECT_FALSE(data.forceShowDialogAgain());

  // A file that is no object leaves the settings and the texts as they were.
  std::filesystem::remove(updates.path / "configdialogpackage_2.json");
  // This is valid JSON but an array, so it must be refused by its type and not by a parse error.
  updates.write("configdialogpackage.json", "[1]");
  const int writes = settingsWrites;
  data.downloadConfigDataFile();
  EXPECT_EQ(settingsWrites, writes);
  EXPECT_EQ(data.titleTextForDevice(0xB034), "Second");
}

}  // namespace
