// The texts the window hands its controls: a key is the window's own text in the user's
// language first, the controls' table's where the window has none, none where neither has it;
// a keystroke named from them uses the window's words.

#include <gtest/gtest.h>

#include <memory>

#include "Mac/CorvUIControls/HIDUtils.h"
#include "Mac/CorvUIControls/tests/TableUIStrings.h"
#include "Mac/PreferencePane/Helpers/WindowControlTexts.h"
#include "Mac/PreferencePane/tests/BuildWindowTexts.h"

namespace prefpane::testing {
namespace {

struct Language {
  const char* locale;
  const char* none;  // the window's "KeystrokeNone"
};
const Language kLanguages[] = {{"en_US", "None"}, {"ja_JP", "なし"}};

TEST(WindowControlTexts, AreTheWindowsOwnFirstThenTheControlsTables) {
  const QString table = QString::fromLatin1(HIDUtils::kStringsTable);
  for (const Language& language : kLanguages) {
    SCOPED_TRACE(language.locale);
    const BuildWindowTexts window(language.locale);
    auto controls = std::make_shared<TableUIStrings>();
    controls->strings[{table, "Option"}] = "Option of the controls";
    controls->strings[{table, "Only the controls'"}] = "the controls' text";
    const WindowControlTexts texts(window.resources(), controls);
    EXPECT_EQ(texts.XlocalizedStringForKey("Option", table), QStringLiteral("Alt"));
    EXPECT_EQ(texts.XlocalizedStringForKey("Only the controls'", table), QStringLiteral("the controls' text"));
    EXPECT_EQ(texts.XlocalizedStringForKey("No such key", table), std::nullopt);
    EXPECT_EQ(HIDUtils::getDisplayedKeyCombinationWithModifiersWithKeyHIDCode(texts, {224, 226, 227}, 16),
              QStringLiteral("Control + Alt + Super + M"));
    EXPECT_EQ(HIDUtils::getDisplayedKeyCombinationWithModifiersWithKeyHIDCode(texts, {224}, 0),
              QString::fromUtf8(language.none));
    EXPECT_EQ(texts.brandName(true), controls->brandName(true));
  }
}

}  // namespace
}  // namespace prefpane::testing
