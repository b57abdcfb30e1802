// The config-driven notice data reduced to the user's language, over the dictionary reader
// as the notice data manager uses it and over a JSON file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Mac/Common/ConfigReaders/ConfigDrivenLocale.h"
#include "Mac/Common/ConfigReaders/QBConfigDrivenParser.h"
#include "Mac/Common/ConfigReaders/QBUniversalConfigFileReader.h"
#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"
#include "Mac/Common/tests/TempDir.h"

namespace {

// The texts under "en-US" and "en_US" differ so that a test can tell which key was used. "fr-FR"
// and "b035" hold plain text where an object belongs.
const char* kNoticeData = R"({"ConfigDrivenNotificationData":{"ForceShowDialogAgain":true,"strings":{
  "b034":{"image_name":"intro_b034.png",
          "de-DE":{"HeaderText":"Neu","BodyText":"Text"},
          "en-US":{"HeaderText":"New","BodyText":"Body","DownloadButtonText":"Get"},
          "pt_BR":{"HeaderText":"Novo"},
          "en_US":{"HeaderText":"Fallback"}},
  "default":{"en-US":{"HeaderText":"Default"},"fr-FR":"not an object"},
  "b035":"not an object"}},
  "otherKey":1})";

plist::Dictionary noticeData() { return *CorvaneAdditions::JSONObjectWithString(kNoticeData)->asDict(); }

plist::Dictionary transformed(const std::string& locale) {
  QBConfigDrivenParser parser(QBUniversalConfigDictionaryPlistReader::configFileReader(noticeData()), std::nullopt,
                              corv::Locale(locale));
  parser.updateConfigFileContent();
  return parser.configFileDictionary();
}

// The result refers into data, so data must outlive it: callers keep the dictionary in a variable
// rather than pass a temporary.
const plist::Dictionary& strings(const plist::Dictionary& data) {
  return *data.getDict("ConfigDrivenNotificationData")->getDict("strings");
}

struct LocaleCase {
  const char* locale;
  // The name looked up among an entry's keys: "de_AT" becomes "de-DE" and finds "Neu", "pt_BR"
  // stays and finds "Novo", and an empty locale becomes "en_US" and finds "Fallback", not "New".
  const char* identifier;
  // The entry after reduction: the texts move up beside image_name and the language keys are gone.
  // A language without texts, such as ja-JP, leaves image_name alone.
  plist::Dictionary b034;
  // Empty for all but en-US, the one usable language under "default".
  plist::Dictionary defaults;
};

TEST(ConfigDrivenParser, ReducesEachEntryToTheLanguageAndUpperCasesModelKeys) {
  const LocaleCase cases[] = {
      {"de_DE", "de-DE", {{"image_name", "intro_b034.png"}, {"HeaderText", "Neu"}, {"BodyText", "Text"}}, {}},
      {"de_AT", "de-DE", {{"image_name", "intro_b034.png"}, {"HeaderText", "Neu"}, {"BodyText", "Text"}}, {}},
      {"pt_BR", "pt_BR", {{"image_name", "intro_b034.png"}, {"HeaderText", "Novo"}}, {}},
      {"", "en_US", {{"image_name", "intro_b034.png"}, {"HeaderText", "Fallback"}}, {}},
      {"en_GB", "en-US",
       {{"image_name", "intro_b034.png"}, {"HeaderText", "New"}, {"BodyText", "Body"}, {"DownloadButtonText", "Get"}},
       {{"HeaderText", "Default"}}},
      {"ja_JP", "ja-JP", {{"image_name", "intro_b034.png"}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    // No reader is needed, as currentLocale looks only at the locale.
    QBConfigDrivenParser parser(nullptr, std::nullopt, corv::Locale(c.locale));
    EXPECT_EQ(parser.currentLocale(), c.identifier);
    const plist::Dictionary data = transformed(c.locale);
    const plist::Dictionary& s = strings(data);
    // Model keys are replaced, not doubled: b034, b035 and default stay three entries, and the
    // plain text under b035 becomes an empty dictionary.
    EXPECT_EQ(s.size(), 3u);
    EXPECT_EQ(*s.getDict("B034"), c.b034);
    EXPECT_EQ(*s.getDict("default"), c.defaults);
    EXPECT_EQ(*s.getDict("B035"), plist::Dictionary{});
    // Everything outside the strings stays.
    EXPECT_EQ(data.getInteger("otherKey"), 1);
    EXPECT_TRUE(data.getDict("ConfigDrivenNotificationData")->getBool("ForceShowDialogAgain"));
  }
}

TEST(ConfigDrivenParser, DefaultsStandInWhenNothingIsRead) {
  // The file is not there, so the reader returns nullopt and verifyConfigContent puts the defaults
  // in place.
  QBConfigDrivenParser before(QBUniversalConfigFileJSONReader::configFileReader("/nonexistent/data.json"),
                              plist::Dictionary{{"fallback", true}}, corv::Locale("en_US"));
  EXPECT_EQ(before.configFileDictionary(), plist::Dictionary{});  // nothing read yet
  before.updateConfigFileContent();
  EXPECT_EQ(before.configFileDictionary(), (plist::Dictionary{{"fallback", true}}));

  // An empty path makes the reader return before it touches a file; with no defaults the outcome
  // is an empty dictionary.
  QBConfigDrivenParser noDefaults(QBUniversalConfigFileJSONReader::configFileReader(""), std::nullopt,
                                  corv::Locale("en_US"));
  noDefaults.updateConfigFileContent();
  EXPECT_EQ(noDefaults.configFileDictionary(), plist::Dictionary{});
}

TEST(ConfigDrivenParser, JsonReaderTakesOnlyObjects) {
  const std::filesystem::path folder = ::corv::testing::makeTestFolder("config-driven");
  const auto file = [&](const char* name, const char* text) {
    std::ofstream(folder / name) << text;
    return (folder / name).string();
  };
  // Valid JSON, but an array at the top is refused just like the cut-off text below.
  EXPECT_FALSE(QBUniversalConfigFileJSONReader(file("array.json", "[1,2]")).readConfigFile());
  EXPECT_FALSE(QBUniversalConfigFileJSONReader(file("bad.json", "{\"a\":")).readConfigFile());
  // Equal to the source data: the reader leaves languages and lower-case model keys as they are,
  // and the reduction is the parser's work.
  EXPECT_EQ(*QBUniversalConfigFileJSONReader(file("data.json", kNoticeData)).readConfigFile(), noticeData());
  std::filesystem::remove_all(folder);
}

TEST(ConfigDrivenParser, DictionaryReaderKeepsTheCopyTakenAtCreation) {
  plist::Dictionary settings{{"a", 1}};
  QBUniversalConfigDictionaryPlistReader reader(settings);
  settings.set("a", 2);
  EXPECT_EQ(*reader.readConfigFile(), (plist::Dictionary{{"a", 1}}));
  // An empty dictionary, not nullopt, so a parser over such a reader would not turn to its
  // defaults.
  EXPECT_EQ(*QBUniversalConfigDictionaryPlistReader(std::nullopt).readConfigFile(), plist::Dictionary{});
}

TEST(ConfigDrivenLocale, ChineseCarriesItsScriptFromTheSystemLocale) {
  // Qt reads the process's locale on first use: this test's own process sets it first.
  ::setenv("LC_ALL", "zh_TW.UTF-8", 1);
  const corv::Locale locale = config_driven::systemLocale();
  EXPECT_EQ(locale.identifier(), "zh-Hant_TW");
  QBConfigDrivenParser parser(nullptr, std::nullopt, locale);
  // The notice identifier drops the script: "zh-Hant_TW" becomes "zh-TW".
  EXPECT_EQ(parser.currentLocale(), "zh-TW");
}

}  // namespace
