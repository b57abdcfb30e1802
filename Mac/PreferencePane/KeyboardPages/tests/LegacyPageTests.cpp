// The legacy keyboard pages over the fake agent: the 0xB317's checkboxes and time-out
// slider in steps (a stored time-out without a step goes back as it was until the slider
// moves; a checkbox change leaves it alone), missing keys unchecked on the pages that fill
// themselves and hidden on the one the page base fills, and the 0xB316's low-battery box.

#include <gtest/gtest.h>

#include "Mac/PreferencePane/KeyboardPages/LegacyKeyboardPage.h"
#include "Mac/PreferencePane/KeyboardPages/tests/CataloguePageOnFakeAgent.h"

namespace prefpane::testing {
namespace {

using keyboardpages::LegacyKeyboardPage;

// Drives one legacy keyboard page at a time over a fake agent and checks both directions: stored
// settings filled into checkboxes and slider, and the dictionary sent back after a click or slider
// move. Tests open a page with a stored dictionary, clear the recorded agent calls, act on a
// control, then read the newest settings write. The clearing has to come before the action, so
// that the write read back belongs to it.
class LegacyPages : public CataloguePageOnFakeAgent {
 protected:
  // With no write recorded this gives an empty dictionary, so a lookup falls to its default or
  // null instead of reading past the end.
  plist::Dictionary lastWrite() {
    const auto writes = settingsWrites();
    return writes.empty() ? plist::Dictionary() : writes.back();
  }
  LegacyKeyboardPage* page = nullptr;
};

TEST_F(LegacyPages, TheTimeoutSliderShowsItsStepAndTheBacklightEnablesIt) {
  // The third case keeps step 4 for 60 although the backlight is off: only enabling depends on it.
  // The last stores the backlight as the integer 1, which must count as on.
  struct Case {
    plist::Dictionary stored;
    int step;
    bool enabled;
  } cases[] = {
      {{{"enableBacklight", true}, {"backlightTimeout", 20}}, 3, true},
      {{{"enableBacklight", true}, {"backlightTimeout", 180}}, 5, true},
      {{{"enableBacklight", false}, {"backlightTimeout", 60}}, 4, false},
      {{{"enableBacklight", 1}, {"backlightTimeout", 5}}, 1, true},
  };
  page = openOn<LegacyKeyboardPage>({0xB317});
  ASSERT_NE(page, nullptr);
  for (const Case& c : cases) {
    page->setAllPreferencesForProfilePath(c.stored, "");
    EXPECT_EQ(page->backlightTimeoutOutlet()->value(), c.step);
    EXPECT_EQ(page->backlightTimeoutOutlet()->isEnabled(), c.enabled);
  }
  EXPECT_TRUE(settingsWrites().empty()) << "filling writes nothing";
}

TEST_F(LegacyPages, AStoredTimeoutWithoutAStepGoesBackUnchangedUntilTheSliderMoves) {
  page = openOn<LegacyKeyboardPage>({0xB317}, {{"enableBacklight", true}, {"backlightTimeout", 15},
                                                {"useFKeysAsStandard", true}});
  ASSERT_NE(page, nullptr);
  clearAgentCalls();
  page->checkboxForKey("enableCapsLockOsd")->click();
  plist::Dictionary written = lastWrite();
  EXPECT_EQ(written.getInteger("backlightTimeout"), 15) << "a checkbox change leaves the time-out";
  EXPECT_TRUE(written.getBool("enableCapsLockOsd"));
  EXPECT_TRUE(written.getBool("useFKeysAsStandard"));
  // The default of true makes an absent key fail here, so the write has to carry an explicit
  // false.
  EXPECT_FALSE(written.getBool("enableBacklightOsd", true)) << "a missing key reads as off";

  // Moving to step 4 replaces the stored 15 with 60, and the next checkbox write must carry 60
  // too.
  page->backlightTimeoutOutlet()->setValue(4);
  EXPECT_EQ(lastWrite().getInteger("backlightTimeout"), 60);
  page->checkboxForKey("enableBacklight")->click();
  written = lastWrite();
  EXPECT_EQ(written.getInteger("backlightTimeout"), 60);
  EXPECT_FALSE(written.getBool("enableBacklight", true));
  EXPECT_FALSE(page->backlightTimeoutOutlet()->isEnabled());
}

TEST_F(LegacyPages, WithoutAStoredTimeoutNoneIsWrittenUntilTheSliderMoves) {
  page = openOn<LegacyKeyboardPage>({0xB317}, {{"enableBacklight", true}});
  ASSERT_NE(page, nullptr);
  clearAgentCalls();
  page->checkboxForKey("useFKeysAsStandard")->click();
  EXPECT_EQ(lastWrite().get("backlightTimeout"), nullptr);
  // A null time-out alone would also pass if nothing had been written; the count proves a write
  // took place.
  EXPECT_EQ(lastWrite().size(), 5u) << "the five checkboxes";
}

TEST_F(LegacyPages, MissingKeysAreUncheckedWhereThePageFillsAndHiddenWhereTheBaseDoes) {
  struct Case {
    std::uint32_t pid;
    std::vector<const char*> keys;
    bool hides;
  } cases[] = {
      {0x400F, {"useFKeysAsStandard"}, false},
      {0xB316, {"useFKeysAsStandard", "enableCapsLockOsd", "enableCapsLockMenuBarIcon"}, false},
      {0xB330, {"useFKeysAsStandard", "enableCapsLockOsd", "enableCapsLockMenuBarIcon", "enableBacklightOsd",
                "alwaysStayInMacKeyboardLayout"}, true},
  };
  // Each device stores only this one key, so every other box stands for a missing key.
  for (const Case& c : cases) addAgentDevice({c.pid}, {{"enableCapsLockOsd", true}});
  openWindowOverAgent();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.pid);
    page = switchTo<LegacyKeyboardPage>(c.pid);
    ASSERT_NE(page, nullptr);
    page->refreshSettings();
    for (const char* key : c.keys) {
      QCheckBox* box = page->checkboxForKey(key);
      ASSERT_NE(box, nullptr) << key;
      const bool stored = std::string_view(key) == "enableCapsLockOsd";
      EXPECT_EQ(box->isChecked(), stored) << key;
      // On 0xB330 the caps lock box stays visible and the other four hide; on 0xB316 all three
      // stay visible.
      EXPECT_EQ(box->isHidden(), c.hides && !stored) << key;
    }
    if (c.hides) {
      EXPECT_TRUE(page->useFKeysAsStandardLabelOutlet()->isHidden()) << "the F-keys label with its box";
    }
    clearAgentCalls();
    // On 0xB330 this box is hidden by now, yet a programmatic click still toggles it and sends the
    // write.
    page->checkboxForKey("useFKeysAsStandard")->click();
    const plist::Dictionary written = lastWrite();
    EXPECT_TRUE(written.getBool("useFKeysAsStandard"));
    EXPECT_EQ(written.get("lowBatteryOsd"), nullptr);
    EXPECT_TRUE(plainWrites(page->modelId()).empty()) << "no global write";
  }
}

}  // namespace
}  // namespace prefpane::testing
