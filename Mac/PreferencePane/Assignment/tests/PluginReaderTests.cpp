// The plug-in readers over manifests and translation files the test writes in place of
// the agent's: the tasks of a control (thumb wheel, ids with and without 0x, categories),
// the texts (the user's language, "en", "Unknown", the cache, GUIDs that are no UUID),
// the size bound on plug-in files, and the wildcard names.

#include <gtest/gtest.h>

#include <fstream>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"
#include "Mac/Common/Utils/FoldedWildcardPattern.h"
#include "Mac/PreferencePane/Assignment/Plugins/PluginAssignmentsReader.h"
#include "Mac/PreferencePane/Assignment/Plugins/PluginFiles.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"

namespace prefpane::testing {
namespace {

// Runs the plug-in readers over JSON files in a temporary folder, which FolderPluginFiles hands
// out as the agent's answers. PluginAssignmentsReader looks up a control in defaults.json, matches
// the task names there against tools.json for their ids, and gets each display text from the
// string reader. That reader keeps what it has read per plug-in GUID, so a test has to write its
// files and choose the language before the first read, and clear the stored texts to make it read
// again. The file size bound and the name patterns are tested on their own.
constexpr const char* kGuid = "3f1c2a54-8d6e-4b7a-9c0d-1e2f3a4b5c6d";
constexpr std::uint32_t kModel = 0x6B023;

// Only painter.desktop has a plug-in; every other application path gets no GUID. The paths are
// returned without a look at whether the files exist, so a test can leave a translation out and
// see the fallback.
class FolderPluginFiles final : public PluginFiles {
 public:
  explicit FolderPluginFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}
  bool reachable() override { return true; }
  std::optional<std::string> pluginGUIDForApplicationPath(const std::string& path) override {
    if (path == "/usr/share/applications/painter.desktop") return guid;
    return std::nullopt;
  }
  std::optional<std::string> manifestPath(std::uint32_t, const std::string& name, const std::string&) override {
    return (folder_ / name).string();
  }
  std::optional<std::string> languagesFolder(const std::string&) override {
    // Counted because the reader needs this folder to reach a translation file: a count that stays
    // the same means the texts came from the cache.
    ++folderAsks;
    return (folder_ / "languages").string();
  }
  std::string guid = kGuid;
  int folderAsks = 0;

 private:
  std::filesystem::path folder_;
};

class PluginReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder has to exist before write() is used on it, as opening an output stream creates no
    // folders.
    std::filesystem::create_directories(folder / "languages");
    files = std::make_shared<FolderPluginFiles>(folder.path());
    // Fixed here so that results do not depend on the language of the machine.
    reader().setLanguageForTesting("de");
  }
  PluginLocalizedStringReader& reader() { return texts_; }
  void write(const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; }
  void writeManifests() {
    // Ids are hexadecimal with or without 0x, so "52" and "0x52" name the same control and the
    // first record wins: "Second" must never show up. Task names here may differ in case from
    // those in tools.json or hold a wildcard, as "Next*" does for "Next Layer".
    write("defaults.json", R"({"control_ids": [
        {"id": "52", "task_categories": [{"category_id": "Brushes", "tasks": ["Bigger", "smaller"]}]},
        {"id": "0x52", "task_categories": [{"category_id": "Second", "tasks": ["Bigger"]}]},
        {"id": "0x53", "task_categories": [{"category_id": "Layers", "tasks": ["Next*"]},
                                          {"category_id": "Brushes", "tasks": ["Missing", "Bigger"]}]},
        {"id": "0x54"}],
      "thumbwheel": {"rotate": {"task_categories": [{"category_id": "Zoom", "tasks": ["Zoom Ávant"]}]}}})");
    // "Missing" has no mac_id, so the task naming it in defaults.json is dropped while its
    // neighbour "Bigger" stays.
    write("tools.json", R"({"tasks": [{"name": "Bigger", "mac_id": 4001}, {"name": "Smaller", "mac_id": 4002},
        {"name": "Next Layer", "mac_id": 4003}, {"name": "zoom avant", "mac_id": 4004}, {"name": "Missing"}]})");
    // There is no entry for "Smaller", and the tests expect "Unknown" for it in German although
    // en.json has one: English steps in for a language without a file, not for a single missing
    // text.
    write("languages/de.json", R"({"LocalizedStrings": [{"ID": "bigger", "value": "Größer"},
        {"ID": "Next Layer", "value": "Nächste Ebene"}]})");
    write("languages/en.json", R"({"LocalizedStrings": [{"ID": "Smaller", "value": "Smaller"}]})");
  }
  // Flattens the result to id, category and text for comparison. No result and an empty list both
  // give an empty vector, so the caller checks for the missing result separately.
  static std::vector<std::tuple<std::int64_t, std::string, std::string>> entries(const std::optional<plist::Array>& a) {
    std::vector<std::tuple<std::int64_t, std::string, std::string>> out;
    if (a)
      for (const plist::Value& e : *a)
        out.emplace_back(e.get("taskId")->integerOr(0), e.get("category")->stringOr(""),
                         e.get("localizedTaskName")->stringOr(""));
    return out;
  }

  corv::testing::TempDir folder;
  std::shared_ptr<FolderPluginFiles> files;

 private:
  PluginLocalizedStringReader texts_;  // the texts read, kept for the test
};

TEST_F(PluginReaders, TheTasksOfAControlFromThePluginsManifests) {
  writeManifests();
  using E = std::vector<std::tuple<std::int64_t, std::string, std::string>>;
  struct Case {
    const char* name;
    std::uint32_t control;
    E expected;
    bool none;
  };
  const Case cases[] = {
      {"the first record of 52, written without 0x", 0x52, E{{4001, "Brushes", "Größer"}, {4002, "Brushes", "Unknown"}},
       false},
      {"a wildcard name, a task without an id skipped", 0x53,
       E{{4003, "Layers", "Nächste Ebene"}, {4001, "Brushes", "Größer"}}, false},
      {"the thumb wheel's rotation, names without diacritics or case", 0xFF01, E{{4004, "Zoom", "Unknown"}}, false},
      {"a control without categories", 0x54, E{}, true},
      {"a control the manifest does not name", 0x99, E{}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = PluginAssignmentsReader(kModel, c.control, "/usr/share/applications/painter.desktop", *files,
                                                reader(), keylessResources())
                            .arrayAssignments();
    EXPECT_EQ(!result, c.none);
    EXPECT_EQ(entries(result), c.expected);
    if (result) {
      // The index is 0 for every task, even for control 0x53, whose two tasks come from two
      // different categories.
      for (const plist::Value& e : *result) EXPECT_EQ(e.get("categoryIndex")->integerOr(-1), 0);
    }
  }
  // This path has no GUID, so there is no result even though the control is in the manifest.
  EXPECT_FALSE(PluginAssignmentsReader(kModel, 0x52, "/usr/bin/other", *files, reader(), keylessResources())
                   .arrayAssignments())
      << "no plug-in";
}

TEST_F(PluginReaders, TextsFromTheUsersLanguageElseEnglishElseUnknown) {
  writeManifests();
  struct Case {
    const char* language;
    std::string reference;
    std::string text;
  };
  const Case cases[] = {
      {"de", std::string(kGuid) + ":Bigger", "Größer"},
      {"fr", std::string(kGuid) + ":Smaller", "Smaller"},  // no fr.json: English
      {"de", std::string(kGuid) + ":Next Layer:2", "Unknown"},  // the name keeps the second colon
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    // Without this the French case would find the plug-in already stored from the German one and
    // never get to en.json.
    reader().setDictPluginGUIDToLocalizedStrings({});
    reader().setLanguageForTesting(c.language);
    const auto texts =
        reader().readLocalizedTextsFromTaskMappings(plist::Dictionary{{"0x1", c.reference}, {"0x2", "no colon"}}, *files);
    ASSERT_TRUE(texts);
    // The entry without a colon is dropped, and the text is filed under the whole reference, not
    // under "0x1".
    EXPECT_EQ(texts->size(), 1u);
    EXPECT_EQ(texts->getString(c.reference), c.text);
  }
}

TEST_F(PluginReaders, ThePluginsTranslationsAreReadOnceAndAGuidThatIsNoUuidNamesNoFile) {
  writeManifests();
  const std::string bigger = std::string(kGuid) + ":Bigger";
  reader().setLanguageForTesting("de");
  EXPECT_EQ(reader().readLocalizedTextsFromTaskMappings(plist::Dictionary{{"a", bigger}}, *files)->getString(bigger),
            "Größer");
  EXPECT_EQ(files->folderAsks, 1);
  // Another language later finds the plug-in cached: no file is read, and without its own
  // translations it falls back to the (uncached) English ones.
  reader().setLanguageForTesting("en");
  // The English file has no "Bigger" either, so the text alone would not tell a cache hit from a
  // new read; the count below does.
  EXPECT_EQ(reader().readLocalizedTextsFromTaskMappings(plist::Dictionary{{"a", bigger}}, *files)->getString(bigger),
            "Unknown");
  EXPECT_EQ(files->folderAsks, 1);

  // A path, the known GUID in capitals and the same GUID in braces: only the plain lower-case form
  // is taken. The count after the loop shows that none of them led to a request for the languages
  // folder.
  for (const char* guid : {"../../etc", "3F1C2A54-8D6E-4B7A-9C0D-1E2F3A4B5C6D", "{3f1c2a54-8d6e-4b7a-9c0d-1e2f3a4b5c6d}"}) {
    SCOPED_TRACE(guid);
    const std::string reference = std::string(guid) + ":Bigger";
    EXPECT_EQ(reader().readLocalizedTextsFromTaskMappings(plist::Dictionary{{"a", reference}}, *files)->getString(reference),
              "Unknown");
  }
  EXPECT_EQ(files->folderAsks, 1);
}

TEST_F(PluginReaders, APluginFileAboveFourMebibytesIsNotRead) {
  write("small.json", R"({"a": 1})");
  {
    // The block closes the stream, so the file has its full size on disk before it is read.
    std::ofstream big(folder / "big.json");
    // The text value alone is as long as the limit, and the JSON around it adds 9 bytes. The
    // content is valid JSON, so only its size can be the reason for refusing it.
    big << R"({"a": ")" << std::string(PluginFiles::kMaxJsonFileSize, 'x') << R"("})";
  }
  EXPECT_TRUE(PluginFiles::readJsonFile(folder / "small.json"));
  EXPECT_FALSE(PluginFiles::readJsonFile(folder / "big.json"));
  EXPECT_FALSE(PluginFiles::readJsonFile(folder / "absent.json"));
}

TEST(FoldedWildcardPattern, NamesMatchWithoutCaseOrDiacriticsAndWithWildcards) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  // A pattern has to cover the whole text, so "zoom" does not match "zoom avant". A star may stand
  // for nothing, a question mark takes exactly one character, and the pieces around a star may not
  // share characters: "ab*ba" needs at least four, and "aba" has three. Folding also turns ß into
  // ss.
  for (const Case& c : {Case{"Zoom Ávant", "zoom avant", true}, Case{"zoom", "zoom avant", false},
                        Case{"Zoom*", "zoom avant", true}, Case{"*avant", "Zoom Ávant", true},
                        Case{"?oom", "Zoom", true}, Case{"?oom", "oom", false}, Case{"a*b*c", "a-x-b-y-c", true},
                        Case{"a*b*c", "a-x-c-y-b", false}, Case{"*", "", true}, Case{"", "", true},
                        Case{"a**b", "ab", true}, Case{"ab*ab", "ab", false}, Case{"ab*ba", "aba", false},
                        Case{"*a?c*", "xxabcxx", true}, Case{"Straße", "STRASSE", true}}) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text);
    EXPECT_EQ(corv::FoldedWildcardPattern(c.pattern).matches(c.text), c.matches);
  }
  // Long pieces (more than one word of the scan) and a pattern that backtracking would
  // take long over.
  const std::string piece(100, 'q');
  EXPECT_TRUE(corv::FoldedWildcardPattern("*" + piece + "*").matches("x" + piece + "y"));
  // The text offers 100 q's at very many positions but never the r after them, so the search has
  // to give up only after trying them all.
  EXPECT_FALSE(corv::FoldedWildcardPattern("*" + piece + "r*").matches(std::string(500, 'q')));
  // Each of the eight a's could be placed almost anywhere among the 20000, and the b is never
  // found. Trying the combinations would not finish in reasonable time, so the matcher must not go
  // back over pieces it has already placed.
  EXPECT_FALSE(corv::FoldedWildcardPattern("*a*a*a*a*a*a*a*a*b").matches(std::string(20000, 'a')));
}

}  // namespace
}  // namespace prefpane::testing
