// The handlers post their chords, media keys and held modifiers through the injector of
// the device they are made for, never through one of their own: here a recording injector,
// so nothing may reach the process's output queue.

#include <gtest/gtest.h>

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
    {{"Alt held around a Photoshop zoom at the pointer", 314, plist::Dictionary{}, {"press", "move 3 0", "release"},
      {}},
     {"hid 226 [] down", "hid 226 [] up"}},
};

class HandedInjector : public GestureRig, public ::testing::WithParamInterface<HandedCase> {
 protected:
  HandedInjector() { device.actionInjector = &recorded; }
  ~HandedInjector() override { handler.reset(); }

  RecordingActionInjector recorded;
};

TEST_P(HandedInjector, HandlersPostThroughTheDevicesInjector) {
  const HandedCase& c = GetParam();
  device.settings = c.script.settings;
  use(c.script.handler);
  setup();
  for (const std::string& line : run(c.script.script))
    EXPECT_NE(line.rfind("kbd ", 0), 0u) << "a key reached the output queue past the handed injector: " << line;
  EXPECT_EQ(recorded.lines, c.posted);
}

INSTANTIATE_TEST_SUITE_P(Cases, HandedInjector, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HandedCase>& info) {
                           return "case" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace gesturetest
