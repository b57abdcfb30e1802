// The handlers post their keys, chords, media keys, pauses and held modifiers through the
// injector of the device they are made for, never through one of their own: here a
// recording injector, so nothing may reach the rig's output queue. What else a case
// gives (tasks run on the device) is its script's expected output.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Daemon/gestures/tests/GestureTestRig.h"

namespace gesturetest {
namespace {

const plist::Dictionary kNatural{{"horizontalDirectionNatural", true}};
const plist::Dictionary kNotNatural{{"horizontalDirectionNatural", false}};

struct HandedCase {
  ScriptCase script;
  // What the handed injector was asked to post.
  Lines posted;
};
void PrintTo(const HandedCase& c, std::ostream* os) { *os << c.script.name; }

const HandedCase kCases[] = {
    {{"a chord by its text", 1500, kNotNatural, {"press", "move 20 0"}, {}},
     {"key 15 flags 0x40000 down", "key 15 flags 0x40000 up"}},
    {{"a chord by its id", 505, kNotNatural, {"press", "move 20 0", "move 25 0"}, {}},
     {"key 6 flags 0x40000 down", "key 6 flags 0x40000 up"}},
    {{"a brightness key", 306, kNatural, {"press", "move -20 0", "move -25 0"}, {}}, {"aux 3"}},
    {{"a volume key", 305, kNatural, {"press", "move -20 0", "move -25 0"}, {}}, {"aux 1"}},
    {{"a key with its flags and the releases after it", 302, kNatural, {"press", "move 20 0"}, {}},
     {"key 48 flags 0x40000 down", "key 48 flags 0x40000 up", "key 59 flags 0x0 up"}},
    {{"a key down with flags and up without", 1212, kNotNatural, {"press", "move -20 0"}, {}},
     {"key 46 flags 0x20000 down", "key 46 flags 0x0 up"}},
    {{"a Photoshop text size key and the Shift up after it", 310, kNotNatural, {"press", "move -20 0"}, {}},
     {"key 43 flags 0x120000 down", "key 43 flags 0x0 up", "key 56 flags 0x0 up"}},
    {{"the pause between a keystroke task's press and its end", 909, kNotNatural, {"press", "move 20 0", "move 25 0"},
      {"run 73 control 0", "end 73 control 0"}},
     {"wait 100"}},
    {{"the application switcher's Command, Tab, arrow and cancel", 303, kNotNatural,
      {"press", "move -5 0", "wait 400", "stop"}, {}},
     {"hid 0 [227] down", "wait 100", "hid 43 [] down", "wait 100", "hid 43 [] up", "wait 100", "hid 80 [] down",
      "hid 80 [] up", "key 53 flags 0x100000 down", "wait 100", "key 53 flags 0x100000 up", "hid 0 [227] up"}},
    {{"Alt held around a Photoshop zoom at the pointer", 314, plist::Dictionary{}, {"press", "move 3 0", "release"},
      {"ptr REL_WHEEL_HI_RES 60"}},
     {"hid 226 [] down", "hid 226 [] up"}},
};

class HandedInjector : public GestureRig, public ::testing::WithParamInterface<HandedCase> {
 protected:
  HandedInjector() {
    device.actionInjector = &recorded;
    // The Photoshop text size keys follow the locale's language: the default keys here.
    if (const char* all = std::getenv("LC_ALL")) savedLocale = all;
    ::setenv("LC_ALL", "C", 1);
  }
  ~HandedInjector() override {
    handler.reset();
    if (savedLocale) {
      ::setenv("LC_ALL", savedLocale->c_str(), 1);
    } else {
      ::unsetenv("LC_ALL");
    }
  }

  RecordingActionInjector recorded;
  std::optional<std::string> savedLocale;
};

TEST_P(HandedInjector, HandlersPostThroughTheDevicesInjector) {
  const HandedCase& c = GetParam();
  device.settings = c.script.settings;
  use(c.script.handler);
  setup();
  Lines others;
  for (const std::string& line : run(c.script.script)) {
    EXPECT_NE(line.rfind("kbd ", 0), 0u) << "a key reached the output queue past the handed injector: " << line;
    if (line.rfind("kbd ", 0) != 0) others.push_back(line);
  }
  EXPECT_EQ(recorded.lines, c.posted);
  EXPECT_EQ(others, c.script.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, HandedInjector, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HandedCase>& info) {
                           return "case" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace gesturetest
