// The left-handed setting as the button-swap implementation reads it: GNOME's key through
// GSettings (the in-memory backend of this process), the X server's pointer mapping on a
// private server; each tells its observers on the loop it is made with.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "Mac/Common/tests/PrivateXServer.h"
#include "Platform/desktop/LeftHandedSetting.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/RunLoopUntil.h"

namespace {

// Checks that a left-handed setting reads its value and tells its observers when another client
// changes it, once for GNOME's key and once for an X server's pointer mapping. Changes arrive
// through the fixture's loop, which moves only while a test runs it, so each test writes, runs the
// loop until the observer has counted, and then reads.
class LeftHandedSettingTest : public ::testing::Test {
 protected:
  bool runUntil(const std::function<bool()>& done) { return corv::testing::runLoopUntil(loop, done); }
  runloop::ManualRunLoop loop;
};

TEST_F(LeftHandedSettingTest, GnomeKeyIsReadAndFollowed) {
  // GSettings picks its backend at first use, so this has to come before any settings object is
  // made.
  setenv("GSETTINGS_BACKEND", "memory", 1);
  auto setting = LeftHandedSetting::createGnome(loop);
  // The skip also protects the writer below, since g_settings_new() ends the process when the
  // schema is missing.
  if (!setting) GTEST_SKIP() << "the GNOME mouse settings schema is not installed here";
  int changes = 0;
  auto token = setting->observe([&] { ++changes; });
  EXPECT_FALSE(setting->leftHanded());

  GSettings* writer = g_settings_new("org.gnome.desktop.peripherals.mouse");
  for (bool value : {true, false}) {
    const int before = changes;
    // Starting from false, true and then false are both real changes, so each write has a
    // notification to wait for.
    g_settings_set_boolean(writer, "left-handed", value);
    ASSERT_TRUE(runUntil([&] { return changes > before; })) << value;
    EXPECT_EQ(setting->leftHanded(), value);
  }
  // Another key of the schema is not this setting's change.
  const int before = changes;
  g_settings_set_boolean(writer, "natural-scroll", true);
  // There is no event to wait for, so the loop is emptied before the count is compared.
  loop.runUntilIdle();
  EXPECT_EQ(changes, before);
  g_object_unref(writer);

  // Dropping the token ends the observation, which leaves no observers.
  token.reset();
  EXPECT_EQ(setting->observers(), 0);
}

TEST_F(LeftHandedSettingTest, X11PointerMappingIsReadAndFollowed) {
  corv::testing::PrivateXServer server;
  if (server.name().empty()) GTEST_SKIP() << "Xvfb could not start a private X server here";
  auto setting = LeftHandedSetting::createX11(loop, server.name());
  ASSERT_TRUE(setting);
  int changes = 0;
  auto token = setting->observe([&] { ++changes; });
  EXPECT_FALSE(setting->leftHanded());

  Display* other = XOpenDisplay(server.name().c_str());
  ASSERT_NE(other, nullptr);
  unsigned char map[32];
  // The button count is kept because XSetPointerMapping() accepts only a map of exactly this
  // length.
  const int buttons = XGetPointerMapping(other, map, sizeof map);
  ASSERT_GE(buttons, 3);
  // Entries 0 and 2 are the outer buttons: 3 and 1 swap them, 1 and 3 put them back.
  struct Case {
    unsigned char first, third;
    bool leftHanded;
  } cases[] = {{3, 1, true}, {1, 3, false}};
  for (const auto& c : cases) {
    map[0] = c.first;
    map[2] = c.third;
    const int before = changes;
    ASSERT_EQ(XSetPointerMapping(other, map, buttons), MappingSuccess);
    XSync(other, False);
    ASSERT_TRUE(runUntil([&] { return changes > before; }));
    EXPECT_EQ(setting->leftHanded(), c.leftHanded);
  }
  XCloseDisplay(other);
}

// Without a server to connect to, the result is empty and not a setting that reads false.
TEST_F(LeftHandedSettingTest, NoServerNoSetting) { EXPECT_FALSE(LeftHandedSetting::createX11(loop, ":4711")); }

}  // namespace
