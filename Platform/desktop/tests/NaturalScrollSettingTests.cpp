// The desktop's natural-scrolling setting for touch surfaces: KDE's kcminputrc as text and
// as a file of the configuration folder, GNOME's key through GSettings (the in-memory
// backend of this process), and which of them a session reads first.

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

TEST(NaturalScrollSetting, KdeTakesTheTouchpadGroupsEntry) {
  const struct {
    const char* name;
    std::string text;
    std::optional<bool> natural;
  } rows[] = {
      {"a touchpad with natural scrolling", std::string(kTouchpadGroup) + "NaturalScroll=true\n", true},
      {"a touchpad without, spaces around", std::string(kTouchpadGroup) + "  NaturalScroll = false \r\n", false},
      {"a mouse's entry is not the touchpad's", std::string(kMouseGroup) + "NaturalScroll=true\n", std::nullopt},
      {"the touchpad after a mouse",
       std::string(kMouseGroup) + "NaturalScroll=false\n" + kTouchpadGroup + "PointerAcceleration=0.2\nNaturalScroll=true",
       true},
      {"a value that is no boolean", std::string(kTouchpadGroup) + "NaturalScroll=sometimes\n", std::nullopt},
      {"a comment is no entry", std::string(kTouchpadGroup) + "# NaturalScroll=false\n", std::nullopt},
      {"an empty file", "", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(NaturalScrollSetting::kdeFromText(row.text), row.natural);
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
  EXPECT_EQ(NaturalScrollSetting::kde(folder), std::nullopt);  // no file
  writeKde(std::string(kTouchpadGroup) + "NaturalScroll=false\n");
  EXPECT_EQ(NaturalScrollSetting::kde(folder), false);
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  EXPECT_EQ(NaturalScrollSetting::kde(), false);
}

TEST_F(NaturalScrollSettingFiles, GnomeKeyAndTheSessionsOrder) {
  if (!NaturalScrollSetting::gnome()) GTEST_SKIP() << "the GNOME touchpad settings schema is not installed here";
  GSettings* writer = g_settings_new("org.gnome.desktop.peripherals.touchpad");
  for (bool value : {false, true}) {
    g_settings_set_boolean(writer, "natural-scroll", value);
    EXPECT_EQ(NaturalScrollSetting::gnome(), value);
  }
  // GNOME's true; KDE's false, read first in a KDE session only.
  writeKde(std::string(kTouchpadGroup) + "NaturalScroll=false\n");
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
  EXPECT_EQ(NaturalScrollSetting::desktop(), true);
  setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
  EXPECT_EQ(NaturalScrollSetting::desktop(), false);
  g_object_unref(writer);
}

}  // namespace
