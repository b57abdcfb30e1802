// The running agent's pointer-origin poll: a cross-computer mouse on the simulated receiver
// with cross-computer control turned on, the pointer moved on the agent's X server (XTest), so each
// tick of the poll reads the receiver's activity counters. The receiver refuses those reads
// for a while (the library tries again, at its full delays): the agent's bus is answered all
// along, and the poll reads the counters again once the receiver answers. "For a while" is
// the simulator's count of refusals still to come, never a time.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Mac/Daemon/app/tests/CrossComputerMouseAgent.h"
#include "Mac/Daemon/app/tests/SimulatedMouseAgentOnXServer.h"
#include "Platform/ipc/DaemonAccessClient.h"

// Last: Xlib's macros (None, Success) would change names in the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace agent::testing {
namespace {

// Fewer refusals than the library's tries of one read: a read that waited on the main loop
// would take them all before any call was answered.
constexpr int kRefusedReads = 6;

class ActivityPollProcessTest : public SimulatedMouseAgentOnXServerTest {
 protected:
  void SetUp() override {
    SimulatedMouseAgentOnXServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(mouse.start(home, session->address(), system->address()));
    input = XOpenDisplay(server->name().c_str());
    ASSERT_NE(input, nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(input, &event, &error, &major, &minor)) << "Xvfb without XTest";
  }
  void TearDown() override {
    if (input) XCloseDisplay(input);
    SimulatedMouseAgentOnXServerTest::TearDown();
  }

  int refusalsLeft() { return mouse.receiver->activityRefusalsLeft(); }
  // The pointer moves on the agent's screen.
  void movePointer() {
    XTestFakeMotionEvent(input, 0, 20 + moves % 200, 20 + moves % 150, CurrentTime);
    XFlush(input);
    ++moves;
  }
  // Moves the pointer until `done` holds (bounded).
  template <class Condition>
  bool movePointerUntil(Condition done) {
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
      if (done()) return true;
      movePointer();
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  // Once the mouse's setup has stored its configuration (this computer on slot 0), the
  // settings window turns cross-computer control on, which starts the poll's ticks; false
  // when the configuration never came (bounded).
  bool turnCrossComputerControlOn() {
    const auto settings = mouse.settingsWhen(&CrossComputerMouseAgent::thisComputerTakesPart);
    if (!settings) return false;
    plist::Dictionary changed = *settings->getDict("travexSettings");
    plist::Dictionary global = changed.getDict("global_settings") ? *changed.getDict("global_settings")
                                                                  : plist::Dictionary{};
    global.set("enabled", 1);
    changed.set("global_settings", global);
    mouse.store(plist::Dictionary{{"travexSettings", changed}});
    return true;
  }

  CrossComputerMouseAgent mouse;
  Display* input = nullptr;
  int moves = 0;
};

TEST_F(ActivityPollProcessTest, TheBusIsAnsweredWhileTheReceiverRefusesThePollsReads) {
  ASSERT_TRUE(turnCrossComputerControlOn()) << mouse.log();
  ASSERT_TRUE(mouse.receiver->command("refuseactivity 0 " + std::to_string(kRefusedReads)));
  ASSERT_EQ(refusalsLeft(), kRefusedReads);
  // The pointer moves: a tick of the poll reads the counters, and the receiver refuses.
  ASSERT_TRUE(movePointerUntil([&] { return refusalsLeft() < kRefusedReads; }))
      << "the poll read nothing\n" << mouse.log();

  ipc::DaemonAccessClient client(session->address());
  int answeredWhileRefused = 0;
  for (int left = refusalsLeft(); left != 0; left = refusalsLeft()) {
    ASSERT_GT(left, 0) << "no answer from the simulator";
    ASSERT_FALSE(client.getDaemonVersion().empty()) << mouse.log();
    // Still refusing after the answer: the call was served while the read waited.
    if (refusalsLeft() > 0) ++answeredWhileRefused;
  }
  EXPECT_GT(answeredWhileRefused, 0) << "no call was answered while the receiver refused\n" << mouse.log();

  // Answered again: the poll goes on reading while the pointer moves (the counters of a
  // read that is answered are refused no more).
  ASSERT_TRUE(mouse.receiver->command("refuseactivity 0 1"));
  EXPECT_TRUE(movePointerUntil([&] { return refusalsLeft() == 0; })) << mouse.log();
  EXPECT_FALSE(client.getDaemonVersion().empty());
}

}  // namespace
}  // namespace agent::testing
