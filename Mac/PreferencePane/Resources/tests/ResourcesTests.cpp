// The window's generated resources: corv-brivel-assets run with a random key into a
// private folder, read back through the window's resources (PaneResources); and the
// resources of this build, read with the build's key, hold every picture the window's
// device records name.

#include <gtest/gtest.h>

#include <QImage>

#include <fstream>
#include <random>
#include <set>
#include <string>

#include "Mac/Common/FoundationAdditions/NSData+VoZAdditions.h"
#include "Mac/Common/Resources/ResourceKey.h"
#include "Mac/Common/tests/RunProgram.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/PaneResources.h"
#include "Mac/PreferencePane/PrefDeviceModel.h"
#include "Mac/PreferencePane/Resources/AssetGenerator/BrivelImages.h"

namespace prefpane {
namespace {

namespace fs = std::filesystem;
using brivel::assets::brivelImages;
using corv::testing::runProgram;

corv::Bytes randomKey() {
  std::random_device random;
  corv::Bytes key(16);
  for (auto& byte : key) byte = static_cast<std::uint8_t>(random());
  return key;
}

std::string hex(const corv::Bytes& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (std::uint8_t byte : bytes) text += {digits[byte >> 4], digits[byte & 15]};
  return text;
}

// The generator's output for one key: the window's resources folder and the plain pictures.
class GeneratedResources : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir / "resource.key") << hex(key) << "\n";
    const auto run = runProgram({CORV_BRIVEL_ASSETS_BINARY, "--key-file", (dir / "resource.key").string(), "--resources",
                                 resources().string(), "--plain", plain().string()});
    ASSERT_EQ(run.status, 0) << run.output;
  }
  fs::path resources() const { return dir / "CorvBrivel"; }
  fs::path plain() const { return dir / "plain"; }

  corv::testing::TempDir dir;
  corv::Bytes key = randomKey();
};

bool hasOpaquePixel(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y).alpha() > 0) return true;
  return false;
}

TEST_F(GeneratedResources, EveryPictureAt1xAnd2xThroughItsEncipheredTwin) {
  const PaneResources window(resources(), key);
  ASSERT_FALSE(brivelImages().empty());
  for (const auto& spec : brivelImages()) {
    SCOPED_TRACE(spec.name);
    EXPECT_FALSE(fs::exists(resources() / (spec.name + ".png"))) << "the package ships no plain picture";
    const auto single = window.XimageNamed(spec.name);
    ASSERT_TRUE(single);
    ASSERT_EQ(single->representations.size(), 1u);
    EXPECT_EQ(single->size(), spec.pointSize);
    EXPECT_EQ(single->representations[0].bitmap.size(), spec.pointSize);
    EXPECT_EQ(single->representations[0].bitmap, QImage(QString::fromStdString((plain() / (spec.name + ".png")).string())));
    EXPECT_TRUE(hasOpaquePixel(single->representations[0].bitmap));

    const auto retina = window.XimageNamedRetina(spec.name, true);
    ASSERT_TRUE(retina);
    EXPECT_EQ(retina->size(), spec.pointSize);
    EXPECT_EQ(retina->representations[0].bitmap.size(), spec.pointSize * 2);
    EXPECT_EQ(retina->representations[0].bitmap,
              QImage(QString::fromStdString((plain() / (spec.name + "@2x.png")).string())));
  }
}

TEST_F(GeneratedResources, NothingWithoutTheKeyItWasMadeWith) {
  const std::string name = brivelImages().front().name;
  EXPECT_FALSE(PaneResources(resources(), randomKey()).XimageNamed(name));
  EXPECT_FALSE(PaneResources(resources(), std::nullopt).XimageNamed(name));
  EXPECT_FALSE(PaneResources(resources(), key).XimageNamed("no_such_picture"));
  EXPECT_FALSE(PaneResources(resources(), key).XimageNamed("../plain/" + name));
}

TEST(AssetGenerator, RefusesAMissingOrMalformedKey) {
  corv::testing::TempDir dir;
  std::ofstream(dir / "short.key") << "0011\n";
  for (const char* keyFile : {"short.key", "missing.key"}) {
    const auto run = runProgram({CORV_BRIVEL_ASSETS_BINARY, "--key-file", (dir / keyFile).string(), "--resources",
                                 (dir / "out").string(), "--plain", (dir / "plain").string()});
    EXPECT_EQ(run.status, 1) << keyFile;
    EXPECT_FALSE(fs::exists(dir / "out")) << keyFile;
  }
  EXPECT_EQ(runProgram({CORV_BRIVEL_ASSETS_BINARY, "--key-file"}).status, 2);
}

// Every icon a device record can name, for every connection state, bus and battery reading.
std::set<std::string> namesOfDeviceRecords() {
  std::set<std::string> names;
  for (std::int64_t state : {1, 2, 3})
    for (std::int64_t bus = 0; bus <= 6; ++bus)
      for (bool black : {false, true}) names.insert(PrefDeviceModel::connectionStateImage(state, bus, black));
  for (std::int64_t level = -1; level <= 16; ++level)
    for (std::int64_t maxLevel : {3, 15, 100})
      for (bool charging : {false, true})
        names.insert(PrefDeviceModel::getBatteryStatusImageForLevel(level, 0, maxLevel, charging));
  names.insert("batteryUnknown");  // the unplugged look
  names.erase("");                  // the blank image
  return names;
}

TEST(BuildResources, HoldEveryPictureTheDeviceRecordsName) {
  const auto key = corv::readResourceKeyFile(CORV_RESOURCE_KEY_FILE);
  ASSERT_TRUE(key) << CORV_RESOURCE_KEY_FILE;
  const PaneResources window(CORV_PREFPANE_RESOURCES_DIR, key);
  const auto names = namesOfDeviceRecords();
  EXPECT_GT(names.size(), 15u);
  for (const std::string& name : names) {
    EXPECT_TRUE(window.XimageNamedRetina(name, false)) << name;
    EXPECT_TRUE(window.XimageNamedRetina(name, true)) << name;
  }
}

}  // namespace
}  // namespace prefpane
