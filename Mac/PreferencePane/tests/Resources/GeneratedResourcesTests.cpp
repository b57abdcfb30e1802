// The window's generated resources: corv-brivel-assets run with a random key into a
// private folder, pictures and the English and Japanese texts read back through the
// window's resources (PaneResources); and the resources of this build, read with the
// build's key, hold every picture the window's device records name.

#include <gtest/gtest.h>

#include <QImage>

#include <fstream>
#include <set>
#include <string>

#include "Mac/Common/Resources/ResourceKey.h"
#include "Mac/Common/tests/RunProgram.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/Resources/AssetGenerator/BrivelImages.h"
#include "Mac/PreferencePane/Resources/tests/GeneratorInputs.h"

namespace prefpane::testing {
namespace {

namespace fs = std::filesystem;
using brivel::assets::brivelImages;
using corv::testing::runProgram;

// The generator's output for one key: the window's resources folder and the plain pictures.
class GeneratedResources : public ::testing::Test {
 protected:
  // Writes the key file first, then runs the generator once for its three outputs: the resources
  // folder, the plain pictures and the two language tables. It runs before each test, so no test
  // sees another's files.
  void SetUp() override {
    // The stream is a temporary, destroyed at the end of this statement, so the key is flushed and
    // the file closed before the generator reads it. Given a name, it could still hold the text
    // unwritten during the run.
    std::ofstream(dir / "resource.key") << hex(key) << "\n";
    // Each --strings takes two values, a language and its source file, so the order of these
    // arguments matters.
    const auto run = runProgram({CORV_BRIVEL_ASSETS_BINARY, "--key-file", (dir / "resource.key").string(),
                                 "--resources", resources().string(), "--plain", plain().string(), "--strings", "en",
                                 stringsSource("en").string(), "--strings", "ja", stringsSource("ja").string()});
    // A fatal failure in SetUp makes gtest skip the test body, so a failed run reports the
    // generator's own output instead of a string of missing pictures.
    ASSERT_EQ(run.status, 0) << run.output;
  }
  fs::path resources() const { return dir / "CorvBrivel"; }
  fs::path plain() const { return dir / "plain"; }

  corv::testing::TempDir dir;
  // Drawn anew for every test, since gtest builds a fresh fixture object each time. The tests pass
  // this same key to PaneResources to read back what SetUp generated.
  corv::Bytes key = randomKey();
};

// Any alpha above 0 counts, so one faint pixel is enough. A null or empty image has no rows to
// scan and gives false.
bool hasOpaquePixel(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y).alpha() > 0) return true;
  return false;
}

TEST_F(GeneratedResources, EveryPictureAt1xAnd2xThroughItsEncipheredTwin) {
  const PaneResources window(resources(), key, corv::BrandDomains{});
  // With an empty list the loop below would check nothing and still pass.
  ASSERT_FALSE(brivelImages().empty());
  for (const auto& spec : brivelImages()) {
    SCOPED_TRACE(spec.name);
    EXPECT_FALSE(fs::exists(resources() / (spec.name + ".png"))) << "the package ships no plain picture";
    const auto single = window.XimageNamed(spec.name);
    ASSERT_TRUE(single);
    // Exactly one representation, which also makes the index 0 used below valid.
    ASSERT_EQ(single->representations.size(), 1u);
    EXPECT_EQ(single->size(), spec.pointSize);
    EXPECT_EQ(single->representations[0].bitmap.size(), spec.pointSize);
    // The plain picture comes from the same generator run, so equality shows that enciphering and
    // reading back lost no pixel.
    EXPECT_EQ(single->representations[0].bitmap,
              QImage(QString::fromStdString((plain() / (spec.name + ".png")).string())));
    // Two blank pictures would also compare equal, so the picture must show something too.
    EXPECT_TRUE(hasOpaquePixel(single->representations[0].bitmap));

    const auto retina = window.XimageNamedRetina(spec.name, true);
    ASSERT_TRUE(retina);
    EXPECT_EQ(retina->size(), spec.pointSize);
    // Only the bitmap doubles, while the size in points stays: a picture of 20 by 10 points has 40
    // by 20 pixels here.
    EXPECT_EQ(retina->representations[0].bitmap.size(), spec.pointSize * 2);
    EXPECT_EQ(retina->representations[0].bitmap,
              QImage(QString::fromStdString((plain() / (spec.name + "@2x.png")).string())));
  }
}

TEST_F(GeneratedResources, NothingWithoutTheKeyItWasMadeWith) {
  const std::string name = brivelImages().front().name;
  // The name is one the generator did write, so only the key can make this lookup and the next one
  // fail.
  EXPECT_FALSE(PaneResources(resources(), randomKey(), corv::BrandDomains{}).XimageNamed(name));
  EXPECT_FALSE(PaneResources(resources(), std::nullopt, corv::BrandDomains{}).XimageNamed(name));
  EXPECT_FALSE(PaneResources(resources(), key, corv::BrandDomains{}).XimageNamed("no_such_picture"));
  // The plain folder lies beside the resources folder, so this path leads to a picture that
  // exists. The lookup must still find nothing outside its own folder.
  EXPECT_FALSE(PaneResources(resources(), key, corv::BrandDomains{}).XimageNamed("../plain/" + name));
}

TEST_F(GeneratedResources, TextsInTheUsersLanguageWithTheRegionalBrand) {
  // The placeholder is part of the key itself: the table is asked with %CorvBrand% in it, and the
  // brand appears only in the text that comes back.
  const std::string unsupported =
      "%CorvBrand% Brivel software currently does not support this device but we're working towards supporting it in "
      "the upcoming release(s).";
  struct Row {
    const char* locale;
    std::string key;
    std::string text;
  } rows[] = {
      {"en_US", "Add devices", "Add devices"},
      {"ja_JP", "Add devices", "\u30c7\u30d0\u30a4\u30b9\u3092\u8ffd\u52a0"},
      {"ja_JP", "Connected", "\u63a5\u7d9a\u6e08\u307f"},
      {"fr_FR", "Your devices", "Your devices"},  // no French table: English
      {"en_US", unsupported,
       "Corvane Brivel software currently does not support this device but we're working "
       "towards supporting it in the upcoming release(s)."},
      {"en_US", "LaunchHalvetURL", "OPEN CORVANE HALVETOR"},
      {"ja_JP", "LaunchHalvetURL", "Corvanu Halvetor \u3092\u958b\u304f"},
      {"en_US", "NoSuchText %CorvBrand%", "NoSuchText Corvane"},
  };
  // A key missing from the table comes back as its own text, but with the placeholders still
  // filled in, as the NoSuchText row shows.
  for (const Row& row : rows)
    EXPECT_EQ(
        PaneResources(resources(), key, corv::BrandDomains{}, corv::Locale(row.locale)).XlocalizedStringForKey(row.key),
        row.text)
        << row.locale << " " << row.key;
  // Another key deciphers nothing: every text is its key.
  EXPECT_EQ(PaneResources(resources(), randomKey(), corv::BrandDomains{}, corv::Locale("ja_JP"))
                .XlocalizedStringForKey("Connected"),
            "Connected");
}

// A text of the table and a key the table lacks name the domains the resources are made with.
TEST_F(GeneratedResources, TextsNameTheDomainsTheResourcesAreMadeWith) {
  // Four different values, so a domain put in the wrong place shows up in the rows below or in the
  // japanHostName check.
  const corv::BrandDomains domains{"maker.example", "www.maker.example", "maker.example.jp", "www.maker.example.jp"};
  struct Row {
    const char* locale;
    const char* key;
    std::string contains;
  } rows[] = {
      {"en_US", "AnalyticsExplanation", "href='https://maker.example/legal/product-privacy-policy.html'"},
      {"ja_JP", "AnalyticsExplanation", "href='https://maker.example.jp/legal/product-privacy-policy.html'"},
      {"en_US", "NoSuchText %corvdomain%", "NoSuchText maker.example"},
      {"ja_JP", "NoSuchText %corvdomain%", "NoSuchText maker.example.jp"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.locale) + " " + row.key);
    const std::string text =
        PaneResources(resources(), key, domains, corv::Locale(row.locale)).XlocalizedStringForKey(row.key);
    // The explanation is a longer text, so only the link within it is compared; on failure the
    // whole text is printed.
    EXPECT_NE(text.find(row.contains), std::string::npos) << text;
  }
  EXPECT_EQ(PaneResources(resources(), key, domains).brandDomains().japanHostName, "www.maker.example.jp");
}

TEST_F(GeneratedResources, DeviceRecordsShowTheirConnectionInTheUsersLanguage) {
  const PaneResources japanese(resources(), key, corv::BrandDomains{}, corv::Locale("ja_JP"));
  EXPECT_EQ(PrefDeviceModel::connectionStateText(1, japanese), "\u63a5\u7d9a\u6e08\u307f");
  PrefDeviceModel unplugged;
  unplugged.updateWithUnpluggedState(japanese);
  EXPECT_EQ(unplugged.powerStateText, "\u672a\u63a5\u7d9a");
  // Without a key no table can be read, so the state shows its English key, whatever the language.
  EXPECT_EQ(PrefDeviceModel::connectionStateText(1, PaneResources(resources(), std::nullopt, corv::BrandDomains{})),
            "Connected");
}

// Every icon a device record can name, for every connection state, bus and battery reading.
std::set<std::string> namesOfDeviceRecords() {
  // A set, because many combinations share an icon and each name needs looking up just once.
  std::set<std::string> names;
  for (std::int64_t state : {1, 2, 3})
    for (std::int64_t bus = 0; bus <= 6; ++bus)
      for (bool black : {false, true}) names.insert(PrefDeviceModel::connectionStateImage(state, bus, black));
  // Runs past both ends of the scale: -1 lies below the minimum of 0, and 16 lies above a maximum
  // of 15, so out-of-range readings must name an existing picture too.
  for (std::int64_t level = -1; level <= 16; ++level)
    for (std::int64_t maxLevel : {3, 15, 100})
      for (bool charging : {false, true})
        names.insert(PrefDeviceModel::getBatteryStatusImageForLevel(level, 0, maxLevel, charging));
  names.insert("batteryUnknown");  // the unplugged look
  // An empty name stands for no picture, so looking it up would fail the test for no reason.
  names.erase("");                 // the blank image
  return names;
}

// Uses no fixture: folder and key file are those of the build, so a picture left out of the real
// resources shows here.
TEST(BuildResources, HoldEveryPictureTheDeviceRecordsName) {
  const auto key = corv::readResourceKeyFile(CORV_RESOURCE_KEY_FILE);
  ASSERT_TRUE(key) << CORV_RESOURCE_KEY_FILE;
  const PaneResources window(CORV_PREFPANE_RESOURCES_DIR, key, corv::BrandDomains{});
  const auto names = namesOfDeviceRecords();
  // Keeps the loop from passing on a nearly empty set: at least 16 different names must come out.
  EXPECT_GT(names.size(), 15u);
  for (const std::string& name : names) {
    // Both scales are expected without stopping, so one run lists every missing picture.
    EXPECT_TRUE(window.XimageNamedRetina(name, false)) << name;
    EXPECT_TRUE(window.XimageNamedRetina(name, true)) << name;
  }
}

}  // namespace
}  // namespace prefpane::testing
