// A receiver that serves several mice, through the running agent: one mouse leaves and comes
// back, once or in a burst, while the receiver answers the agent's asks for its links in each
// order a receiver may use (acknowledgement first, reports first, both after the ask's
// time-out, no acknowledgement), or tells every device gone and back in each answer. The
// mouse that left is set up once again for each return it told, the others never; the asks
// are no more than the changes told. Then SIGTERM comes while an ask is left unanswered: the
// agent ends cleanly, and the ask it wanted meanwhile is never sent.
//
// A setup writes the reporting of Back (0x53) to the mouse, which the simulator counts per
// slot; the simulator counts the asks for the links it received.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Simulator/PairedDeviceModel.h"

namespace agent::testing {
namespace {

constexpr unsigned kBack = 0x53;
constexpr std::uint16_t kProductId = 0x4082;
constexpr unsigned kLeaving = 1;  // the slot of the mouse that leaves

struct Order {
  const char* name;
  unsigned number;  // of the order, in corv-sim-receiver's linkanswers command
};
void PrintTo(const Order& order, std::ostream* out) { *out << order.name; }

// What the receiver tells, and how it answers.
enum class Story { LeavesOnce, BurstOfFive, EveryAnswerFlaps };

class SharedReceiverLinksTest : public SimulatedMouseAgentTest,
                                public ::testing::WithParamInterface<std::tuple<unsigned, Order, Story>> {
 protected:
  void start(unsigned mice) {
    ASSERT_TRUE(storeMouseControls(home.path(), plist::Dictionary{{"0x53", backTypesCtrlShiftT()}}));
    const auto folder = home / "devices";
    std::filesystem::create_directories(folder);
    std::vector<std::string> arguments;
    for (unsigned slot = 0; slot < mice; ++slot) {
      arguments.push_back("--device");
      arguments.push_back(std::to_string(slot) + ":0x4082:Shared Mouse " + std::to_string(slot));
    }
    receiver = std::make_unique<ControlledReceiver>(folder, arguments);
    ASSERT_TRUE(receiver->ready());
    agent = std::make_unique<AgentProcess>(home, session->address(), system->address(), "agent.log", folder.string());
    for (unsigned slot = 0; slot < mice; ++slot)
      ASSERT_TRUE(receiver->waitUntilDiverted(kBack, slot)) << slot << agent->log();
  }
  // The link changes of the leaving mouse the story tells: `pairs` times gone and back.
  void leaveAndReturn(int pairs) {
    for (int i = 0; i < pairs; ++i) {
      ASSERT_TRUE(receiver->command("disconnect " + std::to_string(kLeaving)));
      ASSERT_TRUE(receiver->command("connect " + std::to_string(kLeaving)));
    }
  }
  std::vector<int> setups(unsigned mice) {
    std::vector<int> counts;
    for (unsigned slot = 0; slot < mice; ++slot) counts.push_back(receiver->writes(kBack, slot));
    return counts;
  }

  std::unique_ptr<ControlledReceiver> receiver;
  std::unique_ptr<AgentProcess> agent;
};

TEST_P(SharedReceiverLinksTest, OnlyTheMouseThatLeftIsSetUpAndTheAgentEndsWithAnAskUnanswered) {
  const auto& [mice, order, story] = GetParam();
  ASSERT_NO_FATAL_FAILURE(start(mice));
  ASSERT_TRUE(agent->waitForLog("QBDravikDevice::onConnected ...End")) << agent->log();
  // The receiver was enumerated as a receiver answers; its answers to the asks come in the
  // row's order from now on.
  ASSERT_TRUE(receiver->command("linkanswers 0 " + std::to_string(order.number)));
  const std::vector<int> before = setups(mice);
  const int asksBefore = receiver->linkAsks();
  ASSERT_GE(asksBefore, 1);  // the enumeration's

  if (story == Story::EveryAnswerFlaps) {
    ASSERT_TRUE(receiver->command("linkflap 0 1"));
  }
  const int pairs = story == Story::BurstOfFive ? 5 : 1;
  ASSERT_NO_FATAL_FAILURE(leaveAndReturn(pairs));
  const int told = 2 * pairs;

  // The mouse that left is set up again, and the disconnection it told was asked about.
  ASSERT_TRUE(eventually([&] { return receiver->writes(kBack, kLeaving) > before[kLeaving]; })) << agent->log();
  ASSERT_TRUE(eventually([&] { return receiver->linkAsks() > asksBefore; })) << agent->log();

  // A later change, told while the receiver no longer acknowledges: its ask stays
  // unanswered. Every answer to the asks of the story has reached the agent before it
  // (the receiver's reports leave in order, and an answer of the story's asks leaves before
  // the receiver takes this ask), so what the story set off shows by the time it is taken.
  if (story == Story::EveryAnswerFlaps) {
    ASSERT_TRUE(receiver->command("linkflap 0 0"));
  }
  ASSERT_TRUE(receiver->command("linkanswers 0 3"));
  const int asksOfStory = receiver->linkAsks();
  ASSERT_TRUE(receiver->command("disconnect 0"));
  ASSERT_TRUE(eventually([&] { return receiver->linkAsks() > asksOfStory; })) << agent->log();

  const std::vector<int> after = setups(mice);
  for (unsigned slot = 0; slot < mice; ++slot) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    if (slot == kLeaving) {
      // Set up once again for each return it told, at most; once when it told one. (A
      // receiver that answers with each device gone and back may have the device's own
      // notice of its return, which looks as an answer does, taken for its answer, and its
      // answer for a flap: once more then.)
      const int extra = story == Story::EveryAnswerFlaps ? 1 : 0;
      EXPECT_GT(after[slot], before[slot]);
      EXPECT_LE(after[slot] - before[slot], (pairs + extra) * before[slot]) << agent->log();
      if (pairs == 1 && extra == 0) {
        EXPECT_EQ(after[slot], 2 * before[slot]) << agent->log();
      }
    } else {
      EXPECT_EQ(after[slot], before[slot]) << "a mouse that never left was set up again\n" << agent->log();
    }
  }
  EXPECT_LE(asksOfStory - asksBefore, told) << "more asks for the links than changes told\n" << agent->log();

  // Another mouse leaves while that ask is unanswered: the agent wants a further ask once it
  // ends. After SIGTERM the agent exits cleanly, and the receiver never receives the ask
  // wanted behind the unanswered one.
  ASSERT_TRUE(receiver->command("disconnect " + std::to_string(mice - 1)));
  char gone[96];
  std::snprintf(gone, sizeof gone, "-- disconnected model Id: 0x%08x, unitId = 0x%08x", kMouseModelId,
                sim::pairedDeviceUnitId(mice - 1, kProductId));
  ASSERT_TRUE(agent->waitForLog(gone)) << agent->log();
  const int asksAtSignal = receiver->linkAsks();
  agent->signal(SIGTERM);
  EXPECT_EQ(agent->wait(), 0) << agent->log();
  EXPECT_EQ(receiver->linkAsks(), asksAtSignal) << "the links were asked for after SIGTERM\n" << agent->log();
}

INSTANTIATE_TEST_SUITE_P(Stories, SharedReceiverLinksTest,
                         ::testing::Combine(::testing::Values(2u, 4u),
                                            ::testing::Values(Order{"ReplyFirst", 0}, Order{"ReportsFirst", 1},
                                                              Order{"AfterTimeout", 2}, Order{"NoReply", 3}),
                                            ::testing::Values(Story::LeavesOnce, Story::BurstOfFive,
                                                              Story::EveryAnswerFlaps)),
                         [](const auto& info) {
                           const Story story = std::get<2>(info.param);
                           return std::to_string(std::get<0>(info.param)) + "Mice" + std::get<1>(info.param).name +
                                  (story == Story::LeavesOnce    ? "LeavesOnce"
                                   : story == Story::BurstOfFive ? "BurstOfFive"
                                                                 : "EveryAnswerFlaps");
                         });

}  // namespace
}  // namespace agent::testing
