// The window started beside an agent that does not answer, as a person meets it: the agent
// with scripts/run's devices holds its bus name but is stopped (its answers held until it
// goes on, as when its loop waits on a keyring question), the window started from its
// desktop entry on a desktop with a window manager, its calls bounded to a second. The
// window says on its page that it waits for the agent and keeps asking, far more often
// than the three tries it once gave up after; once the agent goes on, the pages fill in.
// An agent that then goes away under the window is said the same way, at once. The agent held so
// stays held whatever the job control of the test's own process group does. The window's
// first view beside a stopped agent says that it waits, the wait text with the spinner;
// across a wait the window keeps its size and the page its place.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// The state letter of process `pid` (the third field of /proc/PID/stat), '?' when it is
// gone.
char stateOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t end = stat.rfind(')');
  return end == std::string::npos || end + 2 >= stat.size() ? '?' : stat[end + 2];
}

// Ends the last tie of the caller's process group to the rest of its session, as the
// shell that started a test runner does when it ends: a member of the group whose parent
// sits in another group of the session exits. True once it has.
bool endTheLastTieOfThisGroup() {
  const pid_t group = ::getpgrp();
  const pid_t outside = ::fork();
  if (outside == 0) {
    if (::setpgid(0, 0) != 0) ::_exit(1);
    const pid_t tie = ::fork();
    if (tie == 0) ::_exit(::setpgid(0, group) == 0 ? 0 : 1);
    int status = 0;
    if (tie < 0 || ::waitpid(tie, &status, 0) != tie) ::_exit(1);
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
  }
  int status = 0;
  return outside > 0 && ::waitpid(outside, &status, 0) == outside && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// In a session of its own (whose process group nothing else ties to the session), the
// agent started, held, and the group's last tie ended: whether the agent is still held
// then, and answers once it goes on. The exit status says which step failed (0: none).
int holdTheAgentWhileTheStartersGroupIsOrphaned() {
  if (::setsid() < 0) {
    std::perror("setsid");
    return 2;
  }
  corv::testing::TempDir home;
  agent::testing::AgentBuses buses;
  agent::testing::NotificationLog notes(buses.session.address());
  agent::testing::AgentProcess agent(home, buses.session.address(), buses.system.address(), "agent.log");
  if (!notes.waitFor(agent::kNotificationDaemonLaunched)) {
    std::fprintf(stderr, "the agent did not start:\n%s", agent.log().c_str());
    return 3;
  }
  HeldAgent held(agent);
  int stopped = 0;
  if (::waitpid(agent.pid(), &stopped, WUNTRACED) != agent.pid() || !WIFSTOPPED(stopped)) {
    std::fprintf(stderr, "the agent did not stop\n");
    return 4;
  }
  if (!endTheLastTieOfThisGroup()) {
    std::fprintf(stderr, "the group's last tie could not be made and ended\n");
    return 5;
  }
  // The kernel sends the hang-up as the tie ends, and the agent goes on from its stop at
  // once then; the state of its main thread says whether it is still held.
  if (const char state = stateOf(agent.pid()); state != 'T') {
    std::fprintf(stderr, "the held agent is no longer held once its starter's group is orphaned (state %c)\n", state);
    return 6;
  }
  held.release();
  try {
    if (ipc::DaemonAccessClient(buses.session.address()).getDaemonVersion().empty()) return 7;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "the agent does not answer once it goes on: %s\n%s", e.what(), agent.log().c_str());
    return 7;
  }
  return 0;
}

// A runner's shell that ends while the test holds the agent (a runner started in the
// background, say) does not end the held agent.
TEST(WindowAgentWait, AHeldAgentStaysHeldWhenTheProcessGroupThatStartedItIsOrphaned) {
  if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  // The test's own process is not disturbed: the case runs in a child of a fresh start of it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(holdTheAgentWhileTheStartersGroupIsOrphaned()), ::testing::ExitedWithCode(0), "");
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

  // The agent goes away under the window; the window says so the same way, without a call
  // of its own.
  rig.agentProcess->signal(SIGTERM);
  EXPECT_EQ(rig.agentProcess->wait(), 0);
  rig.agentProcess.reset();
  EXPECT_TRUE(rig.probeUntil(saysItWaits)) << "the window does not say that the agent is gone\n" << rig.windowLog();
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0) << rig.windowLog();
}

// Whether the window shows that it waits: the wait text or the spinner.
bool showsItWaits(const ProbedWindow& w) {
  const auto spinner = w.named("spinner");
  return saysItWaits(w) || (spinner && spinner->seen());
}

// What a person sees first of a window started beside a stopped agent: that it waits, not a
// blank page with only the footer's button.
TEST(WindowAgentWait, TheFirstViewOfAWindowBesideAStoppedAgentSaysItWaits) {
  if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  DesktopWindowRig rig;
  ASSERT_TRUE(rig.startAgentAndDesktop()) << rig.failure();
  HeldAgent held(*rig.agentProcess);
  ASSERT_TRUE(rig.open()) << rig.failure();
  const auto first = rig.probe();
  ASSERT_TRUE(first) << "the window answers no probe\n" << rig.windowLog();
  std::string shown;
  for (const ProbedWidget& w : first->widgets())
    if (w.seen()) shown += "  " + w.describe() + "\n";
  EXPECT_TRUE(showsItWaits(*first)) << "the first view does not say that the window waits; it shows:\n"
                                    << shown << rig.windowLog();
  rig.close();
  held.release();
  EXPECT_EQ(rig.window->waitForExit(), 0) << rig.windowLog();
}

// Beside a stopped agent, the spinner and the wait text come together: every view of the
// window that shows the spinner also says what it waits for, from its first view on, long
// before the window finds that the agent does not answer.
TEST(WindowAgentWait, EveryViewThatShowsTheSpinnerSaysWhatTheWindowWaitsFor) {
  if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  DesktopWindowRig rig;
  ASSERT_TRUE(rig.startAgentAndDesktop()) << rig.failure();
  HeldAgent held(*rig.agentProcess);
  ASSERT_TRUE(rig.open()) << rig.failure();
  std::vector<std::string> spinnerAlone;
  const auto both = rig.probeUntil([&](const ProbedWindow& w) {
    const auto spinner = w.named("spinner");
    const bool turning = spinner && spinner->seen();
    if (turning && !saysItWaits(w)) spinnerAlone.push_back(spinner->describe());
    return turning && saysItWaits(w);
  });
  EXPECT_TRUE(both) << "the window never shows the spinner and the wait text together\n" << rig.windowLog();
  EXPECT_EQ(spinnerAlone, std::vector<std::string>{})
      << spinnerAlone.size() << " views show the spinner without the wait text";
  rig.close();
  held.release();
  EXPECT_EQ(rig.window->waitForExit(), 0) << rig.windowLog();
}

// The window's size and the page's place while the window waits for the agent and once it
// is back: the same as before.
TEST(WindowAgentWait, TheWindowKeepsItsSizeAndThePageItsPlaceAcrossAWait) {
  if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  DesktopWindowRig rig;
  ASSERT_TRUE(rig.startOnSelector()) << rig.failure();
  // The window's size, and the selector's tiles with their places in the window.
  auto sizeOf = [](const ProbedWindow& w) {
    return std::to_string(w.geometry().width()) + "x" + std::to_string(w.geometry().height());
  };
  auto tiles = [](const ProbedWindow& w) {
    std::vector<std::string> places;
    for (const ProbedWidget& tile : w.find("prefpane::DeviceSelectorItemView")) places.push_back(tile.describe());
    return places;
  };
  const auto before = rig.probe();
  ASSERT_TRUE(before);
  const std::string size = sizeOf(*before);
  const std::vector<std::string> places = tiles(*before);
  ASSERT_EQ(places.size(), rig.pairedCount);

  rig.agentProcess->signal(SIGTERM);
  ASSERT_EQ(rig.agentProcess->wait(), 0) << rig.agentProcess->log();
  const auto waiting = rig.probeUntil(saysItWaits);
  ASSERT_TRUE(waiting) << "the window does not say that the agent is gone\n" << rig.windowLog();
  EXPECT_EQ(sizeOf(*waiting), size) << "the window changes its size as it waits";
  for (const std::string& fault : layoutFaults(*waiting)) ADD_FAILURE() << fault;

  rig.agentProcess = std::make_unique<agent::testing::AgentProcess>(rig.home, rig.buses->session.address(),
                                                                    rig.buses->system.address(), "agent-again.log",
                                                                    (rig.home / "hid").string());
  const auto back =
      rig.probeUntil([&](const ProbedWindow& w) { return !saysItWaits(w) && tiles(w).size() == places.size(); });
  ASSERT_TRUE(back) << "the selector does not come back\n" << rig.windowLog();
  EXPECT_EQ(sizeOf(*back), size) << "the window keeps the size it had as it waited";
  EXPECT_EQ(tiles(*back), places) << "the page is not where it was";
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0) << rig.windowLog();
}

}  // namespace
}  // namespace prefpane::testing
