// The chord table: text form, built-in entries, the user's setting, desktop sections, and
// under GNOME the workspace keys of its window manager's settings.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Daemon/actions/LinuxChords.h"

namespace {

// GSettings takes its backend once, at the first settings object any test of this program
// makes: the memory backend is chosen before main so that the test below writes where the
// agent's table reads, whether the program runs under ctest or alone.
const bool kMemoryBackend = ::setenv("GSETTINGS_BACKEND", "memory", 1) == 0;

constexpr std::uint64_t kCtrl = ActionInjector::kControl;
constexpr std::uint64_t kShift = ActionInjector::kShift;
constexpr std::uint64_t kAlt = ActionInjector::kOption;
constexpr std::uint64_t kSuper = ActionInjector::kCommand;

TEST(LinuxChords, ParsesChordText) {
  struct Row {
    const char* text;
    std::optional<KeyChord> chord;
  } rows[] = {
      {"Ctrl+C", KeyChord{0x08, kCtrl}},
      {"ctrl+shift+t", KeyChord{0x11, kCtrl | kShift}},
      {"Shift+Ctrl+Tab", KeyChord{0x30, kCtrl | kShift}},
      {"Super", KeyChord{std::nullopt, kSuper}},
      {"Alt+F1", KeyChord{0x7a, kAlt}},
      {"PageDown", KeyChord{0x79, 0}},
      {"Ctrl+[", KeyChord{0x21, kCtrl}},
      {"F12", KeyChord{0x6f, 0}},
      {"", std::nullopt},
      {"Ctrl+", std::nullopt},
      {"+C", std::nullopt},
      {"C+Ctrl", std::nullopt},
      {"Ctrl+C+V", std::nullopt},
      {"Hyper+C", std::nullopt},
      {"Ctrl+F13", std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(LinuxChords::parse(row.text), row.chord) << row.text;
}

TEST(LinuxChords, ApplicationShortcutsUseCtrlWhereTheMacUsesCommand) {
  LinuxChords chords(plist::Value(), "");
  struct Row {
    std::int32_t id;
    KeyChord chord;
  } rows[] = {
      {801, {0x08, kCtrl}},          {802, {0x07, kCtrl}},         {803, {0x09, kCtrl}},
      {804, {0x06, kCtrl}},          {810, {0x06, kCtrl}},         {805, {0x06, kCtrl | kShift}},
      {809, {0x10, kCtrl}},          {900, {0x01, kCtrl}},         {1100, {0x11, kCtrl | kShift}},
      {914, {0x30, kCtrl}},          {915, {0x30, kCtrl | kShift}}, {806, {0x79, 0}},
      {807, {0x74, 0}},              {236, {0x75, 0}},             {1101, {std::nullopt, kCtrl}},
      {45, {std::nullopt, kSuper}},
  };
  for (const Row& row : rows) EXPECT_EQ(chords.chordForId(row.id), row.chord) << row.id;
  EXPECT_FALSE(chords.chordForId(73).has_value());  // a user's keystroke is not a fixed chord
}

TEST(LinuxChords, DesktopSectionsAndTheUsersSettingReplaceBuiltInEntries) {
  const plist::Value setting = plist::Value::dict(
      {{"default", plist::Value::dict({{"801", "Ctrl+Insert"}, {"bogus", "Ctrl+C"}, {"802", "Ctrl+Nope"}})},
       {"desktops", plist::Value::dict({{"kde", plist::Value::dict({{"45", "Alt+F2"}})},
                                        {"GNOME", plist::Value::dict({{"158", "none"}, {"613", "Super+V"}})}})}});
  struct Row {
    const char* desktop;
    std::int32_t id;
    std::optional<KeyChord> chord;
  } rows[] = {
      {"", 45, KeyChord{std::nullopt, kSuper}},
      {"ubuntu:GNOME", 45, KeyChord{std::nullopt, kSuper}},
      {"KDE", 45, KeyChord{0x78, kAlt}},          // the user's KDE entry
      {"XFCE", 45, KeyChord{0x63, kAlt}},         // built-in XFCE section
      {"GNOME", 625, KeyChord{0x7e, kSuper}},
      {"KDE", 625, KeyChord{0x74, kSuper}},
      {"", 802, KeyChord{0x07, kCtrl}},           // an unreadable entry leaves the built-in one
      {"sway", 45, KeyChord{0x02, kSuper}},       // sway's launcher
      {"sway", 611, KeyChord{0x1b, kSuper | kShift}},  // to the scratchpad
      {"sway", 625, std::nullopt},                // no maximizing: not the default's Super+Up
      {"sway", 801, KeyChord{0x08, kCtrl}},       // application shortcuts stay
      {"GNOME", 613, KeyChord{0x09, kSuper}},
      {"GNOME", 158, std::nullopt},               // the user's "None"
  };
  for (const Row& row : rows) {
    LinuxChords chords(setting, row.desktop);
    EXPECT_EQ(chords.chordForId(row.id), row.chord) << row.desktop << " " << row.id;
  }
  // "Insert" is no key name here, so the user's 801 is ignored too.
  EXPECT_EQ(LinuxChords(setting, "").chordForId(801), (KeyChord{0x08, kCtrl}));
}

TEST(LinuxChords, GtkAcceleratorsAreReadAsChordTextOrRefused) {
  const std::pair<const char*, std::optional<std::string>> rows[] = {
      {"<Super>Page_Up", "Super+PageUp"},
      {"<Control><Alt>Left", "Ctrl+Alt+Left"},
      {"<Primary><Shift>space", "Ctrl+Shift+Space"},
      {"<Mod1>F2", "Alt+F2"},
      {"<Super>minus", "Super+-"},
      {"<Super>a", "Super+a"},
      {"<Hyper>Left", std::nullopt},   // a modifier the table has no name for
      {"<Super>KP_End", std::nullopt},  // nor a key
      {"<Super>", std::nullopt},
      {"<Super", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [accelerator, text] : rows) EXPECT_EQ(LinuxChords::acceleratorText(accelerator), text) << accelerator;
}

TEST(LinuxChords, TheDesktopsConfiguredKeysComeOverTheBuiltInSectionAndUnderTheUsersSetting) {
  const plist::Value configured = plist::Value::dict({{"602", "Ctrl+Alt+Left"}, {"603", "None"}});
  const plist::Value setting = plist::Value::dict(
      {{"desktops", plist::Value::dict({{"GNOME", plist::Value::dict({{"603", "Super+End"}})}})}});
  EXPECT_EQ(LinuxChords(plist::Value(), "GNOME", configured).chordForId(602), (KeyChord{0x7b, kCtrl | kAlt}));
  EXPECT_EQ(LinuxChords(plist::Value(), "GNOME", configured).chordForId(603), std::nullopt);
  EXPECT_EQ(LinuxChords(setting, "GNOME", configured).chordForId(603), (KeyChord{0x77, kSuper}));
}

// A session's table under GNOME reads its window manager's bindings (GSettings' memory
// backend, written here as the user's settings would be).
TEST(LinuxChords, UnderGnomeTheWorkspaceKeysAreTheUsersBindings) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.wm.keybindings", TRUE)
                                   : nullptr;
  if (!schema) GTEST_SKIP() << "GNOME's window manager settings (gsettings-desktop-schemas) are not installed";
  g_settings_schema_unref(schema);
  ASSERT_TRUE(kMemoryBackend);
  GSettings* settings = g_settings_new("org.gnome.desktop.wm.keybindings");
  const char* previous[] = {"<Control><Alt>Up", "<Super>Page_Up", nullptr};
  const char* none[] = {nullptr};
  g_settings_set_strv(settings, "switch-to-workspace-left", previous);
  g_settings_set_strv(settings, "switch-to-workspace-right", none);
  const LinuxChords session = LinuxChords::ofSession(plist::Value(), "ubuntu:GNOME");
  EXPECT_EQ(session.chordForId(602), (KeyChord{0x7e, kCtrl | kAlt}));
  EXPECT_EQ(session.chordForId(603), std::nullopt) << "the user took the binding away";
  // The user's setting comes over the window manager's bindings.
  const plist::Value setting = plist::Value::dict(
      {{"desktops", plist::Value::dict({{"GNOME", plist::Value::dict({{"603", "Super+End"}})}})}});
  EXPECT_EQ(LinuxChords::ofSession(setting, "ubuntu:GNOME").chordForId(603), (KeyChord{0x77, kSuper}));
  g_settings_reset(settings, "switch-to-workspace-left");
  g_settings_reset(settings, "switch-to-workspace-right");
  g_object_unref(settings);
}

TEST(LinuxChords, ModifierUsagesOfAChord) {
  EXPECT_EQ((KeyChord{std::nullopt, kSuper | kCtrl | kShift | kAlt}.modifierUsages()),
            (std::vector<std::uint8_t>{224, 225, 226, 227}));
  EXPECT_TRUE(KeyChord{}.modifierUsages().empty());
}

}  // namespace
