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
using Device = NaturalScrollSetting::Device;
using InputDevice = NaturalScrollSetting::InputDevice;

// Two mice of the build's vendor, and the groups KDE keeps for them.
const InputDevice kMouse{"Made-up Mouse", 0x2B89, 0xB010};
const InputDevice kOtherMouse{"Made-up Travel Mouse", 0x2B89, 0xB012};
const std::string kMouseGroup = "[Libinput][11145][45072][Made-up Mouse]\n";
const std::string kOtherMouseGroup = "[Libinput][11145][45074][Made-up Travel Mouse]\n";

TEST(NaturalScrollSetting, KdeGroupsAreNamedByDecimalIdsAndTheDevicesName) {
  EXPECT_EQ(NaturalScrollSetting::kdeGroupOf(kMouse) + "\n", kMouseGroup);
  EXPECT_EQ(NaturalScrollSetting::kdeGroupOf(kOtherMouse) + "\n", kOtherMouseGroup);
}

// Each row: the file, what a touchpad that does not name itself reads, what kMouse reads,
// and what a mouse that does not name itself reads (never a value: KDE keeps none for mice
// at large).
TEST(NaturalScrollSetting, KdeTakesTheEntryOfTheDevicesOwnGroup) {
  const struct {
    const char* name;
    std::string text;
    std::optional<bool> touchpad, mouse;
  } rows[] = {
      {"a touchpad with natural scrolling", std::string(kTouchpadGroup) + "NaturalScroll=true\n", true, std::nullopt},
      {"a touchpad without, spaces around", std::string(kTouchpadGroup) + "  NaturalScroll = false \r\n", false,
       std::nullopt},
      {"a mouse's entry is the mouse's alone", kMouseGroup + "NaturalScroll=true\n", std::nullopt, true},
      {"a touchpad after a mouse",
       kMouseGroup + "NaturalScroll=false\n" + kTouchpadGroup + "PointerAcceleration=0.2\nNaturalScroll=true", true,
       false},
      {"a mouse after a touchpad", std::string(kTouchpadGroup) + "NaturalScroll=true\n" + kMouseGroup + "NaturalScroll=false\n",
       true, false},
      {"another mouse's group first", kOtherMouseGroup + "NaturalScroll=true\n" + kMouseGroup + "NaturalScroll=false\n",
       std::nullopt, false},
      {"another mouse's group after", kMouseGroup + "NaturalScroll=false\n" + kOtherMouseGroup + "NaturalScroll=true\n",
       std::nullopt, false},
      {"only another mouse's group", kOtherMouseGroup + "NaturalScroll=true\n", std::nullopt, std::nullopt},
      {"the same name with other ids", "[Libinput][11145][45074][Made-up Mouse]\nNaturalScroll=true\n", std::nullopt,
       std::nullopt},
      {"the same ids with another name", "[Libinput][11145][45072][Made-up Mouse 2]\nNaturalScroll=true\n",
       std::nullopt, std::nullopt},
      {"an entry of the group before the mouse's", kOtherMouseGroup + "NaturalScroll=true\n" + kMouseGroup +
       "PointerAcceleration=0.2\n", std::nullopt, std::nullopt},
      {"a group that is not libinput's", "[Mouse]\nNaturalScroll=true\n", std::nullopt, std::nullopt},
      {"a value that is no boolean", std::string(kTouchpadGroup) + "NaturalScroll=sometimes\n", std::nullopt,
       std::nullopt},
      {"a comment is no entry", kMouseGroup + "# NaturalScroll=false\n", std::nullopt, std::nullopt},
      {"an empty file", "", std::nullopt, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(NaturalScrollSetting::kdeFromText(Device::Touchpad, row.text), row.touchpad);
    EXPECT_EQ(NaturalScrollSetting::kdeFromText(Device::Mouse, row.text, &kMouse), row.mouse);
    EXPECT_EQ(NaturalScrollSetting::kdeFromText(Device::Mouse, row.text), std::nullopt);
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
  writeKde(std::string(kTouchpadGroup) + "NaturalScroll=false\n" + kOtherMouseGroup + "NaturalScroll=false\n" +
           kMouseGroup + "NaturalScroll=true\n");
  EXPECT_EQ(NaturalScrollSetting::kde(Device::Touchpad, folder), false);
  EXPECT_EQ(NaturalScrollSetting::kde(Device::Mouse, folder, &kMouse), true);
  EXPECT_EQ(NaturalScrollSetting::kde(Device::Mouse, folder, &kOtherMouse), false);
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
  EXPECT_EQ(NaturalScrollSetting::desktop(Device::Mouse, &kMouse), false);
  setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
  EXPECT_EQ(NaturalScrollSetting::desktop(Device::Touchpad), false);
  EXPECT_EQ(NaturalScrollSetting::desktop(Device::Mouse, &kMouse), true);
  EXPECT_EQ(NaturalScrollSetting::desktop(Device::Mouse, &kOtherMouse), false);  // GNOME's, KDE has none of it
  g_object_unref(mouse);
  g_object_unref(touchpad);
}

}  // namespace
