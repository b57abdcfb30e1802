/*
 * Checks how locale identifiers are found, rewritten and put to use. A Locale comes from POSIX
 * environment variables or straight from an identifier, and the tests then derive from it the
 * forms different consumers expect, the brand name and domain for a region, and the names of
 * localized files. Colour text and ISO 8601 dates are tested alongside. Most tests compare
 * returned values against fixed ones; the localized file lookup also needs real files, which its
 * fixture keeps in a temporary directory.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "Mac/Common/AppKitAdditions/NSColor+Hex.h"
#include "Mac/Common/FoundationAdditions/NSDate+additions.h"
#include "Mac/Common/FoundationAdditions/NSLocale+CorvaneAdditions.h"
#include "Mac/Common/FoundationAdditions/NSString+Branded.h"
#include "Mac/Common/FoundationAdditions/NSURL+CorvaneAdditions.h"

namespace {

using corv::Locale;
using std::optional;
using std::string;

TEST(LocaleFromEnvironment, PrecedenceAndPosixNames) {
  std::map<string, string> env;
  // Behaves like getenv over a map, null for a missing name, so the test does not depend on the
  // real environment. The pointer refers to the string inside the map and holds until that entry
  // changes.
  auto lookup = [&](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  EXPECT_EQ(Locale::current(lookup).identifier(), "en");
  env["LANG"] = "de_DE.UTF-8";
  EXPECT_EQ(Locale::current(lookup).identifier(), "de_DE");
  // Weaker variables stay set while stronger ones are added, so each step proves precedence:
  // LC_ALL beats LC_MESSAGES, which beats LANG.
  env["LC_MESSAGES"] = "fr_CA.UTF-8";
  EXPECT_EQ(Locale::current(lookup).identifier(), "fr_CA");
  env["LC_ALL"] = "ja_JP.eucJP";
  EXPECT_EQ(Locale::current(lookup).identifier(), "ja_JP");
  env["LC_ALL"] = "";  // empty counts as unset
  EXPECT_EQ(Locale::current(lookup).identifier(), "fr_CA");

  // The codeset after the dot is dropped, and C and POSIX mean English. Chinese gains a script
  // from its region, Hans for CN and Hant for TW and HK, while @latin turns into the script Latn.
  const std::pair<const char*, const char*> names[] = {
      {"C", "en"},           {"POSIX", "en"},          {"C.UTF-8", "en"},       {"zh_CN.UTF-8", "zh-Hans_CN"},
      {"zh_TW", "zh-Hant_TW"}, {"zh_HK.UTF-8", "zh-Hant_HK"}, {"sr_RS@latin", "sr-Latn_RS"}, {"de", "de"},
  };
  for (const auto& [posix, identifier] : names) EXPECT_EQ(Locale::identifierFromPosixName(posix), identifier);
}

TEST(LocaleIdentifiers, LanguageTable) {
  // One identifier and what the four conversion functions are expected to make of it, in the order
  // the loop calls them.
  struct Row {
    const char* identifier;
    const char* platformNeutral;
    const char* regionNeutral;
    const char* configDriven;
    const char* pluginFriendly;
  };
  // The region-neutral form swaps the region for the language's main one, so de_AT becomes de_DE,
  // yet en_GB keeps its region there and becomes en-US just in the config-driven form. Chinese
  // with a script is reduced to one of two regions: zh-Hant_HK gives zh_TW. Without a script, as
  // in zh_CN, the first three forms return the identifier unchanged, underscore included.
  const Row rows[] = {
      {"de", "de", "de_DE", "de-DE", "de"},
      {"de_AT", "de_AT", "de_DE", "de-DE", "de"},
      {"en_GB", "en_GB", "en_GB", "en-US", "en"},
      {"es_MX", "es_MX", "es_ES", "es-ES", "es"},
      {"fr_CA", "fr_CA", "fr_FR", "fr-FR", "fr"},
      {"it_CH", "it_CH", "it_IT", "it-IT", "it"},
      {"ja_JP", "ja_JP", "ja_JP", "ja-JP", "ja"},
      {"nl_BE", "nl_BE", "nl_NL", "nl-NL", "nl"},
      {"zh-Hans_CN", "zh_CN", "zh_CN", "zh-CN", "zh-CN"},
      {"zh-Hant_HK", "zh_TW", "zh_TW", "zh-TW", "zh-TW"},
      {"zh_CN", "zh_CN", "zh_CN", "zh_CN", "zh-CN"},
      {"zh_SG", "zh_SG", "zh_SG", "zh_SG", "zh-TW"},
      {"pt_BR", "pt_BR", "pt_BR", "pt_BR", "pt"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.identifier);
    Locale locale(row.identifier);
    EXPECT_EQ(CorvaneAdditions::platformNeutralLocaleIdentifier(locale), optional<string>(row.platformNeutral));
    EXPECT_EQ(CorvaneAdditions::regionNeutralLocaleIdentifier(locale), optional<string>(row.regionNeutral));
    EXPECT_EQ(CorvaneAdditions::regionNeutralLocaleIdentifierForConfigDrivenNotification(locale),
              optional<string>(row.configDriven));
    EXPECT_EQ(CorvaneAdditions::pluginFriendlyLanguageIdentifier(locale), optional<string>(row.pluginFriendly));
  }
  // An empty identifier yields no value, not an empty string, so callers can tell that there is
  // nothing to use.
  Locale empty("");
  EXPECT_EQ(CorvaneAdditions::platformNeutralLocaleIdentifier(empty), std::nullopt);
  EXPECT_EQ(CorvaneAdditions::regionNeutralLocaleIdentifier(empty), std::nullopt);
  EXPECT_EQ(CorvaneAdditions::regionNeutralLocaleIdentifierForConfigDrivenNotification(empty), std::nullopt);
  EXPECT_EQ(CorvaneAdditions::pluginFriendlyLanguageIdentifier(empty), std::nullopt);
}

TEST(LocaleIdentifiers, DerivedLanguageRegionAndMacLanguage) {
  Locale hans("zh-Hans_CN");
  // The script belongs to the language, and the region is what follows the underscore.
  EXPECT_EQ(CorvaneAdditions::language(hans), "zh-Hans");
  EXPECT_EQ(CorvaneAdditions::region(hans), optional<string>("CN"));
  EXPECT_EQ(CorvaneAdditions::macLanguage(hans), "zh-Hans");
  EXPECT_EQ(CorvaneAdditions::macLanguage(Locale("zh-Hant_TW")), "zh-Hant");
  // The script survives for Chinese, where it separates two written languages, but is dropped for
  // Serbian.
  EXPECT_EQ(CorvaneAdditions::macLanguage(Locale("sr-Latn_RS")), "sr");
  EXPECT_EQ(CorvaneAdditions::region(Locale("de")), std::nullopt);
  EXPECT_TRUE(CorvaneAdditions::isJapaneseLocale(Locale("ja_JP")));
  // The language alone is not enough; the region JP has to be there too.
  EXPECT_FALSE(CorvaneAdditions::isJapaneseLocale(Locale("ja")));
  EXPECT_EQ(CorvaneAdditions::localeIdentifierWithDelimiter(Locale("en_US"), "-"), "en-US");
  // No delimiter means the two parts are joined directly, not that the default underscore is kept.
  EXPECT_EQ(CorvaneAdditions::localeIdentifierWithDelimiter(Locale("en_US"), std::nullopt), "enUS");
}

TEST(BrandTokens, RegionalNameAndDomain) {
  // Plain domain and full host name, then the same pair for Japan. The locale picks the pair, and
  // the function called picks which of the two is used.
  corv::BrandDomains domains{"brand.example", "www.brand.example", "brand.example.jp", "www.brand.example.jp"};
  Locale japan("ja_JP"), us("en_US");
  EXPECT_EQ(Branded::brandedString("%CorvBrand% Options", japan, domains), "Corvanu Options");
  EXPECT_EQ(Branded::brandedString("%CorvBrand% Options", us, domains), "Corvane Options");
  // The spelling of the token decides the case of the result, so the three forms of the brand
  // token are distinct and cannot be matched without regard to case.
  EXPECT_EQ(Branded::brandedString("%CORVBRAND% and %corvbrand%", us, domains), "CORVANE and corvane");
  EXPECT_EQ(Branded::brandedString("see %corvdomain% or %CorvURLDomain%", us, domains),
            "see brand.example or brand.example");
  EXPECT_EQ(Branded::brandedString("%CorvURLDomain%", japan, domains), "brand.example.jp");
  EXPECT_EQ(Branded::brandedString("no tokens here", us, domains), "no tokens here");
  // The percent sign that closes the first token must not be taken as the opening of the second.
  EXPECT_EQ(Branded::brandedString("%CorvBrand%%CorvBrand%", us, domains), "CorvaneCorvane");
  // The look-up path replaces two tokens only, and the domain by the full host name.
  EXPECT_EQ(BrandedString::localizedString("%CorvBrand% %CorvURLDomain% %corvbrand%", us, domains),
            "Corvane www.brand.example %corvbrand%");
  EXPECT_TRUE(BrandedString::isChineseRegion(Locale("zh-Hans_CN")));
  EXPECT_FALSE(BrandedString::isJapaneseRegion(Locale("zh-Hans_CN")));
}

TEST(Colours, StyleSpecificationText) {
  // Components are hexadecimal and scaled by 255: 80 is 128, giving 128 / 255.
  auto orange = Hex::colorFromStyleSpecificationString("FF:80:00");
  ASSERT_TRUE(orange);
  EXPECT_DOUBLE_EQ(orange->red, 1.0);
  EXPECT_DOUBLE_EQ(orange->green, 128 / 255.0);
  EXPECT_DOUBLE_EQ(orange->blue, 0.0);
  EXPECT_DOUBLE_EQ(orange->alpha, 1.0);
  // A value above FF still gives a full 1.0, an 0x prefix is accepted, and a fourth component sets
  // the alpha, which is otherwise 1.0.
  auto withAlpha = Hex::colorFromStyleSpecificationString("1FF:0:0x0:80");
  ASSERT_TRUE(withAlpha);
  EXPECT_DOUBLE_EQ(withAlpha->red, 1.0);
  EXPECT_DOUBLE_EQ(withAlpha->alpha, 128 / 255.0);
  // Too few components, a digit that is not hexadecimal, too many components, empty components,
  // and trailing text after a valid colour.
  for (const char* bad : {"FF:80", "G0:0:0", "1:2:3:4:5", "::", "FF:80:00 "})
    EXPECT_FALSE(Hex::colorFromStyleSpecificationString(bad)) << bad;
  // 0.5 * 255 is 127.5 and must come out as 80, so components are rounded; truncating would give
  // 7F. Alpha is left out of the text.
  EXPECT_EQ(Hex::hex(corv::Color{0.5, 0.0, 1.0, 1.0}), "#8000FF");
  EXPECT_EQ(Hex::hex(*orange), "#FF8000");
}

TEST(Dates, Iso8601OfTheReferenceDate) {
  using namespace std::chrono;
  sys_seconds reference = sys_days{year{2001} / January / 1};
  EXPECT_EQ(additions::iso8601String(reference), "2001-01-01T00:00:00Z");
  // The fraction is dropped, not rounded: 23:59:59.999 stays in the old year.
  EXPECT_EQ(additions::iso8601String(reference - milliseconds(1)), "2000-12-31T23:59:59Z");
}

// A fresh directory for each test, removed with its contents afterwards, so files touched by one
// test cannot satisfy a lookup in another.
class LocalizedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so the pattern has to be a writable
    // array and not a pointer to a literal.
    char pattern[] = "/tmp/corv-l10n-XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // The stream is a temporary and closes at the end of the statement, so the file is on disk
  // before the next lookup.
  void touch(const char* name) { std::ofstream(dir_ / name) << "x"; }
  std::filesystem::path dir_;
};

TEST_F(LocalizedFiles, NamesOfVariants) {
  auto base = dir_ / "notes.html";
  // The identifier goes between the stem and the extension, so the variant keeps its file type.
  EXPECT_EQ(CorvaneAdditions::URLByAppendingLocaleIdentifierToLastPathComponent(base, Locale("fr_FR")),
            dir_ / "notes-fr_FR.html");
  EXPECT_EQ(CorvaneAdditions::URLByAppendingGenericLocaleIdentifierToLastPathComponent(base, Locale("fr_FR")),
            dir_ / "notes-fr.html");
  EXPECT_EQ(CorvaneAdditions::URLByAppendingLocaleIdentifierToLastPathComponent(base, Locale("")), std::nullopt);
}

TEST_F(LocalizedFiles, LookUpOrder) {
  // This file itself is not created; the lookups concern its variants. Better matches are added
  // one at a time while the poorer ones stay, which shows the order: exact locale, bare language,
  // another region of the language, then English.
  auto base = dir_ / "notes.html";
  Locale french("fr_FR");
  EXPECT_EQ(CorvaneAdditions::URLOfExistingLocalFileByAppendingLocaleIdentifierToLastPathComponent(base, french),
            std::nullopt);
  touch("notes-en.html");
  EXPECT_EQ(CorvaneAdditions::URLOfExistingLocalFileByAppendingLocaleIdentifierToLastPathComponent(base, Locale("ja_JP")),
            dir_ / "notes-en.html");
  touch("notes-fr_CA.html");
  // Same stem and locale but another extension: a decoy that the search for another region must
  // pass over.
  touch("notes-fr_CA.txt");
  EXPECT_EQ(CorvaneAdditions::URLOfExistingLocalFileByAppendingLocaleIdentifierToLastPathComponent(base, french),
            dir_ / "notes-fr_CA.html");
  touch("notes-fr.html");
  EXPECT_EQ(CorvaneAdditions::URLOfExistingLocalFileByAppendingLocaleIdentifierToLastPathComponent(base, french),
            dir_ / "notes-fr.html");
  touch("notes-fr_FR.html");
  EXPECT_EQ(CorvaneAdditions::URLOfExistingLocalFileByAppendingLocaleIdentifierToLastPathComponent(base, french),
            dir_ / "notes-fr_FR.html");
}

}  // namespace
