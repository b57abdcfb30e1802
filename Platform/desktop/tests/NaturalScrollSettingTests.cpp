// The desktop's natural-scrolling settings of mice and of touchpads: KDE's kcminputrc as
// text and as a file of the configuration folder, GNOME's keys through GSettings (the
// in-memory backend of this process), and which of them a session reads first.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "Platform/desktop/NaturalScrollSetting.h"
#include "Mac/Common/tests/TempDir.h"

namespace {

constexpr const char* kTouchpadGroup = "[Libinput][1267][12624][ELAN0001:00 04F3:3150 Touchpad]\n";
constexpr const char* kMouseGroup = "[Libinput][1133][49291][Made-up Mouse]\n";

using Device = NaturalScrollSetting::Device;

TEST(NaturalScrollSetting, KdeTakesTheEntryOfTheDevicesKindOfGroup) {
  const struct {
    const char* name;
    std::string text;
    std::optional<bool> touchpad, mouse;
  } rows[] = {
      {"a touchpad with natural scrolling", std::string(kTouchpadGroup) + "NaturalScroll=true\n", true, std::nullopt},
      {"a touchpad without, spaces around", std::string(kTouchpadGroup) + "  NaturalScroll = false \r\n", false,
       std::nullopt},
      {"a mouse's entry is the mouse's alone", std::string(kMouseGroup) + "NaturalScroll=true\n", std::nullopt, true},
      {"a touchpad after a mouse",
       std::string(kMouseGroup) + "NaturalScroll=false\n" + kTouchpadGroup + "PointerAcceleration=0.2\nNaturalScroll=true",
       true, false},
      {"a mouse after a touchpad",
       std::string(kTouchpadGroup) + "NaturalScroll=true\n" + kMouseGroup + "NaturalScroll=false\n", true, false},
      {"a group that is not libinput's", "[Mouse]\nNaturalScroll=true\n", std::nullopt, std::nullopt},
      {"a value that is no boolean", std::string(kTouchpadGroup) + "NaturalScroll=sometimes\n", std::nullopt,
       std::nullopt},
      {"a comment is no entry", std::string(kMouseGroup) + "# NaturalScroll=false\n", std::nullopt, std::nullopt},
      {"an empty file", "", std::nullopt, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(NaturalScrollSetting::kdeFromText(Device::Touchpad, row.text), row.touchpad);
    EXPECT_EQ(NaturalScrollSetting::kdeFromText(Device::Mouse, row.text), row.mouse);
  }
}

class NaturalScrollSettingFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = ::corv::testing::makeTestFolder("natural-scroll");
    setenv("GSETTINGS_BACKEND", "memory", 1);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    unsetenv("XDG_CURRENT_DESKTOP");
    unsetenv("XDG_CONFIG_HOME");
  }
  void writeKde(const std::string& text) { std::ofstream(folder / "kcminputrc") << text; }
  std::filesystem::path folder;
};

TEST_F(NaturalScrollSettingFiles, KdeReadsTheConfigurationFolder) {
  EXPECT_EQ(NaturalScrollSetting::kde(Device::Touchpad, folder), std::nullopt);  // no file
  writeKde(std::string(kTouchpadGroup) + "NaturalScroll=false\n" + kMouseGroup + "NaturalScroll=true\n");
  EXPECT_EQ(NaturalScrollSetting::kde(Device::Touchpad, folder), false);
  EXPECT_EQ(NaturalScrollSetting::kde(Device::Mouse, folder), true);
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  EXPECT_EQ(NaturalScrollSetting::kde(Device::Touchpad), false);
}

TEST_F(NaturalScrollSettingFiles, GnomeKeysOfEachKindAndTheSessionsOrder) {
  if (!NaturalScrollSetting::gnome(Device::Touchpad) || !NaturalScrollSetting::gnome(Device::Mouse))
    GTEST_SKIP() << "the GNOME pointer settings schemas are not installed here";
  GSettings* touchpad = g_settings_new("org.gnome.desktop.peripherals.touchpad");
  GSettings* mouse = g_settings_new("org.gnome.desktop.peripherals.mouse");
  // GNOME's own defaults (other tests of this process write the keys): natural on
  // touchpads, not on mice.
  g_settings_reset(touchpad, "natural-scroll");
  g_settings_reset(mouse, "natural-scroll");
  EXPECT_EQ(NaturalScrollSetting::gnome(Device::Touchpad), true);
  EXPECT_EQ(NaturalScrollSetting::gnome(Device::Mouse), false);
  for (bool value : {false, true}) {
    g_settings_set_boolean(touchpad, "natural-scroll", value);
    g_settings_set_boolean(mouse, "natural-scroll", !value);
    EXPECT_EQ(NaturalScrollSetting::gnome(Device::Touchpad), value);
    EXPECT_EQ(NaturalScrollSetting::gnome(Device::Mouse), !value);
  }
  // GNOME's touchpad true and mouse false; KDE's the other way, read first in a KDE session only.
  writeKde(std::string(kTouchpadGroup) + "NaturalScroll=false\n" + kMouseGroup + "NaturalScroll=true\n");
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
  EXPECT_EQ(NaturalScrollSetting::desktop(Device::Touchpad), true);
  EXPECT_EQ(NaturalScrollSetting::desktop(Device::Mouse), false);
  setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
  EXPECT_EQ(NaturalScrollSetting::desktop(Device::Touchpad), false);
  EXPECT_EQ(NaturalScrollSetting::desktop(Device::Mouse), true);
  g_object_unref(mouse);
  g_object_unref(touchpad);
}

}  // namespace
