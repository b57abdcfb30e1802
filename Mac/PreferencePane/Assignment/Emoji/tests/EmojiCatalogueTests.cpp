// The emoji catalogue: which lines of a catalogue text enter it, the groups dropped after
// reading, and its queries, on small texts and on the catalogues the build made.

#include <gtest/gtest.h>

#include <fstream>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/Assignment/Emoji/EmojiAssignmentViewController.h"
#include "Mac/PreferencePane/Assignment/Emoji/EmojiData/EmojiParser.h"
#include "Mac/PreferencePane/Assignment/Emoji/tests/BuiltResources.h"

namespace prefpane::testing {
namespace {

// The tests check the catalogue at two levels. Small texts, put together from the lines made here,
// go straight to EmojiParser, and the resulting EmojiList is compared by names and codes; the
// built catalogue files come in through EmojiAssignmentViewController::getEmojiList with the
// resources of BuiltResources. The last test fills a list by hand to check which object an add or
// a removal reaches. Each line made here ends in a newline, so lines and "# group:" or "#
// subgroup:" headers can simply be joined, and their order in the text decides which group an
// emoji belongs to.
std::string line(const char* code, const char* status, const char* emoji, const char* version, const char* name) {
  return std::string(code) + "      ; " + status + "     # " + emoji + " " + version + " " + name + "\n";
}

// An emoji without a name becomes "?", so it shows up as a mismatch in the comparison instead of
// throwing or being skipped.
std::vector<std::string> namesOf(const std::vector<EmojiDataRef>& emoji) {
  std::vector<std::string> names;
  for (const auto& e : emoji) names.push_back(e->name().value_or("?"));
  return names;
}

// The identifier alone varies here: the resources are made for en_US, and the locale passed beside
// them picks the catalogue and the recommended names.
std::shared_ptr<EmojiList> catalogue(const BuiltResources& built, const char* identifier) {
  return EmojiAssignmentViewController::getEmojiList(built.resources(), corv::Locale(identifier));
}

TEST(EmojiCatalogue, WhichLinesEnter) {
  struct Case {
    const char* what;
    std::string line;
    std::vector<std::string> names;
    std::vector<std::string> codes;
  };
  // The names and codes are what the tested line itself should add; the loop appends the star that
  // follows it. The same code 1F600 enters as fully-qualified and stays out as
  // minimally-qualified, so the status decides and not the code. Version 13.0 stays out while 13.1
  // and 14.0 enter, so the minor number counts and a two-digit major is read whole.
  const Case cases[] = {
      {"fully qualified", line("1F600", "fully-qualified", "😀", "E1.0", "grinning face"), {"grinning face"}, {"1F600"}},
      {"a sequence", line("1F44D 1F3FB", "fully-qualified", "👍🏻", "E1.0", "thumbs up: light skin tone"),
       {"thumbs up: light skin tone"}, {"1F44D 1F3FB"}},
      {"minimally qualified", line("1F600", "minimally-qualified", "😀", "E1.0", "grinning face"), {}, {}},
      {"unqualified", line("263A", "unqualified", "☺", "E0.6", "smiling face"), {}, {}},
      {"version 13.0", line("1F972", "fully-qualified", "🥲", "E13.0", "smiling face with tear"), {}, {}},
      {"version 13.1", line("1F62E 200D 1F4A8", "fully-qualified", "😮‍💨", "E13.1", "face exhaling"),
       {"face exhaling"}, {"1F62E 200D 1F4A8"}},
      {"two-digit major version", line("1FAE0", "fully-qualified", "🫠", "E14.0", "melting face"), {"melting face"},
       {"1FAE0"}},
      {"component", line("1F3FB", "component", "🏻", "E1.0", "light skin tone"), {}, {}},
      {"no version field", "1F600 ; fully-qualified # 😀 grinning face\n", {}, {}},
      {"a comment", "# 1F600 ; fully-qualified # 😀 E1.0 grinning face\n", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A kept first subgroup, so the group stays whatever the line does.
    const std::string text = "# group: G\n# subgroup: kept\n" + line("1F525", "fully-qualified", "🔥", "E0.6", "fire") +
                             "# subgroup: s\n" + c.line + line("2B50", "fully-qualified", "⭐", "E0.6", "star");
    auto list = EmojiParser().parseEmojiText(text);
    ASSERT_EQ(list->emojiGroupCount(), 1u);
    // Copies, because the case is const. The star stands after the tested line in the same
    // subgroup, so finding it also shows that a refused line does not stop the parser or close the
    // subgroup.
    std::vector<std::string> names = c.names, codes = c.codes;
    names.push_back("star");
    codes.push_back("2B50");
    // A missing subgroup becomes an empty list, which then fails the comparison below rather than
    // reading an empty optional.
    const auto emoji = list->emojiForGroup("s", "G").value_or(std::vector<EmojiDataRef>{});
    EXPECT_EQ(namesOf(emoji), names);
    std::vector<std::string> got;
    for (const auto& e : emoji) got.push_back(e->emojiCode().value_or("?"));
    EXPECT_EQ(got, codes);
  }
}

TEST(EmojiCatalogue, GroupsWithAnEmptySubgroupAreDroppedAfterReading) {
  // Four groups go in and two stay. Components loses its single component line, which leaves
  // skin-tone empty. Filtered has a star in "full", but its subgroup "new" holds just a version
  // 13.0 emoji, which is refused; one empty subgroup is enough to drop the whole group, star
  // included.
  const std::string text = "# group: Components\n# subgroup: skin-tone\n" +
                           line("1F3FB", "component", "🏻", "E1.0", "light skin tone") +
                           "# group: Faces\n" + line("1F600", "fully-qualified", "😀", "E1.0", "before its subgroup") +
                           "# subgroup: smiling\n" + line("1F601", "fully-qualified", "😁", "E0.6", "beaming face") +
                           "# group: Filtered\n# subgroup: full\n" + line("2B50", "fully-qualified", "⭐", "E0.6", "star") +
                           "# subgroup: new\n" + line("1F972", "fully-qualified", "🥲", "E13.0", "smiling face with tear") +
                           "# group: Bare\n";
  auto list = EmojiParser().parseEmojiText(text);
  // The count also shows that "before its subgroup" did not slip into skin-tone, the last subgroup
  // opened before it: that would have filled skin-tone and kept Components as a third group.
  ASSERT_EQ(list->emojiGroupCount(), 2u);
  EXPECT_EQ(list->emojiTitleForGroup(0), "Faces");
  EXPECT_EQ(list->emojiTitleForGroup(1), "Bare") << "a group without subgroups stays";
  EXPECT_EQ(namesOf(*list->emojiDataArrayForGroupIndex(0)), std::vector<std::string>{"beaming face"})
      << "the emoji before the new group's first subgroup is dropped";
  // Index 1 is Bare, which exists and holds nothing, so it gives an empty list; index 2 is past
  // the end and gives no value at all. Callers have to tell the two apart.
  EXPECT_TRUE(list->emojiDataArrayForGroupIndex(1)->empty());
  EXPECT_FALSE(list->emojiDataArrayForGroupIndex(2));
  EXPECT_FALSE(list->emojiTitleForGroup(2));
  // A dropped group can't be found by name either, and an unknown subgroup of a group that stayed
  // gives the same empty answer.
  EXPECT_FALSE(list->emojiForGroup("smiling", "Components"));
  EXPECT_FALSE(list->emojiForGroup("nothere", "Faces"));
}

TEST(EmojiCatalogue, AnUnreadableFileGivesNoCatalogue) {
  corv::testing::TempDir folder;
  // C3 opens a two-byte UTF-8 sequence and 28 cannot continue one, so the text is not valid UTF-8.
  // The stream is a temporary: it is closed at the end of this statement, so the bytes are on disk
  // before the parser opens the file.
  std::ofstream(folder / "bad.txt", std::ios::binary) << "# group: G\n\xC3\x28\n";
  EXPECT_EQ(EmojiParser().parseEmojiFile(folder / "bad.txt"), nullptr);
  EXPECT_EQ(EmojiParser().parseEmojiFile(folder / "missing.txt"), nullptr);
  EXPECT_EQ(EmojiParser().parseEmojiFile({}), nullptr);
  BuiltResources resources;
  // The counterpart: a readable catalogue does give a list, so the nulls above are not simply what
  // every call returns.
  EXPECT_NE(catalogue(resources, "en_US"), nullptr);
}

TEST(EmojiCatalogue, EveryLocaleFillsItsRecommendedSection) {
  BuiltResources resources;
  const char* const locales[] = {"en_US", "pt_BR", "zh_CN", "zh_TW", "de_DE", "es_ES", "fr_FR", "it_IT", "ja_JP", "nl_NL"};
  for (const char* locale : locales) {
    SCOPED_TRACE(locale);
    auto list = catalogue(resources, locale);
    ASSERT_NE(list, nullptr);
    const auto recommended = list->recommendedDataArray();
    const auto names = list->recommendedEmojiNames();
    // An assertion that ends the test, since front() below must not be called on an empty vector.
    // Eight emoji for eight names means that no recommended name lacks its emoji in that locale's
    // catalogue.
    ASSERT_EQ(recommended.size(), 8u);
    ASSERT_EQ(names.size(), 8u);
    for (const auto& emoji : recommended)
      EXPECT_NE(std::find(names.begin(), names.end(), *emoji->name()), names.end()) << *emoji->name();
    // Catalogue order: the smileys before the hands before the heart before fire.
    EXPECT_EQ(recommended.front()->emojiCode(), "1F604");
  }
  const auto english = catalogue(resources, "pt_BR");
  EXPECT_EQ(english->recommendedEmojiNames().back(), "thumbs up") << "any other locale takes the English row";
  EXPECT_EQ(english->nameForEmoji("👍"), "thumbs up") << "and the English catalogue";
  EXPECT_EQ(catalogue(resources, "de_DE")->nameForEmoji("👍"), "Daumen hoch");
  EXPECT_EQ(catalogue(resources, "ja_JP")->emojiTitleForGroup(0), "Smileys & Emotion") << "English group names in every catalogue";
}

TEST(EmojiCatalogue, RecommendedKeepsCatalogueOrderAndMissesWhatIsNotThere) {
  const std::string text = "# group: G\n# subgroup: s\n" + line("1F525", "fully-qualified", "🔥", "E0.6", "fire") +
                           line("1F602", "fully-qualified", "😂", "E0.6", "face with tears of joy") +
                           line("1F3FB", "fully-qualified", "x", "E0.6", "Fire");
  auto list = EmojiParser().parseEmojiText(text);
  // The parser gets text without a locale, so the one that picks the recommended names is set
  // here. Of those names the text holds two, and they come back in the order of the text. The
  // third line, "Fire", differs from "fire" by its capital and is not taken: names must match
  // exactly.
  list->setLocale(corv::Locale("en_GB"));
  EXPECT_EQ(namesOf(list->recommendedDataArray()), (std::vector<std::string>{"fire", "face with tears of joy"}));
}

TEST(EmojiCatalogue, NamesAndSearch) {
  BuiltResources resources;
  auto list = catalogue(resources, "en_US");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->nameForEmoji("😂"), "face with tears of joy");
  EXPECT_EQ(list->nameForEmoji("👍🏻"), "thumbs up: light skin tone");
  // An unknown emoji and an empty one both give an empty string, not a missing value.
  EXPECT_EQ(list->nameForEmoji("x"), "");
  EXPECT_EQ(list->nameForEmoji(""), "");

  for (const char* text : {"HEART", "heart", "hEaRt"}) {
    SCOPED_TRACE(text);
    const auto found = list->emojiDataArraySearchStringElementsNumber(text, 16);
    const auto names = namesOf(found);
    EXPECT_EQ(found.size(), 16u) << "more than 16 match: exactly the limit";
    EXPECT_NE(std::find(names.begin(), names.end(), "smiling face with heart-eyes"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "red heart"), names.end());
  }
  // The results follow the catalogue: the first 16 of every match in order.
  const auto all = list->emojiDataArraySearchStringElementsNumber("heart", -1);
  // Without more than 16 matches the limit would cut nothing off. The comparison below also relies
  // on it: std::equal reads one element of the full list for each element of the limited one. A
  // limit of -1 stands for no limit.
  ASSERT_GT(all.size(), 16u);
  const auto limited = list->emojiDataArraySearchStringElementsNumber("heart", 16);
  EXPECT_TRUE(std::equal(limited.begin(), limited.end(), all.begin()));
  EXPECT_TRUE(list->emojiDataArraySearchStringElementsNumber("no such emoji name", 16).empty());
  // A match is added before the count is compared, so a limit of 0 still lets one result through.
  EXPECT_EQ(list->emojiDataArraySearchStringElementsNumber("fire", 0).size(), 1u) << "the limit compared after a match";
}

TEST(EmojiCatalogue, SnapshotsAndRemovalByIdentity) {
  auto list = EmojiList::emojiListWithData();
  auto group = EmojiGroupData::emojiGroupWithData();
  auto twin = EmojiGroupData::emojiGroupWithData();
  // Both groups carry the same name but are separate objects. The list must go by the object, so
  // an add or a removal through the twin leaves the real group alone.
  group->name = twin->name = "G";
  auto subgroup = EmojiSubGroupData::emojiSubGroupWithData();
  subgroup->name = "s";
  list->addEmojiGroup(group);
  list->addEmojiSubGroupToGroup(subgroup, twin);
  EXPECT_EQ(group->emojiSubGroupCount(), 0u) << "an equal group that is not in the list gets nothing";
  list->addEmojiSubGroupToGroup(subgroup, group);
  auto emoji = std::make_shared<EmojiData>();
  emoji->setName("star");
  emoji->setEmojiCode("2B50");
  list->addEmojiDataSubgroupGroup(emoji, subgroup, group);
  // Both lists are taken before the removal. They are copies of the vectors but share the objects,
  // so afterwards each still has one entry while the emoji behind it has been emptied, which the
  // test sees through its own pointer.
  const auto snapshot = list->emojiGroupData();
  const auto emojiBefore = subgroup->emojiData();
  list->removeEmojiGroup(twin);
  EXPECT_EQ(list->emojiGroupCount(), 1u);
  list->removeEmojiGroup(group);
  EXPECT_EQ(list->emojiGroupCount(), 0u);
  EXPECT_EQ(snapshot.size(), 1u) << "a list handed out before stays";
  EXPECT_EQ(emojiBefore.size(), 1u);
  EXPECT_FALSE(emoji->name()) << "a removed group's emoji are cleared";
  EXPECT_EQ(emoji->emoji(), "");
}

}  // namespace
}  // namespace prefpane::testing
