// Every text the window asks its strings table for is there in English and in Japanese: each
// literal key the window's and the tours' sources look up (paneLocalizedString, the tours'
// text and list-text calls, the controls' table lookups), each key a helper of the window
// hands on to a lookup (a button titled from a key, a notice's texts) or a constant names,
// and every table of keys the code holds (the task names, the tours' list texts). A key
// without a text shows raw in the window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Mac/Common/Resources/StringsFile.h"
#include "Mac/PreferencePane/Assignment/Editors/ClickViewController.h"
#include "Mac/PreferencePane/Assignment/Editors/OpenActionViewController.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageNotices.h"
#include "Mac/PreferencePane/MoreSettings/BluetoothReportViewController.h"
#include "Mac/PreferencePane/Onboarding/Tours/DeviceTourRow.h"
#include "Mac/PreferencePane/Helpers/TaskIdMappings.h"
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

// A literal's text as the compiler makes it: its escapes (a line break, a quote) become the
// characters the strings table holds.
std::string asCompiled(const std::string& literal) {
  std::string text;
  for (std::size_t at = 0; at < literal.size(); ++at) {
    if (literal[at] != '\\' || at + 1 == literal.size()) {
      text += literal[at];
      continue;
    }
    const char escaped = literal[++at];
    text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
  }
  return text;
}

// The literal keys of the lookups in the sources under these folders (tests left out), each
// with the file that asks for it: the window's lookups and the helpers around them (a
// format's, the pages' own), and the tours'. Adjacent literals are one key, as the compiler
// joins them.
std::map<std::string, std::string> literalKeys(const std::vector<std::string>& folders) {
  // A lookup call and its arguments: literals, names (a condition's call included, or what a
  // pointer points at: the resources a text is read from) and the signs between them: "a",
  // "b", nullptr or c() ? "a" : "b". A name is taken whole (the
  // look-ahead): a name the pattern could also cut into two would make each call that is not
  // a lookup's cost a try of every cut.
  const std::regex call(
      R"re(\b(paneLocalizedString|localizedStringForKey|withArgument|localized|branded|setListTexts|text|XlocalizedStringForKey)\(\s*((?:"(?:[^"\\]|\\.)*"\s*|\*?[A-Za-z_][\w.:>-]*(?![\w.:>-])(?:\(\))?\s*|[?:,]\s*)+)\))re");
  // A lookup whose key is its first argument, whatever follows it (a format's argument).
  const std::regex firstKey(
      R"re(\b(?:paneLocalizedString|localizedStringForKey|withArgument|localized|branded|XlocalizedStringForKey)\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+))re");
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
          key += asCompiled((*l)[1].str());
        if (!key.empty()) keys.emplace(key, fs::relative(file, CORV_SOURCE_DIR).string());
      }
      for (auto c = std::sregex_iterator(source.begin(), source.end(), call); c != std::sregex_iterator(); ++c) {
        const std::string function = (*c)[1].str();
        if (function == "text" && !tour) continue;
        // The controls' lookup names its table second.
        const bool keyOnly = function == "XlocalizedStringForKey";
        const std::string arguments = (*c)[2].str();
        for (auto g = std::sregex_iterator(arguments.begin(), arguments.end(), literalGroup);
             g != std::sregex_iterator(); ++g) {
          std::string key;
          const std::string group = (*g)[1].str();
          for (auto l = std::sregex_iterator(group.begin(), group.end(), literal); l != std::sregex_iterator(); ++l)
            key += asCompiled((*l)[1].str());
          if (!key.empty()) keys.emplace(key, fs::relative(file, CORV_SOURCE_DIR).string());
          if (keyOnly) break;
        }
      }
    }
  return keys;
}

// The window's sources (tests and tools left out) under a folder.
struct Source {
  fs::path path;
  std::string text;
};
std::vector<Source> windowSources(const std::string& folder) {
  std::vector<Source> sources;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(CORV_SOURCE_DIR) / folder)) {
    const fs::path& file = entry.path();
    if (!entry.is_regular_file() || (file.extension() != ".cpp" && file.extension() != ".h")) continue;
    if (file.string().find("/tests/") != std::string::npos || file.string().find("/tools/") != std::string::npos)
      continue;
    sources.push_back({file, readText(file)});
  }
  return sources;
}

// A file's family: its name up to the first '.' or '+' (Foo.h, Foo.cpp, Foo+Bar.cpp).
std::string familyOf(const fs::path& file) {
  const std::string name = file.filename().string();
  return name.substr(0, name.find_first_of(".+"));
}

bool identifierCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The top-level arguments of the call whose '(' is at `open`, each as written.
std::vector<std::string> argumentsAt(const std::string& text, std::size_t open) {
  std::vector<std::string> arguments(1);
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      std::size_t end = i + 1;
      while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
      if (depth > 0) arguments.back() += text.substr(i, end - i + 1);
      i = end;
      continue;
    }
    if (c == '(' || c == '[' || c == '{') {
      if (depth++ == 0) continue;
    } else if (c == ')' || c == ']' || c == '}') {
      if (--depth == 0) return arguments;
    } else if (c == ',' && depth == 1) {
      arguments.emplace_back();
      continue;
    }
    arguments.back() += c;
  }
  return arguments;
}

// The arguments of every call of `name` in `text` (a member's call, a qualified one too).
std::vector<std::vector<std::string>> callsOf(const std::string& text, const std::string& name) {
  std::vector<std::vector<std::string>> calls;
  for (std::size_t at = text.find(name + "("); at != std::string::npos; at = text.find(name + "(", at + 1))
    if (at == 0 || !identifierCharacter(text[at - 1])) calls.push_back(argumentsAt(text, at + name.size()));
  return calls;
}

// The body of the block whose '{' is at `open`.
std::string blockAt(const std::string& text, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '{')
      ++depth;
    else if (text[i] == '}' && --depth == 0)
      return text.substr(open, i - open);
  }
  return text.substr(open);
}

// A way the window asks for a text: a function whose arguments at `keys` are table keys,
// called from the files `scope` names (empty: from every file).
struct TextLookup {
  std::string name;
  std::set<std::size_t> keys;
  std::set<std::string> scope;
  bool reaches(const Source& source) const {
    return scope.empty() || scope.count(familyOf(source.path)) ||
           std::any_of(scope.begin(), scope.end(), [&](const std::string& family) {
             return source.text.find("/" + family + ".h\"") != std::string::npos;
           });
  }
};

// An argument as written, without the spaces around it.
std::string trimmedArgument(const std::string& argument) {
  const auto first = argument.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return argument.substr(first, argument.find_last_not_of(" \t\r\n") - first + 1);
}

// A function defined in the sources: its name, its parameters' names, its body, its file.
struct Definition {
  std::string name;
  std::vector<std::string> parameters;
  std::string body;
  const Source* source;
};
std::vector<Definition> definitionsOf(const std::vector<Source>& sources) {
  const std::regex definition(
      R"re(\b([A-Za-z_]\w*)\s*\(([^()]*)\)\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?(?::[^{};]*)?\{)re");
  const std::regex parameterName(R"re(([A-Za-z_]\w*)\s*$)re");
  std::vector<Definition> definitions;
  for (const Source& source : sources)
    for (auto d = std::sregex_iterator(source.text.begin(), source.text.end(), definition); d != std::sregex_iterator();
         ++d) {
      Definition found{(*d)[1].str(), {}, {}, &source};
      if (found.name == "if" || found.name == "for" || found.name == "while" || found.name == "switch" ||
          found.name == "catch")
        continue;
      std::stringstream list((*d)[2].str());
      for (std::string p; std::getline(list, p, ',');) {
        std::smatch name;
        const std::string declared = p.substr(0, p.find('='));
        found.parameters.push_back(std::regex_search(declared, name, parameterName) ? name[1].str() : std::string());
      }
      found.body = blockAt(source.text, static_cast<std::size_t>(d->position(0) + d->length(0) - 1));
      definitions.push_back(std::move(found));
    }
  return definitions;
}

// The table lookups, and every helper of the sources that hands one of its parameters on to
// a lookup or to another such helper as its key (a button titled from a key, a notice's
// texts, a format with its argument): a helper is reached from the files of its family
// and the files that include its family's header.
std::vector<TextLookup> textLookups(const std::vector<Source>& sources) {
  // The window's lookup takes its key second, after the resources it reads; the rooms' own
  // lookups over the resources they were made with (localized) take it first.
  std::vector<TextLookup> lookups{{"paneLocalizedString", {1}, {}},
                                  {"localized", {0}, {}},
                                  {"localizedStringForKey", {0}, {}},
                                  {"XlocalizedStringForKey", {0}, {}}};
  const std::vector<Definition> definitions = definitionsOf(sources);
  for (bool more = true; more;) {
    more = false;
    for (const Definition& d : definitions)
      for (const TextLookup& lookup : std::vector(lookups)) {
        if (!lookup.reaches(*d.source)) continue;
        for (const auto& arguments : callsOf(d.body, lookup.name))
          for (std::size_t key : lookup.keys) {
            if (key >= arguments.size()) continue;
            std::string handed = trimmedArgument(arguments[key]);
            if (handed.ends_with(".c_str()")) handed.resize(handed.size() - 8);
            const auto parameter = std::find(d.parameters.begin(), d.parameters.end(), handed);
            if (handed.empty() || parameter == d.parameters.end()) continue;
            const auto index = static_cast<std::size_t>(parameter - d.parameters.begin());
            const std::set<std::string> family{familyOf(d.source->path)};
            auto known = std::find_if(lookups.begin(), lookups.end(),
                                      [&](const TextLookup& l) { return l.name == d.name && l.scope == family; });
            if (known == lookups.end()) {
              lookups.push_back({d.name, {index}, family});
              more = true;
            } else if (known->keys.insert(index).second) {
              more = true;
            }
          }
      }
  }
  return lookups;
}

// The values an argument may have: itself, or the branches of its choice (a ? b : c), each
// trimmed. The parts of a joined text ("a" + b) are no key.
std::vector<std::string> valuesOf(const std::string& argument) {
  std::vector<std::string> parts(1);
  bool choice = false;
  int depth = 0;
  for (std::size_t i = 0; i < argument.size(); ++i) {
    const char c = argument[i];
    if (c == '"') {
      std::size_t end = i + 1;
      while (end < argument.size() && argument[end] != '"') end += argument[end] == '\\' ? 2 : 1;
      parts.back() += argument.substr(i, end - i + 1);
      i = end;
      continue;
    }
    if (c == '(' || c == '[') ++depth;
    if (c == ')' || c == ']') --depth;
    if (depth == 0 && c == '?' && !choice) {
      choice = true;
      parts.assign(1, std::string());
      continue;
    }
    if (depth == 0 && c == ':' && choice && (i + 1 >= argument.size() || argument[i + 1] != ':') &&
        (i == 0 || argument[i - 1] != ':')) {
      parts.emplace_back();
      continue;
    }
    parts.back() += c;
  }
  for (std::string& part : parts) part = trimmedArgument(part);
  return parts;
}

// The keys every way of asking for a text names, each with the file that asks: a literal
// (or the literals of a choice between them) at a key's place, or a constant of the file's
// family holding a literal.
std::map<std::string, std::string> keysAskedFor(const std::vector<Source>& sources) {
  const std::vector<TextLookup> lookups = textLookups(sources);
  const std::regex literalGroup(R"re(((?:"(?:[^"\\]|\\.)*"\s*)+))re");
  const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
  const std::regex constant(R"re(\b(k\w+)(?:\[\])?\s*=\s*((?:"(?:[^"\\]|\\.)*"\s*)+);)re");
  auto joined = [&](const std::string& group) {
    std::string key;
    for (auto l = std::sregex_iterator(group.begin(), group.end(), literal); l != std::sregex_iterator(); ++l)
      key += asCompiled((*l)[1].str());
    return key;
  };
  std::map<std::string, std::string> constants;  // by family and name
  for (const Source& source : sources)
    for (auto c = std::sregex_iterator(source.text.begin(), source.text.end(), constant); c != std::sregex_iterator();
         ++c)
      constants.emplace(familyOf(source.path) + "/" + (*c)[1].str(), joined((*c)[2].str()));
  std::map<std::string, std::string> keys;
  for (const Source& source : sources) {
    const std::string file = fs::relative(source.path, CORV_SOURCE_DIR).string();
    for (const TextLookup& lookup : lookups) {
      if (!lookup.reaches(source)) continue;
      for (const auto& arguments : callsOf(source.text, lookup.name))
        for (std::size_t index : lookup.keys) {
          if (index >= arguments.size()) continue;
          for (const std::string& value : valuesOf(arguments[index])) {
            if (std::regex_match(value, literalGroup)) {
              if (const std::string key = joined(value); !key.empty()) keys.emplace(key, file);
            } else if (auto c = constants.find(familyOf(source.path) + "/" + value);
                       c != constants.end() && !c->second.empty()) {
              keys.emplace(c->second, file);
            }
          }
        }
    }
  }
  return keys;
}

// The places in the window's sources (tests left out) that show a text without the window's
// table: a tab title given as a literal, and a window text asked of the controls' table
// (it holds the controls' own texts, not the window's), each with its file.
std::vector<std::string> textsShownPastTheTable() {
  const std::regex literalTitle(
      R"re(\bsetButtonTitleAtIndex\(\s*(?:QStringLiteral\(|QString\(|QString::fromLatin1\(|")\s*"?([^"]*))re");
  const std::regex controlsLookup(
      R"re(UIStrings::of\([^()]*\)\s*\.\s*XlocalizedStringForKey\(\s*"((?:[^"\\]|\\.)*)"\s*,\s*"Localizable")re");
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
  for (std::uint32_t type : {0u, 1u, 2u, 3u, 4u, kTrackballDeviceType, 6u, 7u, 8u, kGenericDeviceType}) {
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
    for (const auto& [key, file] : keys)
      EXPECT_TRUE(table.count(key)) << localization << ": \"" << key << "\" (" << file << ")";
  }
}

TEST(WindowTextKeys, EveryKeyAHelperOrAConstantAsksForHasAnEnglishAndAJapaneseText) {
  const auto keys = keysAskedFor(windowSources("Mac/PreferencePane"));
  // The walk reads the helpers and constants it is meant to read: the software page's
  // button titles, a notice's texts handed on through its settings, a format's key, a
  // constant key of a class's header.
  ASSERT_GT(keys.size(), 200u);
  for (const char* key : {"Check for update", "Install update...", "ENABLE", "DISABLE", "Firmware Version : %@",
                          "FOREGROUND_EXTENSION_TITLE", "KeyCannotBeAssigned"})
    ASSERT_TRUE(keys.count(key)) << key;
  for (const char* localization : {"en", "ja"}) {
    const auto table = windowTable(localization);
    for (const auto& [key, file] : keys)
      EXPECT_TRUE(table.count(key)) << localization << ": \"" << key << "\" (" << file << ")";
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
