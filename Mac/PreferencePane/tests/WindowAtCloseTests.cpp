// The settings window at its close, as a person closes it (the window manager's close):
// the change clicked just before is in the agent's settings once the window has ended, on a
// session bus only this user can reach and on one whose socket other users may reach (where
// the agent refuses a one-way call whose sender has left); and the window opens again at the
// size and place it had when it closed, read by the next start from the user's settings.

#include "Mac/PreferencePane/tests/DesktopWindowRig.h"

#include "Platform/plist/File.h"

namespace prefpane::testing {
namespace {

constexpr std::uint32_t kMouse = 0x2B030;

using Users = ipc::testing::PrivateBus::Users;

class WindowAtClose : public ::testing::TestWithParam<Users> {
 protected:
  void SetUp() override {
    if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    rig = std::make_unique<DesktopWindowRig>(GetParam());
    ASSERT_TRUE(rig->startAgentAndDesktop()) << rig->failure();
  }
  // The mouse's page, from its tile on the selector, with the notices of a first start closed.
  std::optional<ProbedWindow> openMousePage() {
    if (!rig->open()) return std::nullopt;
    auto shown = rig->probeUntil([&](const ProbedWindow& w) {
      return w.find("prefpane::DeviceSelectorItemView").size() == rig->pairedCount;
    });
    if (!shown) return std::nullopt;
    if (!rig->dismissNotices()) return std::nullopt;
    shown = rig->probe();
    if (!shown) return std::nullopt;
    for (const ProbedWidget& tile : shown->find("prefpane::DeviceSelectorItemView"))
      if (tile.o["accessibleName"].toString() == "Simulated Mouse") rig->click(tile);
    if (!rig->probeUntil([](const ProbedWindow& w) { return w.named("swapButtons").has_value(); })) return std::nullopt;
    // The first visit's tour over the page, closed.
    if (!rig->dismissNotices()) return std::nullopt;
    return rig->probe();
  }
  plist::Dictionary mouseSettings() {
    for (const plist::Dictionary& device : rig->client->getDeviceInfoList())
      if (static_cast<std::uint32_t>(device.getInteger("productId")) == kMouse)
        return rig->client->getDeviceSettingsUnitId(kMouse, static_cast<std::uint32_t>(device.getInteger("unitId")));
    return {};
  }
  std::unique_ptr<DesktopWindowRig> rig;
};

TEST_P(WindowAtClose, AChangeClickedJustBeforeClosingIsStoredByTheAgent) {
  const auto page = openMousePage();
  ASSERT_TRUE(page) << rig->windowLog();
  const plist::Dictionary before = mouseSettings();
  ASSERT_FALSE(before.empty());
  // The checkbox as a person finds it before clicking: shown, enabled, under no shade and
  // nothing over it (the page takes its controls back a moment after the tour closes).
  std::optional<ProbedWidget> box;
  const auto ready = rig->probeUntil([&](const ProbedWindow& w) {
    box = w.named("swapButtons");
    return box && box->o["enabled"].toBool() && box->reachable() && !box->o["underShade"].toBool();
  });
  ASSERT_TRUE(ready) << "the checkbox cannot be clicked: "
                     << (box ? QJsonDocument(box->o).toJson().toStdString() : std::string("not shown"));
  // The click, and the close right behind it.
  ASSERT_TRUE(rig->click(*box));
  rig->close();
  EXPECT_EQ(rig->window->waitForExit(), 0) << rig->windowLog();
  const plist::Dictionary after = mouseSettings();
  std::string changed;
  for (const plist::Entry& entry : after)
    if (!before.get(entry.key) || *before.get(entry.key) != entry.value) changed += entry.key + " ";
  EXPECT_FALSE(changed.empty()) << "the change made before closing was lost\n"
                                << rig->agentProcess->log() << "\nthe checkbox clicked: "
                                << QJsonDocument(box->o).toJson().toStdString() << "\nthe window:\n" << rig->windowLog();
  EXPECT_EQ(rig->agentProcess->log().find("refused"), std::string::npos) << rig->agentProcess->log();
}

TEST_P(WindowAtClose, OpensAgainAtTheSizeAndPlaceItWasClosedAt) {
  ASSERT_TRUE(rig->open()) << rig->failure();
  // Never smaller than its content: it comes to at least that size. (Beside a full load the
  // probe once read the window at Qt's first 640x480 before it had taken its size: what is
  // checked is the size it settles at.)
  const auto first = rig->probeUntil([](const ProbedWindow& w) {
    return w.geometry().width() >= w.minimumSize().width() && w.geometry().height() >= w.minimumSize().height() &&
           w.geometry().width() > 0;
  });
  ASSERT_TRUE(first) << "the window never came to its content's size";
  const QRect wanted(first->geometry().x() + 40, first->geometry().y() + 30, first->geometry().width() + 120,
                     first->geometry().height() + 60);
  rig->x->moveResize(rig->shownWindow(), wanted.x(), wanted.y(), wanted.width(), wanted.height());
  const auto moved = rig->probeUntil([&](const ProbedWindow& w) { return w.geometry().size() == wanted.size(); });
  ASSERT_TRUE(moved) << "the window manager did not size the window";
  const QRect closedAt = moved->geometry();
  rig->close();
  ASSERT_EQ(rig->window->waitForExit(), 0) << rig->windowLog();
  const auto stored = plist::readPropertyListFile(rig->home / ".config/corvane/com.corvane.brivel.plist");
  ASSERT_TRUE(stored.ok());
  EXPECT_NE(stored.value().get("NSWindow Frame CorvBrivelWindow"), nullptr);

  ASSERT_TRUE(rig->open()) << rig->failure();
  const auto again = rig->probeUntil([&](const ProbedWindow& w) { return w.geometry() == closedAt; });
  EXPECT_TRUE(again) << "opened at another frame than it closed at";
  rig->close();
  EXPECT_EQ(rig->window->waitForExit(), 0) << rig->windowLog();
}

INSTANTIATE_TEST_SUITE_P(SessionBuses, WindowAtClose, ::testing::Values(Users::kOwnerOnly, Users::kEveryone),
                         [](const ::testing::TestParamInfo<Users>& info) {
                           return info.param == Users::kOwnerOnly ? std::string("BusInAFolderOfTheUsersOwn")
                                                                  : std::string("BusOthersMayReach");
                         });

}  // namespace
}  // namespace prefpane::testing
