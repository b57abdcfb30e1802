#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "Mac/Common/FoundationAdditions/NSData+VoZAdditions.h"
#include "Mac/Common/Resources/EncipheredTwin.h"
#include "Mac/Common/Resources/NSBundle+CorvaneAdditions.h"
#include "Mac/Common/Resources/ResourceKey.h"
#include "Mac/Common/Resources/StringsFile.h"
#include "Mac/Common/tests/TempDir.h"

namespace {

namespace fs = std::filesystem;
using corv::Bytes;
using corv::testing::TempDir;

Bytes randomKey() {
  std::random_device device;
  Bytes key(16);
  for (auto& b : key) b = static_cast<std::uint8_t>(device());
  return key;
}

void writeEnciphered(const fs::path& path, std::string_view plain, const Bytes& key) {
  fs::create_directories(path.parent_path());
  auto cipher = VoZAdditions::_process1452Error(Bytes(plain.begin(), plain.end()), key);
  ASSERT_TRUE(cipher);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(cipher->data()),
                                              static_cast<std::streamsize>(cipher->size()));
}

std::string text(const std::optional<Bytes>& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

class BundleResources : public ::testing::Test {
 protected:
  void SetUp() override {
    bundle_.identifier = "com.corvane.manager.daemon";
    bundle_.resourcesPath = dir_ / "Resources";
    bundle_.sharedSupportPath = dir_ / "SharedSupport";
    bundle_.preferredLocalizations = {"fr", "en"};
    key_ = randomKey();
  }
  TempDir dir_;
  corv::Bundle bundle_;
  Bytes key_;
};

TEST_F(BundleResources, DeciphersByLocalizationWithFallbacks) {
  writeEnciphered(bundle_.resourcesPath / "Base.lproj/Panel.binx", "base panel", key_);
  writeEnciphered(bundle_.resourcesPath / "Icon.gnpx", "plain icon", key_);
  EXPECT_EQ(text(CorvaneAdditions::basicDataForLocalizedResourceWithNameExtension(bundle_, "Panel", "binx", key_, 0)),
            "base panel");
  writeEnciphered(bundle_.resourcesPath / "fr.lproj/Panel.binx", "panneau", key_);
  EXPECT_EQ(text(CorvaneAdditions::basicDataForLocalizedResourceWithNameExtension(bundle_, "Panel", "binx", key_, 0)),
            "panneau");
  EXPECT_EQ(text(CorvaneAdditions::basicDataForLocalizedResourceWithNameExtension(bundle_, "Icon", "gnpx", key_, 0)),
            "plain icon");
  EXPECT_FALSE(CorvaneAdditions::basicDataForLocalizedResourceWithNameExtension(bundle_, "Missing", "gnpx", key_, 0));
  // A wrong key or a 15-byte key gives nothing.
  EXPECT_NE(text(CorvaneAdditions::XdataForFilenameWithExtensionForLocalization(bundle_, "Icon", "gnpx", "", randomKey(), 0)),
            "plain icon");
  EXPECT_FALSE(CorvaneAdditions::XdataForFilenameWithExtensionForLocalization(bundle_, "Icon", "gnpx", "", Bytes(15, 1), 0));
  // Names cannot leave the bundle.
  EXPECT_FALSE(CorvaneAdditions::XdataForFilenameWithExtensionForLocalization(bundle_, "../x", "gnpx", "", key_, 0));
}

TEST_F(BundleResources, VersionSpecificArchiveFolder) {
  auto folder = bundle_.resourcesPath / "Main.binx";
  for (const char* version : {"101300", "110000", "130000"})
    writeEnciphered(folder / (std::string("Xkeyedobjects-") + version + ".binx"), std::string("archive ") + version, key_);
  EXPECT_EQ(fs::path(CorvaneAdditions::pathForXnibDirectoryArchive(folder, 120601)).filename(), "Xkeyedobjects-110000.binx");
  EXPECT_EQ(CorvaneAdditions::pathForXnibDirectoryArchive(folder, 101200), "");
  EXPECT_EQ(fs::path(CorvaneAdditions::pathForXnibDirectoryArchive(folder, 130000)).filename(), "Xkeyedobjects-130000.binx");
  EXPECT_EQ(text(CorvaneAdditions::XdataForFilenameWithExtensionForLocalization(bundle_, "Main", "binx", "", key_, 120601)),
            "archive 110000");
  EXPECT_FALSE(CorvaneAdditions::XdataForFilenameWithExtensionForLocalization(bundle_, "Main", "binx", "", key_, 101200));
}

TEST_F(BundleResources, StringsTableWithBrandTokensAndCache) {
  // UTF-16LE with a byte-order mark, as strings files often are.
  std::u16string table =
      u"/* panel */\n\"title\" = \"%CorvBrand% Options\";\n\"site\" = \"see %corvdomain%\";\n\"quote\" = \"say "
      u"\\\"hi\\\"\\n\";\n";
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : table) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  writeEnciphered(bundle_.resourcesPath / "fr.lproj/XX_Loc.rtsx", bytes, key_);
  // The domains are the ones the strings are made with.
  corv::LocalizedStrings strings(key_, 0,
                                 {"brand.example", "www.brand.example", "brand.example.jp", "www.brand.example.jp"});
  EXPECT_EQ(strings.XlocalizedStringForKey(bundle_, "title", corv::Locale("fr_FR")),
            std::optional<std::string>("Corvane Options"));
  EXPECT_EQ(strings.XlocalizedStringForKey(bundle_, "title", corv::Locale("ja_JP")),
            std::optional<std::string>("Corvanu Options"));
  EXPECT_EQ(strings.XlocalizedStringForKey(bundle_, "site", corv::Locale("fr_FR")),
            std::optional<std::string>("see brand.example"));
  EXPECT_EQ(strings.XlocalizedStringForKey(bundle_, "site", corv::Locale("ja_JP")),
            std::optional<std::string>("see brand.example.jp"));
  EXPECT_EQ(strings.XlocalizedStringForKey(bundle_, "quote", corv::Locale("fr_FR")),
            std::optional<std::string>("say \"hi\"\n"));
  EXPECT_EQ(strings.XlocalizedStringForKey(bundle_, "missing"), std::nullopt);
  // Cached: a changed file is not read again while the process runs.
  fs::remove(bundle_.resourcesPath / "fr.lproj/XX_Loc.rtsx");
  EXPECT_TRUE(strings.XlocalizedStringForKey(bundle_, "title", corv::Locale("fr_FR")));
  corv::Bundle anonymous = bundle_;
  anonymous.identifier.clear();
  EXPECT_EQ(strings.XlocalizedStringForKey(anonymous, "title"), std::nullopt);
}

TEST(UnicodeFileData, ByteOrderMarks) {
  EXPECT_EQ(CorvaneAdditions::UnicodeStringForUnicodeFileData(Bytes{0xEF, 0xBB, 0xBF, 0x61}), "a");
  EXPECT_EQ(CorvaneAdditions::UnicodeStringForUnicodeFileData(Bytes{0xFE, 0xFF, 0x00, 0x61, 0x00, 0xE9}), "a\xC3\xA9");
  EXPECT_EQ(CorvaneAdditions::UnicodeStringForUnicodeFileData(Bytes{0xFF, 0xFE, 0x61, 0x00}), "a");
  EXPECT_EQ(CorvaneAdditions::UnicodeStringForUnicodeFileData(Bytes{0x61, 0x00, 0x62, 0x00}), "ab");
}

TEST(StringsFileFormat, PairsCommentsEscapesAndErrors) {
  auto parsed = corv::parseStringsFile("// c\n\"a\" = \"1\"; /* x */ \"b\"=\"tab\\there\";\nplain = \"w\";\n\"u\" = \"\\U00e9\";\n\"same\";");
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.table.at("a"), "1");
  EXPECT_EQ(parsed.table.at("b"), "tab\there");
  EXPECT_EQ(parsed.table.at("plain"), "w");
  EXPECT_EQ(parsed.table.at("u"), "\xC3\xA9");
  EXPECT_EQ(parsed.table.at("same"), "same");
  for (const char* bad : {"\"a\" = \"1\"", "\"a\" \"1\";", "\"a\" = \"open;", "/* never closed", "\"a\" = ;", "= \"x\";"}) {
    auto result = corv::parseStringsFile(bad);
    EXPECT_FALSE(result.error.empty()) << bad;
    EXPECT_TRUE(result.table.empty()) << bad;
  }
}

TEST(ResourceKeySetting, ReadFromConfiguration) {
  TempDir root;
  EXPECT_EQ(corv::readResourceKey(root.path()), std::nullopt);
  fs::create_directories(root / "etc/corvane");
  std::ofstream(root / "etc/corvane/resource.key") << "00112233445566778899AABBCCDDEEFF\n";
  auto key = corv::readResourceKey(root.path());
  ASSERT_TRUE(key);
  EXPECT_EQ(key->size(), 16u);
  EXPECT_EQ((*key)[15], 0xFF);
  std::ofstream(root / "etc/corvane/resource.key") << "0011";
  EXPECT_EQ(corv::readResourceKey(root.path()), std::nullopt);
  std::ofstream(root / "other.key") << "ffeeddccbbaa99887766554433221100";
  EXPECT_EQ(corv::readResourceKeyFile(root / "other.key"),
            VoZAdditions::dataWithHexadecimal("ffeeddccbbaa99887766554433221100"));
  EXPECT_EQ(corv::readResourceKeyFile(root / "missing.key"), std::nullopt);
}

TEST(EncipheredTwin, NamesFollowTheReversedExtension) {
  struct Row {
    const char* plain;
    const char* twin;
  } rows[] = {
      {"index.html", "XX_index.lmthx"},
      {"localization-en.js", "XX_localization-en.sjx"},
      {"mouse@2x.png", "XX_mouse@2x.gnpx"},
      {"intro.mov", "XX_intro.vomx"},
      {"archive.tar.gz", "XX_archive.tar.zgx"},
      {"README", "XX_README"},
      {".hidden", "XX_.hidden"},
  };
  for (const Row& row : rows) EXPECT_EQ(corv::encipheredTwinName(row.plain), row.twin) << row.plain;
}

TEST(SharedSupport, DevicePaths) {
  corv::Bundle bundle;
  bundle.sharedSupportPath = "/opt/corvane/SharedSupport";
  EXPECT_EQ(CorvaneAdditions::pathForVelmoraDevicesWithNameOfTypeInDirectory(bundle, std::nullopt, "xml", "devices"),
            "/opt/corvane/SharedSupport/devices");
  EXPECT_EQ(CorvaneAdditions::pathForVelmoraDevicesWithNameOfTypeInDirectory(bundle, "mx", std::nullopt, std::nullopt),
            "/opt/corvane/SharedSupport/mx");
  EXPECT_EQ(CorvaneAdditions::pathForVelmoraDevicesWithNameOfTypeInDirectory(bundle, "mx", "xml", "devices"),
            "/opt/corvane/SharedSupport/devices/mx.xml");
}

TEST(KeyboardLayouts, InputSourceLanguages) {
  EXPECT_EQ(CorvaneAdditions::languageIdentifierForInputSource("com.apple.keylayout.ABC-QWERTZ"), "de");
  EXPECT_EQ(CorvaneAdditions::languageIdentifierForInputSource("com.google.inputmethod.Japanese.base"), "ja");
  EXPECT_EQ(CorvaneAdditions::languageIdentifierForInputSource("com.apple.keylayout.NorwegianSami-PC"), "nb");
  EXPECT_EQ(CorvaneAdditions::languageIdentifierForInputSource("something.else"), "en");
}

}  // namespace
