// The Tavrin receiver's software notice as a person meets it: the window from its desktop
// entry with the simulated Tavrin receiver connected. The notice comes at a window start
// until its "Don't show this message again" box was ticked; the box is drawn on the notice,
// its tick is stored by the agent, and the next window start shows no notice.

#include <set>

#include "Mac/Common/Settings/SettingsKeys.h"
#include "Mac/PreferencePane/tests/DesktopWindowRig.h"

namespace prefpane::testing {
namespace {

constexpr const char* kDontShowBox = "doNotShowAgainCheckboxOutlet";
// The global setting the box stores.
constexpr const char* kDontShowTavrin = "DontShowBrivelTavrinInstallationPanel";

// The Tavrin notice's box in the window, when the notice on top is that one (its text names
// the receiver).
std::optional<ProbedWidget> tavrinBox(const ProbedWindow& w) {
  const auto box = w.named(kDontShowBox);
  if (!box) return std::nullopt;
  for (const ProbedWidget& text : w.widgets())
    if (!text.visible().isEmpty() && (text.text() + text.o["stringValue"].toString()).contains("Tavrin")) return box;
  return std::nullopt;
}

class WindowTavrinNotice : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(rig.startAgentAndDesktop()) << rig.failure();
    ASSERT_TRUE(waitFor([&] { return globals().getBool(kDaemonGlobalKeyPellowUnifiedReceiverConnected); }))
        << "the agent does not report the Tavrin receiver";
  }
  plist::Dictionary globals() { return rig.client->getDeviceSettingsUnitId(0xFFFF, 0xFFFF); }

  // Closes the start's notices as dismissNotices does, one at a time, until the window's
  // queue is empty; the Tavrin notice, when it comes, is handed to `onTavrin` first (which
  // leaves it for its cancel button). Whether the Tavrin notice came.
  bool closeNotices(const std::function<void(const ProbedWindow&, const ProbedWidget&)>& onTavrin) {
    bool came = false;
    for (int round = 0; round < 8; ++round) {
      std::optional<ProbedWindow> now;
      std::optional<ProbedWidget> box;
      waitFor([&] {
        now = rig.probe();
        if (!now) return false;
        box = tavrinBox(*now);
        return box || now->named("cancelButtonOutlet") || now->named("closeButton") || now->named("OkButtonOutlet") ||
               now->named(kPresentation) || queueEmpty();
      });
      if (!now) return came;
      if (box) {
        came = true;
        if (onTavrin) onTavrin(*now, *box);
      }
      if (!box && !now->named("cancelButtonOutlet") && !now->named("closeButton") && !now->named("OkButtonOutlet")) {
        if (!now->named(kPresentation)) return came;
        rig.key("Escape");
        rig.probeUntil([](const ProbedWindow& w) { return !w.named(kPresentation); });
        continue;
      }
      std::optional<ProbedWidget> button;
      for (const char* name : {"cancelButtonOutlet", "closeButton", "OkButtonOutlet"})
        if (!button) button = now->named(name);
      if (!button) return came;
      rig.click(*button);
      const QString name = button->name();
      rig.probeUntil([&](const ProbedWindow& w) { return !w.named(name) || w.named(name)->centre() != button->centre(); });
    }
    return came;
  }
  bool queueEmpty() const {
    const std::string log = rig.windowLog();
    const auto shown = log.rfind("[PrefsPane addModalNotificationWithViewController");
    const auto empty = log.rfind("No queued modal sheet requested at this time.");
    return log.find("===> PrefsPane animation has ended.") != std::string::npos && empty != std::string::npos &&
           (shown == std::string::npos || empty > shown);
  }

  // The mouse's page from the selector (its slide-on is when pages look for receiver notices).
  bool openMousePage() {
    const std::string name = nameOf(rig.devices, 0x2B030);
    const auto selector = rig.probeUntil([&](const ProbedWindow& w) { return tileOf(w, name).has_value(); });
    return selector && rig.click(*tileOf(*selector, name)) &&
           rig.probeUntil([](const ProbedWindow& w) { return w.named("hotspot1").has_value(); });
  }

  // Whether the screen holds more than one colour inside the widget (drawn, not blank).
  bool drawn(const ProbedWidget& widget) {
    const WindowPicture screen = rig.settledScreen();
    const QRect frame = widget.visible();
    const QRect onScreen(widget.centre() - QPoint(frame.width() / 2, frame.height() / 2), frame.size());
    std::set<std::uint32_t> colours;
    for (int y = std::max(0, onScreen.top()); y <= std::min(screen.height - 1, onScreen.bottom()); ++y)
      for (int x = std::max(0, onScreen.left()); x <= std::min(screen.width - 1, onScreen.right()); ++x)
        colours.insert(screen.pixels[static_cast<std::size_t>(y * screen.width + x)]);
    return colours.size() > 1;
  }

  DesktopWindowRig rig;
};

TEST_F(WindowTavrinNotice, TickingDontShowAgainKeepsTheNoticeAwayAtTheNextStart) {
  // First start: the notice comes with its box, drawn, unticked; ticking it is stored.
  ASSERT_TRUE(rig.open()) << rig.failure();
  bool ticked = false;
  const auto tick = [&](const ProbedWindow&, const ProbedWidget& box) {
    EXPECT_EQ(box.text(), "Don't show this message again");
    EXPECT_TRUE(box.reachable()) << "the box is covered by " << box.at().toStdString();
    EXPECT_TRUE(drawn(box)) << "nothing is drawn where the box is: " << box.describe();
    EXPECT_FALSE(globals().getBool(kDontShowTavrin));
    ASSERT_TRUE(rig.click(box));
    ticked = waitFor([&] { return globals().getBool(kDontShowTavrin); });
  };
  bool came = closeNotices(tick);
  if (!came) {
    ASSERT_TRUE(openMousePage()) << rig.windowLog();
    came = closeNotices(tick);
  }
  ASSERT_TRUE(came) << "the Tavrin notice never came\n" << rig.windowLog();
  EXPECT_TRUE(ticked) << "the agent does not store the ticked box";
  rig.close();
  ASSERT_EQ(rig.window->waitForExit(), 0);
  EXPECT_FALSE(globals().getBool("tavrinInstallationShown", true)) << "the window's close does not reset the flag";

  // Second start, on the same page: no Tavrin notice, as the box said.
  ASSERT_TRUE(rig.open()) << rig.failure();
  const auto unexpected = [&](const ProbedWindow&, const ProbedWidget&) { ADD_FAILURE() << "the notice came again"; };
  bool again = closeNotices(unexpected);
  ASSERT_TRUE(openMousePage()) << rig.windowLog();
  again = closeNotices(unexpected) || again;
  EXPECT_FALSE(again);
  EXPECT_TRUE(waitFor([&] { return rig.windowLog().find("Tavrin DontShow: YES") != std::string::npos; }))
      << "the window did not look for the notice\n" << rig.windowLog();
  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0);
}

}  // namespace
}  // namespace prefpane::testing
