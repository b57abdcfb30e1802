// Key and keystroke names, untranslated (the English keys show) and with the shipped
// English table.

#include <gtest/gtest.h>

#include <cstdlib>

#include "Mac/CorvUIControls/HIDUtils.h"
#include "TableUIStrings.h"
#include "generated/CorvTreePaths.h"

namespace {

// Runs one table of key combinations through HIDUtils twice, first with a string source that holds
// no translations and then with the shipped English tables. Each row has a displayed text for
// either source but a single analytics text, which must come out the same from both. The last two
// tests set LANG before they build their tables and put the old value back at the end, because the
// environment belongs to the whole process.
struct Case {
  std::vector<std::int32_t> modifiers;
  std::int32_t key;
  QString untranslated;
  QString english;
  // No value means that no analytics text exists, as for key 0, where the display shows only the
  // "none" text and drops the modifier 224.
  std::optional<QString> analytics;
};

// A code without a name adds nothing: {200, 225} with key 30 gives "Shift + 1", not an empty part
// before "Shift".
const Case kCases[] = {
    {{227, 225}, 4, "Command + Shift + A", "Super + Shift + A", "super + shift + a"},
    {{224}, 0, "KeystrokeNone", "None", std::nullopt},
    {{}, 44, "Spacebar", "Spacebar", "spacebar"},
    {{228}, 88, "Control + ENTER", "Control + ENTER", "ctrl + enter"},
    {{224}, 40, "Control + ENTER", "Control + ENTER", "ctrl + enter"},
    {{230, 231}, 62, "Option + Command + F5", "Alt + Super + F5", "alt + super + f5"},
    {{200, 225}, 30, "Shift + 1", "Shift + 1", "shift + 1"},
    {{4}, 5, "A + B", "A + B", "A + b"},  // only the key is lower-cased
    {{}, 232, "KeystrokeNone", "None", std::nullopt},
    {{}, 49, "\\", "\\", "\\"},
};

TEST(KeyNames, UntranslatedShowTheKeys) {
  const TableUIStrings empty;
  EXPECT_EQ(HIDUtils::getHIDUsageNames(empty).size(), 151u);
  for (const Case& c : kCases) {
    EXPECT_EQ(HIDUtils::getDisplayedKeyCombinationWithModifiersWithKeyHIDCode(empty, c.modifiers, c.key), c.untranslated);
    // Even without translations the analytics text says "super" where the display says "Command",
    // so it must not be derived from the displayed text.
    EXPECT_EQ(HIDUtils::getAnalyticsNormalizedKeyCombinationWithModifiersWithKeyHIDCode(empty, c.modifiers, c.key),
              c.analytics);
  }
  EXPECT_EQ(HIDUtils::getDisplayedKeyCombinationWithModifiers(empty, {224, 226}), "Control + Option");
  EXPECT_EQ(HIDUtils::getDisplayedKeyCombinationWithModifiers(empty, {}), "");
  EXPECT_EQ(HIDUtils::getDisplayedKeyCombinationWithModifiers(empty, {200}), "");
}

TEST(KeyNames, ShippedEnglishTable) {
  const char* previous = getenv("LANG");
  // Copied at once, since setenv may invalidate the pointer that getenv returned.
  const std::string saved = previous ? previous : "";
  setenv("LANG", "en_GB.UTF-8", 1);
  const corv::ui::PlistStringTables shipped(CORV_SOURCE_DIR "/Mac/CorvUIControls/Resources", {});
  for (const Case& c : kCases) {
    EXPECT_EQ(HIDUtils::getDisplayedKeyCombinationWithModifiersWithKeyHIDCode(shipped, c.modifiers, c.key), c.english);
    EXPECT_EQ(HIDUtils::getAnalyticsNormalizedKeyCombinationWithModifiersWithKeyHIDCode(shipped, c.modifiers, c.key),
              c.analytics);
  }
  // An absent variable is removed again, not left behind as an empty one. The checks above are
  // EXPECTs, so this runs even when they fail.
  if (previous) {
    setenv("LANG", saved.c_str(), 1);
  } else {
    unsetenv("LANG");
  }
}

// The product's tables brand a text with the domains they are made with, and none without.
TEST(ProductStrings, BrandedTextsNameTheDomainsTheyAreMadeWith) {
  const char* previous = getenv("LANG");
  const std::string saved = previous ? previous : "";
  setenv("LANG", "en_GB.UTF-8", 1);
  const QString folder = CORV_SOURCE_DIR "/Mac/CorvUIControls/Resources";
  const corv::ui::PlistStringTables named(
      folder, {"brand.example", "www.brand.example", "brand.example.jp", "www.brand.example.jp"});
  EXPECT_EQ(named.brandedString("%CorvBrand% at https://%CorvURLDomain%/help"),
            "Corvane at https://brand.example/help");
  const corv::ui::PlistStringTables unnamed(folder, {});
  // Without domains the brand is still filled in and the domain becomes empty text, which leaves
  // three slashes in a row.
  EXPECT_EQ(unnamed.brandedString("%CorvBrand% at https://%CorvURLDomain%/help"), "Corvane at https:///help");
  if (previous) {
    setenv("LANG", saved.c_str(), 1);
  } else {
    unsetenv("LANG");
  }
}

}  // namespace
