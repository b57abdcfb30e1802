// The window started beside an agent that does not answer, as a person meets it: the agent
// with scripts/run's devices holds its bus name but is stopped (its answers held until it
// goes on, as when its loop waits on a keyring question), the window started from its
// desktop entry on a desktop with a window manager, its calls bounded to a second. The
// window says on its page that it waits for the agent and keeps asking, far more often
// than the three tries it once gave up after; once the agent goes on, the pages fill in.
// An agent that then goes away under the window is said the same way.

#include <signal.h>

#include "Mac/PreferencePane/tests/DesktopWindowRig.h"
#include "Platform/defaults/UserDefaults.h"

namespace prefpane::testing {
namespace {

constexpr const char* kWaiting = "Waiting for the agent to answer. The window fills in once it does.";
// The window's log line each time it asks the agent again.
constexpr const char* kTry = "Starting daemon reconnect try";
// How many such tries the window must have made before the agent answers.
constexpr std::size_t kTriesBeforeTheAnswer = 5;

// The agent stopped while it lives; it goes on at the latest when this ends.
class HeldAgent {
 public:
  explicit HeldAgent(agent::testing::AgentProcess& agent) : agent_(agent) { agent_.signal(SIGSTOP); }
  ~HeldAgent() { release(); }
  HeldAgent(const HeldAgent&) = delete;
  HeldAgent& operator=(const HeldAgent&) = delete;
  void release() {
    if (held_) agent_.signal(SIGCONT);
    held_ = false;
  }

 private:
  agent::testing::AgentProcess& agent_;
  bool held_ = true;
};

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

bool saysItWaits(const ProbedWindow& w) {
  const auto text = w.named("agentWaitingText");
  return text && text->seen() && text->text() == kWaiting;
}

TEST(WindowAgentWait, AWindowStartedBesideASilentAgentSaysItWaitsAndFillsInOnceTheAgentAnswers) {
  if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  DesktopWindowRig rig;
  ASSERT_TRUE(rig.startAgentAndDesktop()) << rig.failure();
  // The window's calls wait a second at most, so that its tries come quickly.
  defaults::UserDefaults("com.corvane.brivel", rig.home / ".config/corvane").set("AgentCallTimeout", plist::Value(1.0));

  std::optional<HeldAgent> held(std::in_place, *rig.agentProcess);
  ASSERT_TRUE(rig.open()) << rig.failure();
  EXPECT_TRUE(rig.probeUntil(saysItWaits)) << "the page does not say that the window waits\n" << rig.windowLog();
  ASSERT_TRUE(waitFor([&] { return countOf(rig.windowLog(), kTry) >= kTriesBeforeTheAnswer; }))
      << "the window stops asking the agent\n" << rig.windowLog();
  EXPECT_TRUE(rig.probeUntil(saysItWaits)) << "the page no longer says that it waits\n" << rig.windowLog();

  held->release();
  const auto filled = rig.probeUntil([&](const ProbedWindow& w) {
    return !saysItWaits(w) && w.find("prefpane::DeviceSelectorItemView").size() == rig.pairedCount;
  });
  EXPECT_TRUE(filled) << "the pages do not fill in once the agent answers\n"
                      << rig.windowLog() << "\nthe agent's log:\n" << rig.agentProcess->log();
  ASSERT_TRUE(rig.dismissNotices()) << rig.failure();

  // The agent goes away under the window; the window finds it gone at its next call (a
  // click on a device's tile) and says so the same way.
  rig.agentProcess->signal(SIGTERM);
  EXPECT_EQ(rig.agentProcess->wait(), 0);
  rig.agentProcess.reset();
  const auto selector = rig.probeUntil([](const ProbedWindow& w) {
    return !w.find("prefpane::DeviceSelectorItemView").empty();
  });
  ASSERT_TRUE(selector);
  rig.click(selector->find("prefpane::DeviceSelectorItemView").front());
  EXPECT_TRUE(rig.probeUntil(saysItWaits)) << "the window does not say that the agent is gone\n" << rig.windowLog();
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0) << rig.windowLog();
}

}  // namespace
}  // namespace prefpane::testing
