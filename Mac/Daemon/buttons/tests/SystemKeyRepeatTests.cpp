// The desktop's key-repeat preference as the special keys read it: GNOME's keyboard keys
// through GSettings (a schema compiled into a temporary folder, the in-memory backend of
// this process), read once and followed on the main run loop, never through a program.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/buttons/SystemKeyRepeat.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/RunLoopUntil.h"

namespace {

using std::chrono::milliseconds;

constexpr const char* kKeyboardSchema = R"(<schemalist>
  <schema id="org.gnome.desktop.peripherals.keyboard" path="/org/gnome/desktop/peripherals/keyboard/">
    <key name="delay" type="u"><default>500</default></key>
    <key name="repeat-interval" type="u"><default>30</default></key>
  </schema>
</schemalist>
)";

class SystemKeyRepeatTest : public ::testing::Test {
 protected:
  // GSettings keeps the first schema source it finds: the environment is set once, before any
  // test of this program reads a setting.
  static void SetUpTestSuite() {
    folder_ = new corv::testing::TempDir;
    const auto schemas = *folder_ / "schemas";
    std::filesystem::create_directories(schemas);
    std::ofstream(schemas / "org.gnome.desktop.peripherals.gschema.xml") << kKeyboardSchema;
    const std::string compile = "glib-compile-schemas --strict " + schemas.string();
    compiled_ = std::system(compile.c_str()) == 0;
    // A `gsettings` found first on PATH leaves a mark when anything runs it.
    const auto bin = *folder_ / "bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "gsettings") << "#!/bin/sh\ntouch '" << spawnMark().string() << "'\n";
    std::filesystem::permissions(bin / "gsettings", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    setenv("PATH", (bin.string() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
    setenv("GSETTINGS_SCHEMA_DIR", schemas.c_str(), 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    unsetenv("DISPLAY");
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static std::filesystem::path spawnMark() { return *folder_ / "gsettings-ran"; }

  void SetUp() override {
    ASSERT_TRUE(compiled_) << "glib-compile-schemas failed";
    writer = g_settings_new("org.gnome.desktop.peripherals.keyboard");
  }
  void TearDown() override { g_object_unref(writer); }

  static inline corv::testing::TempDir* folder_ = nullptr;
  static inline bool compiled_ = false;
  runloop::ManualRunLoop loop;
  GSettings* writer = nullptr;
};

TEST_F(SystemKeyRepeatTest, GnomePreferenceIsReadAndFollowedWithoutRunningAProgram) {
  g_settings_set_uint(writer, "delay", 250);
  g_settings_set_uint(writer, "repeat-interval", 40);
  auto repeat = SystemKeyRepeat::createDesktop(loop);
  ASSERT_EQ(repeat->rate().delay, milliseconds(250));
  ASSERT_EQ(repeat->rate().interval, milliseconds(40));

  struct Change {
    const char* key;
    unsigned value;
    milliseconds delay, interval;
  } changes[] = {{"delay", 600, milliseconds(600), milliseconds(40)},
                 {"repeat-interval", 15, milliseconds(600), milliseconds(15)},
                 {"delay", 200, milliseconds(200), milliseconds(15)}};
  for (const Change& change : changes) {
    SCOPED_TRACE(change.key);
    g_settings_set_uint(writer, change.key, change.value);
    ASSERT_TRUE(corv::testing::runLoopUntil(loop, [&] { return repeat->rate().delay == change.delay; }));
    ASSERT_TRUE(corv::testing::runLoopUntil(loop, [&] { return repeat->rate().interval == change.interval; }));
    // A device setup refreshes the preference: it stays as followed.
    repeat->refresh();
    EXPECT_EQ(repeat->rate().delay, change.delay);
    EXPECT_EQ(repeat->rate().interval, change.interval);
  }
  EXPECT_FALSE(std::filesystem::exists(spawnMark())) << "the preference was read by running gsettings";
}

}  // namespace
