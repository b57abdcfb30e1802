// The settings window and its agent as a person meets them, on the desktop rig: the agent
// that ends, or stops answering, under an open page is said at once (the window waits for
// it, shows no page it cannot fill and never claims that no device is connected), and the
// page is back once the agent is; RESTORE DEFAULTS on the mouse's point & scroll tab puts
// back the pointer speed the person changed, as the agent stores it and the slider shows
// it; the pointer-speed switch of a fresh mouse goes back to the speed the window shows.

#include <signal.h>

#include "Mac/PreferencePane/tests/DesktopWindowRig.h"
#include "Mac/PreferencePane/tests/WindowPageTabs.h"
#include "Platform/defaults/UserDefaults.h"

namespace prefpane::testing {
namespace {

constexpr std::uint32_t kMouse = 0x2B030;
constexpr const char* kWaiting = "Waiting for the agent to answer. The window fills in once it does.";
constexpr const char* kNoDevice = "No Corvane device is connected.";

bool saysItWaits(const ProbedWindow& w) {
  const auto text = w.named("agentWaitingText");
  return text && text->seen() && text->text() == kWaiting;
}

// What a window claims when it says that no device is connected: the no-devices page's text
// or its ADD DEVICE button (the footer's is ADD DEVICES).
std::vector<std::string> noDeviceClaims(const ProbedWindow& w) {
  std::vector<std::string> claims;
  for (const ProbedWidget& widget : w.widgets())
    if (widget.seen() && widget.text().contains(kNoDevice)) claims.push_back(widget.describe());
  for (const ProbedWidget& button : shownButtonsTitled(w, "ADD DEVICE")) claims.push_back(button.describe());
  return claims;
}

// How often `part` appears in `text`.
std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// The mouse's page is in view: its first hotspot shows.
bool mousePageShown(const ProbedWindow& w) {
  const auto hotspot = w.named("hotspot1");
  return hotspot && hotspot->seen();
}

class WindowWalkAgent : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(rig.startAgentAndDesktop()) << rig.failure();
    for (const plist::Dictionary& device : rig.client->getDeviceInfoList())
      if (device.getInteger("productId") == kMouse) unit = static_cast<std::uint32_t>(device.getInteger("unitId"));
    ASSERT_NE(unit, 0u) << "the agent lists no mouse";
  }

  // The window from its desktop entry on the mouse's page, its notices closed.
  void openOnMousePage() {
    ASSERT_TRUE(rig.open()) << rig.failure();
    ASSERT_TRUE(rig.probeUntil([&](const ProbedWindow& w) { return tileOf(w, nameOf(rig.devices, kMouse)).has_value(); }))
        << rig.windowLog();
    ASSERT_TRUE(rig.dismissNotices()) << rig.failure();
    ASSERT_TRUE(openPage(rig, kMouse)) << rig.failure() << rig.windowLog();
    ASSERT_TRUE(rig.probeUntil(mousePageShown)) << rig.windowLog();
  }

  // Probes until the window says that it waits, each report read on the way: none may claim
  // that no device is connected or show the mouse's page. Empty when it holds; the fault.
  std::string waitIsSaidWithoutAClaim() {
    std::string fault;
    const auto said = rig.probeUntil([&](const ProbedWindow& w) {
      if (const auto claims = noDeviceClaims(w); !claims.empty() && fault.empty())
        fault = "the window claims that no device is connected:\n" + joined(claims);
      return saysItWaits(w);
    });
    if (!said) return "the window does not say that it waits\n" + rig.windowLog();
    if (!fault.empty()) return fault;
    if (mousePageShown(*said)) return "the page stays in view beside the wait";
    if (const auto claims = noDeviceClaims(*said); !claims.empty())
      return "the window claims that no device is connected:\n" + joined(claims);
    return {};
  }

  // The mouse's page back in view, the wait no longer said.
  bool fillsInAgain() {
    return rig.probeUntil([](const ProbedWindow& w) { return mousePageShown(w) && !saysItWaits(w); }).has_value();
  }

  std::optional<std::int64_t> storedPointerSpeed() {
    const plist::Dictionary settings = rig.client->getDeviceSettingsUnitId(kMouse, unit);
    const plist::Value* speed = settings.get("trackingSpeed");
    return speed ? speed->readInteger() : std::nullopt;
  }

  DesktopWindowRig rig;
  std::uint32_t unit = 0;
};

// The agent ends under the open page, round after round: each time the window says that it
// waits at once, with no click, lives on through its link's retries while the agent is away,
// and fills in again once the agent is back; then it closes as a person closes it.
TEST_F(WindowWalkAgent, AnAgentThatEndsUnderAnOpenPageIsWaitedForAtOnceAndTheWindowFillsInAgain) {
  constexpr int kRounds = 4;
  // The line the link writes each time it plans its next look-up for the agent.
  constexpr const char* kRetryPlanned = "-- Unable to connect to daemon. Trying again in ";
  const auto retriesPlanned = [&] { return countOf(rig.windowLog(), kRetryPlanned); };
  openOnMousePage();
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    rig.agentProcess->signal(SIGTERM);
    ASSERT_EQ(rig.agentProcess->wait(), 0) << rig.agentProcess->log();
    ASSERT_EQ(waitIsSaidWithoutAClaim(), "") << rig.window->howItEnded();
    if (round == 1) {
      EXPECT_TRUE(rig.screenshot("window-agent-ended")) << rig.failure();
    }

    // Two retries find no agent, each planning the next: the window's process is there
    // after them and still says that it waits.
    const std::size_t planned = retriesPlanned();
    EXPECT_TRUE(waitFor([&] { return retriesPlanned() >= planned + 2 || !rig.window->running(); }))
        << "the link does not retry\n"
        << rig.windowLog();
    ASSERT_TRUE(rig.probeUntil(saysItWaits)) << "the window's process is gone: " << rig.window->howItEnded() << "\n"
                                             << rig.windowLog();

    rig.agentProcess = std::make_unique<agent::testing::AgentProcess>(
        rig.home, rig.buses->session.address(), rig.buses->system.address(), "agent-" + std::to_string(round) + ".log",
        (rig.home / "hid").string());
    ASSERT_TRUE(fillsInAgain()) << "the window does not fill in once the agent is back " << rig.window->howItEnded()
                                << "\n"
                                << rig.windowLog();
  }
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0) << rig.window->howItEnded() << "\n" << rig.windowLog();
}

// The agent stops (it keeps its name and answers nothing) under the open page, while the
// person does nothing: the window says so the same way, and fills in once the agent goes on.
TEST_F(WindowWalkAgent, AnAgentThatStopsUnderAnOpenPageIsWaitedForTheSameWay) {
  // The window's calls wait a second at most.
  defaults::UserDefaults("com.corvane.brivel", rig.home / ".config/corvane").set("AgentCallTimeout", plist::Value(1.0));
  openOnMousePage();
  struct GoesOn {
    agent::testing::AgentProcess& agent;
    ~GoesOn() { agent.signal(SIGCONT); }
  } goesOn{*rig.agentProcess};
  rig.agentProcess->signal(SIGSTOP);
  EXPECT_EQ(waitIsSaidWithoutAClaim(), "");
  EXPECT_TRUE(rig.screenshot("window-agent-stopped")) << rig.failure();

  rig.agentProcess->signal(SIGCONT);
  EXPECT_TRUE(fillsInAgain()) << "the window does not fill in once the agent goes on\n" << rig.windowLog();
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0) << rig.windowLog();
}

// The agent stops and the person clicks at once, before the link's answer watch has found
// it silent: the click's call to the agent is refused within the link's own bound, whatever
// the window's call time-out (here an hour, far beyond the test's wait), so the window
// answers again and says that it waits; it fills in once the agent goes on.
TEST_F(WindowWalkAgent, AClickRightAfterTheAgentStopsAnsweringHoldsTheWindowNoLongerThanTheLinksBound) {
  defaults::UserDefaults("com.corvane.brivel", rig.home / ".config/corvane")
      .set("AgentCallTimeout", plist::Value(3600.0));
  openOnMousePage();
  const auto page = rig.probe();
  ASSERT_TRUE(page);
  const auto hotspot = page->named("hotspot1");
  ASSERT_TRUE(hotspot) << "no hotspot on the mouse's page";
  struct GoesOn {
    agent::testing::AgentProcess& agent;
    ~GoesOn() { agent.signal(SIGCONT); }
  } goesOn{*rig.agentProcess};
  const std::size_t logged = rig.windowLog().size();
  rig.agentProcess->signal(SIGSTOP);
  ASSERT_TRUE(rig.click(*hotspot));
  EXPECT_EQ(waitIsSaidWithoutAClaim(), "") << rig.window->howItEnded();
  EXPECT_NE(rig.windowLog().find("Method call invocation exception occurred", logged), std::string::npos)
      << "the click made no call that waits for the agent\n"
      << rig.windowLog().substr(logged);

  rig.agentProcess->signal(SIGCONT);
  EXPECT_TRUE(fillsInAgain()) << "the window does not fill in once the agent goes on\n" << rig.windowLog();
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0) << rig.window->howItEnded() << "\n" << rig.windowLog();
}

// On the mouse's point & scroll tab the pointer speed is moved from 50 to 60 with the keys,
// then RESTORE DEFAULTS confirmed: the agent stores 50 again and the slider shows it.
TEST_F(WindowWalkAgent, RestoreDefaultsPutsBackThePointerSpeed) {
  ASSERT_EQ(storedPointerSpeed(), std::nullopt) << "the mouse's settings are not fresh";
  openOnMousePage();
  const auto page = rig.probe();
  ASSERT_TRUE(page);
  auto tab = openTab(rig, *page, "POINT & SCROLL");
  ASSERT_TRUE(tab && tab->named("trackingSpeed")) << "no pointer-speed slider";
  const ProbedWidget slider = *tab->named("trackingSpeed");
  ASSERT_EQ(slider.o["value"].toInt(), 50) << slider.describe();

  // The handle clicked (the slider takes the keys), then ten steps to the right.
  const QRect handle = ProbedWidget::rect(slider.o["handle"]);
  ASSERT_FALSE(handle.isEmpty());
  ASSERT_TRUE(rig.click(handle.center() + (slider.centre() - slider.frame().center())));
  ASSERT_TRUE(rig.probeUntil([](const ProbedWindow& w) {
    const auto s = w.named("trackingSpeed");
    return s && s->o["focus"].toBool();
  })) << "the slider does not take the keys";
  for (int step = 0; step < 10; ++step) ASSERT_TRUE(rig.key("Right"));
  ASSERT_TRUE(waitFor([&] { return storedPointerSpeed() == 60; }))
      << "the agent stores " << storedPointerSpeed().value_or(-1) << ", not 60";

  const auto restore = rig.probeUntil([](const ProbedWindow& w) {
    const auto button = w.named("restoreDefaults");
    return button && button->reachable();
  });
  ASSERT_TRUE(restore) << "no RESTORE DEFAULTS to click";
  ASSERT_TRUE(rig.click(*restore->named("restoreDefaults")));
  const auto panel = rig.probeUntil([](const ProbedWindow& w) { return shownButtonsTitled(w, "RESTORE").size() == 1; });
  ASSERT_TRUE(panel) << "no confirmation with RESTORE\n" << rig.windowLog();
  ASSERT_TRUE(rig.click(shownButtonsTitled(*panel, "RESTORE").front()));

  EXPECT_TRUE(waitFor([&] { return storedPointerSpeed() == 50; }))
      << "after RESTORE DEFAULTS the agent stores " << storedPointerSpeed().value_or(-1) << ", not 50";
  const auto shown = rig.probeUntil([](const ProbedWindow& w) {
    const auto s = w.named("trackingSpeed");
    return !w.named("RestoreDefaultsPanel") && s && s->seen() && s->o["value"].toInt() == 50;
  });
  EXPECT_TRUE(shown) << "the slider does not show 50 after RESTORE DEFAULTS";
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0) << rig.windowLog();
}

// The mouse's middle button switches the pointer speed (task 601, its custom speed 70) on a
// fresh mouse, nothing stored for its speed, the window on its point & scroll tab showing 50:
// the first press goes to 70, the second back to the speed in force, which the agent tells
// the window as 50 (the speed the window shows), and the slider stays at 50.
TEST_F(WindowWalkAgent, ThePointerSpeedSwitchOfAFreshMouseGoesBackToTheSpeedTheWindowShows) {
  constexpr unsigned kMiddle = 0x52;
  ASSERT_EQ(storedPointerSpeed(), std::nullopt) << "the mouse's settings are not fresh";
  const plist::Dictionary switchesSpeed{
      {"currentAssignment", 601},
      {"name", "Middle"},
      {"assignmentData", plist::Value::dict({{"0x259", plist::Value::dict({{"name", "mouseSensitivity"}, {"custom", 70}})}})}};
  rig.client->setDeviceSettingsUnitIdSettings(kMouse, unit,
                                              plist::Dictionary{{"controlIDPreferences", plist::Value::dict({{"0x52", switchesSpeed}})}});
  ASSERT_TRUE(rig.receiver->waitUntilDiverted(kMiddle)) << rig.agentProcess->log();
  openOnMousePage();
  const auto page = rig.probe();
  ASSERT_TRUE(page);
  const auto tab = openTab(rig, *page, "POINT & SCROLL");
  ASSERT_TRUE(tab && tab->named("trackingSpeed")) << "no pointer-speed slider";
  ASSERT_EQ(tab->named("trackingSpeed")->o["value"].toInt(), 50);

  // The agent's word on a switch: the speed it tells for that toggle.
  const auto switched = [&](std::int64_t toggle) -> std::optional<std::int64_t> {
    const auto told = rig.notes->waitFor([&](const ipc::Notification& n) {
      const plist::Dictionary* data = n.userInfo.getDict("data");
      return n.userInfo.getInteger("notificationType") == 6 && data && data->getInteger("DPISwitchToggle", -1) == toggle;
    });
    if (!told) return std::nullopt;
    return told->userInfo.getDict("data")->getInteger("trackingSpeed", -1);
  };
  for (const char* command : {"press 0 52", "release 0 52"}) ASSERT_TRUE(rig.receiver->command(command));
  EXPECT_EQ(switched(1), 70) << rig.agentProcess->log();
  for (const char* command : {"press 0 52", "release 0 52"}) ASSERT_TRUE(rig.receiver->command(command));
  EXPECT_EQ(switched(0), 50) << "the switch goes back to another speed than the one the window shows";
  // The window takes the speed the agent told for the master speed, and shows it.
  ASSERT_TRUE(waitFor([&] { return rig.windowLog().find("-- Updating master DPI setting to: ") != std::string::npos; }))
      << "the window did not hear of the switch back\n" << rig.windowLog();
  const auto shown = rig.probe();
  ASSERT_TRUE(shown && shown->named("trackingSpeed"));
  EXPECT_EQ(shown->named("trackingSpeed")->o["value"].toInt(), 50) << "the slider moved";
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0) << rig.windowLog();
}

}  // namespace
}  // namespace prefpane::testing
