// The first run's question about GNOME Shell's foreground window extension, on the fake
// agent: asked once the window has grown on a GNOME session under Wayland and on no other,
// its answer stored as the agent's global setting, not asked again once stored; a question
// the window ends itself stores nothing and comes again. The window's texts are the build's.

#include "Mac/CorvUIControls/tests/ManualAnimationDriver.h"
#include "Mac/PreferencePane/Notices/ForegroundExtensionQuestion.h"
#include "Mac/PreferencePane/tests/BuildWindowTexts.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Platform/desktop/GnomeShellForegroundSource.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"

namespace prefpane::testing {
namespace {

using desktop::SessionKind;

constexpr const char* kAgreed = desktop::GnomeShellForegroundSource::kAgreedSettingKey;

class ForegroundExtensionQuestions : public PaneOnFakeAgent {
 protected:
  void SetUp() override {
    PaneOnFakeAgent::SetUp();
    if (IsSkipped()) return;
    startAgent();
  }
  void TearDown() override {
    pane.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PaneOnFakeAgent::TearDown();
  }
  // A new window process on the session: it opens on the no-devices page and grows.
  void openOn(SessionKind session) {
    pane.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    link = std::make_unique<QBUIDaemonInterface>(QBUIDaemonInterface::Context{
        &loop, paneBus.get(), &hostDefaults, folder / "com.corvane.manager.daemon.plist"});
    PrefsPane::Context context{&host, &loop, link.get(), &hostDefaults, permissions.get(), keyboardGrabs, &pluginTexts, &pages, {}, {}, folder.path()};
    context.resources = &texts.resources();
    context.controlTexts = prefpane::testing::installedControlTexts();
    context.links = &prefpane::testing::unreadLinks().links;
    context.desktopSession = session;
    pane = std::make_unique<PrefsPane>(context);
    openMadePaneAndGrow();
    settleWindow(driver, loop);
  }
  ForegroundExtensionQuestion* question() {
    const auto& sheets = pane->modalQueue().arrayModalViewControllers();
    return sheets.empty() ? nullptr : dynamic_cast<ForegroundExtensionQuestion*>(sheets.front().get());
  }
  bool questionWaits() { return pane->modalQueue().isModalNotificationPendingForClass<ForegroundExtensionQuestion>(); }
  std::optional<plist::Value> storedAnswer() {
    syncWithAgent();
    plist::Dictionary global;
    agent->onLoop([&] { global = agent->rig().api->getDeviceSettingsUnitId(0xFFFF, 0xFFFF); });
    const plist::Value* answer = global.get(kAgreed);
    return answer ? std::optional<plist::Value>(*answer) : std::nullopt;
  }
  // Asks on GNOME under Wayland, presses the button and returns what the agent stored.
  std::optional<plist::Value> answerWith(CorvaneRoundedButtonView* (ForegroundExtensionQuestion::*button)() const) {
    openOn(SessionKind::GnomeWayland);
    ForegroundExtensionQuestion* shown = question();
    EXPECT_NE(shown, nullptr) << "no question on GNOME under Wayland";
    if (!shown) return std::nullopt;
    (shown->*button)()->click();
    settleWindow(driver, loop);
    EXPECT_EQ(question(), nullptr) << "the answer closes the question";
    return storedAnswer();
  }

  BuildWindowTexts texts;
  ManualAnimationDriver driver;
};

TEST_F(ForegroundExtensionQuestions, OnGnomeUnderWaylandTheQuestionSaysWhatTheExtensionTellsAndOffersBothAnswers) {
  openOn(SessionKind::GnomeWayland);
  ForegroundExtensionQuestion* shown = question();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->titleTextOutlet()->stringValue(), "SETTINGS THAT FOLLOW THE APPLICATION");
  auto* field = shown->sheet()->findChild<CorvaneTextFieldView*>("notificationTextOutlet");
  ASSERT_NE(field, nullptr);
  const QString text = field->stringValue();
  EXPECT_TRUE(text.contains("tells Corvane Brivel which application's window is in front")) << text.toStdString();
  EXPECT_TRUE(text.contains("application-specific settings follow it. It tells nothing else.")) << text.toStdString();
  // The buttons' style sets their titles in capitals.
  EXPECT_EQ(shown->OkButtonOutlet()->attributedTitle().string(), QString("ALLOW"));
  EXPECT_EQ(shown->cancelButtonOutlet()->attributedTitle().string(), QString("DON'T ALLOW"));
  EXPECT_EQ(storedAnswer(), std::nullopt) << "nothing is stored before the user answers";
}

TEST_F(ForegroundExtensionQuestions, AllowIsStoredAsTrueAndTheNextWindowDoesNotAskAgain) {
  EXPECT_EQ(answerWith(&ForegroundExtensionQuestion::OkButtonOutlet), plist::Value(true));
  openOn(SessionKind::GnomeWayland);
  EXPECT_EQ(question(), nullptr);
  EXPECT_FALSE(questionWaits());
}

TEST_F(ForegroundExtensionQuestions, DontAllowIsStoredAsFalseAndTheNextWindowDoesNotAskAgain) {
  EXPECT_EQ(answerWith(&ForegroundExtensionQuestion::cancelButtonOutlet), plist::Value(false));
  openOn(SessionKind::GnomeWayland);
  EXPECT_EQ(question(), nullptr);
  EXPECT_FALSE(questionWaits());
}

TEST_F(ForegroundExtensionQuestions, NoOtherSessionIsAsked) {
  for (const SessionKind session : {SessionKind::X11, SessionKind::Sway, SessionKind::KdeWayland,
                                    SessionKind::OtherWayland, SessionKind::Unknown}) {
    SCOPED_TRACE(desktop::sessionKindName(session));
    openOn(session);
    EXPECT_EQ(question(), nullptr);
    EXPECT_FALSE(questionWaits());
  }
  EXPECT_EQ(storedAnswer(), std::nullopt);
}

// The successor-product notice cancels every sheet shown: that is no answer of the user's.
TEST_F(ForegroundExtensionQuestions, AQuestionTheWindowEndsItselfStoresNothingAndIsAskedAgain) {
  openOn(SessionKind::GnomeWayland);
  ASSERT_NE(question(), nullptr);
  pane->modalQueue().cancelModals(2);
  settleWindow(driver, loop);
  EXPECT_EQ(question(), nullptr);
  EXPECT_EQ(storedAnswer(), std::nullopt);
  openOn(SessionKind::GnomeWayland);
  EXPECT_NE(question(), nullptr);
}

}  // namespace
}  // namespace prefpane::testing
