// Every text the window asks its strings table for is there in English and in Japanese: each
// literal key the window's and the tours' sources look up (paneLocalizedString, the tours'
// text and list-text calls, the controls' table lookups), and every table of keys the code
// holds (the task names, the tours' list texts). A key without a text shows raw in the window.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "Mac/Common/Resources/StringsFile.h"
#include "Mac/PreferencePane/Assignment/Editors/ClickViewController.h"
#include "Mac/PreferencePane/Assignment/Editors/OpenActionViewController.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageNotices.h"
#include "Mac/PreferencePane/MoreSettings/BluetoothReportViewController.h"
#include "Mac/PreferencePane/Onboarding/Tours/TourFamily.h"
#include "Mac/PreferencePane/TaskIdMappings.h"
#include "generated/CorvTreePaths.h"

namespace prefpane {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::map<std::string, std::string> windowTable(const std::string& localization) {
  const auto parsed = corv::parseStringsFile(readText(fs::path(CORV_SOURCE_DIR) / "Mac/PreferencePane/Resources" /
                                                      (localization + ".lproj") / "Localizable.strings"));
  EXPECT_EQ(parsed.error, "") << localization;
  return parsed.table;
}

// The literal keys of the lookups in the sources under these folders (tests left out), each
// with the file that asks for it: the window's lookups and the helpers around them (a
// format's, the pages' own), and the tours'. Adjacent literals are one key, as the compiler
// joins them.
std::map<std::string, std::string> literalKeys(const std::vector<std::string>& folders) {
  // A lookup call and its arguments: literals, names (a condition's call included) and the
  // signs between them: "a", "b", nullptr or c() ? "a" : "b".
  const std::regex call(
      R"re(\b(paneLocalizedString|PaneResources::localizedString|localizedStringForKey|withArgument|localized|branded|setListTexts|text|XlocalizedStringForKey)\(\s*((?:"(?:[^"\\]|\\.)*"\s*|[A-Za-z_][\w.:>-]*(?:\(\))?\s*|[?:,]\s*)+)\))re");
  // A lookup whose key is its first argument, whatever follows it (a format's argument).
  const std::regex firstKey(
      R"re(\b(?:paneLocalizedString|PaneResources::localizedString|localizedStringForKey|withArgument|localized|branded|XlocalizedStringForKey)\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+))re");
  const std::regex literalGroup(R"re(((?:"(?:[^"\\]|\\.)*"\s*)+))re");
  const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
  std::map<std::string, std::string> keys;
  for (const std::string& folder : folders)
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(CORV_SOURCE_DIR) / folder)) {
      const fs::path& file = entry.path();
      if (!entry.is_regular_file() || (file.extension() != ".cpp" && file.extension() != ".h")) continue;
      if (file.string().find("/tests/") != std::string::npos || file.string().find("/tools/") != std::string::npos)
        continue;
      const std::string source = readText(file);
      // text() is the tours' lookup; elsewhere it names other things.
      const bool tour = file.string().find("/PreferencePane/Onboarding/Tours/") != std::string::npos;
      for (auto f = std::sregex_iterator(source.begin(), source.end(), firstKey); f != std::sregex_iterator(); ++f) {
        std::string key;
        const std::string group = (*f)[1].str();
        for (auto l = std::sregex_iterator(group.begin(), group.end(), literal); l != std::sregex_iterator(); ++l)
          key += (*l)[1].str();
        if (!key.empty()) keys.emplace(key, fs::relative(file, CORV_SOURCE_DIR).string());
      }
      for (auto c = std::sregex_iterator(source.begin(), source.end(), call); c != std::sregex_iterator(); ++c) {
        const std::string function = (*c)[1].str();
        if (function == "text" && !tour) continue;
        // The controls' lookup names its table second.
        const bool keyOnly = function == "XlocalizedStringForKey";
        const std::string arguments = (*c)[2].str();
        for (auto g = std::sregex_iterator(arguments.begin(), arguments.end(), literalGroup); g != std::sregex_iterator();
             ++g) {
          std::string key;
          const std::string group = (*g)[1].str();
          for (auto l = std::sregex_iterator(group.begin(), group.end(), literal); l != std::sregex_iterator(); ++l)
            key += (*l)[1].str();
          if (!key.empty()) keys.emplace(key, fs::relative(file, CORV_SOURCE_DIR).string());
          if (keyOnly) break;
        }
      }
    }
  return keys;
}

// The places in the window's sources (tests left out) that show a text without the window's
// table: a tab title given as a literal, and a window text asked of the controls' installed
// table (it holds the controls' own texts, not the window's), each with its file.
std::vector<std::string> textsShownPastTheTable() {
  const std::regex literalTitle(R"re(\bsetButtonTitleAtIndex\(\s*(?:QStringLiteral\(|QString\(|QString::fromLatin1\(|")\s*"?([^"]*))re");
  const std::regex controlsLookup(
      R"re(UIStrings::current\(\)\s*\.\s*XlocalizedStringForKey\(\s*"((?:[^"\\]|\\.)*)"\s*,\s*"Localizable")re");
  std::vector<std::string> faults;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(CORV_SOURCE_DIR) / "Mac/PreferencePane")) {
    const fs::path& file = entry.path();
    if (!entry.is_regular_file() || (file.extension() != ".cpp" && file.extension() != ".h")) continue;
    if (file.string().find("/tests/") != std::string::npos) continue;
    const std::string source = readText(file);
    const std::string where = " (" + fs::relative(file, CORV_SOURCE_DIR).string() + ")";
    for (auto m = std::sregex_iterator(source.begin(), source.end(), literalTitle); m != std::sregex_iterator(); ++m)
      faults.push_back("a raw tab title \"" + (*m)[1].str() + "\"" + where);
    for (auto m = std::sregex_iterator(source.begin(), source.end(), controlsLookup); m != std::sregex_iterator(); ++m)
      faults.push_back("\"" + (*m)[1].str() + "\" asked of the controls' table" + where);
  }
  return faults;
}

// The tables of keys: every task name of every device type, the editors' placeholders,
// modifiers and click kinds, the Bluetooth report's problems, the tours' list texts.
std::set<std::string> tableKeys() {
  std::set<std::string> keys;
  for (std::uint32_t type : {0u, 1u, 2u, 3u, 4u, kTrackballDeviceType, 6u, 7u, 8u, kGenericDeviceType})
  {
    const TaskIdMappings mappings = TaskIdMappings::defaultsForDeviceType(type);
    for (const auto& [task, name] : mappings.names()) keys.insert(name);
  }
  for (const OpenActionViewController::Kind* kind :
       {&OpenActionViewController::kDocument, &OpenActionViewController::kFolder, &OpenActionViewController::kWebpage,
        &OpenActionViewController::kApplication})
    keys.insert(kind->promptKey);
  for (const char* key : ClickViewController::kModifierKeys) keys.insert(key);
  for (const keyboardpages::DeviceTourSheet::TourText& text : keyboardpages::DeviceTourSheet::kTourTexts)
    keys.insert(text.key);
  keys.insert(keyboardpages::DeviceTourSheet::kOtherDeviceTourText);
  for (const char* key : ClickViewController::kClickKeys) keys.insert(key);
  for (const BluetoothReportViewController::Problem& problem : BluetoothReportViewController::kProblems)
    keys.insert(problem.title);
  for (const onboarder::tours::TourListTexts& texts :
       {onboarder::tours::kDialTourListTexts, onboarder::tours::kDeviceTourListTexts})
    for (const char* key : {texts.noAppsDescription, texts.noAppsButton, texts.selectDescription,
                            texts.remainingDescription, texts.foundPlural, texts.foundSingle})
      keys.insert(key);
  return keys;
}

TEST(WindowTextKeys, EveryLiteralKeyLookedUpHasAnEnglishAndAJapaneseText) {
  const auto keys = literalKeys({"Mac/PreferencePane"});
  // The walk finds the lookups it is meant to find.
  ASSERT_GT(keys.size(), 150u);
  ASSERT_TRUE(keys.count("Your devices"));
  ASSERT_TRUE(keys.count("CONTINUE_WITHOUT_INSTALLING_PROFILES"));
  // The channel rows' text for a channel without a computer and the cross-computer tab's title.
  ASSERT_TRUE(keys.count("NoPairedHost"));
  ASSERT_TRUE(keys.count("Travex"));
  // The pages' helpers and the editors' lookups: a format with its argument, the
  // Bluetooth report's texts, an editor's title.
  ASSERT_TRUE(keys.count("Firmware Version : %@"));
  ASSERT_TRUE(keys.count("Thanks for your feedback!"));
  ASSERT_TRUE(keys.count("Click type"));
  for (const char* localization : {"en", "ja"}) {
    const auto table = windowTable(localization);
    for (const auto& [key, file] : keys) EXPECT_TRUE(table.count(key)) << localization << ": \"" << key << "\" (" << file << ")";
  }
}

TEST(WindowTextKeys, NoWindowTextIsShownPastTheWindowsTable) {
  EXPECT_EQ(textsShownPastTheTable(), std::vector<std::string>{});
}

TEST(WindowTextKeys, EveryKeyOfTheTablesOfKeysHasAnEnglishAndAJapaneseText) {
  const auto keys = tableKeys();
  ASSERT_GT(keys.size(), 90u);
  for (const char* localization : {"en", "ja"}) {
    const auto table = windowTable(localization);
    for (const std::string& key : keys) EXPECT_TRUE(table.count(key)) << localization << ": \"" << key << "\"";
  }
}

}  // namespace
}  // namespace prefpane
