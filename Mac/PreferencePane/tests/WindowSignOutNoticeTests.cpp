// The notice of a sign-out the window makes by itself, as a person meets it on the desktop
// rig: the agent holds a user signed in, its keyring (the test's Secret Service) keeping the
// sign-in, and the account service (the test's HTTPS server) no longer takes the session.
// The window, opened, finds the session ended and signs out; the keyring, locked by then,
// keeps the agent from removing the sign-in. The notice that says so shows the heading and
// the text of the window's string tables in the session's language, none of the agent's
// words, which go to the window's log. The user's own sign-out from the profile, which the
// keyring keeps the agent from finishing, is said by the same notice. The profile itself
// closes by its OK button.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sdbus-c++/sdbus-c++.h>

#include <cstdlib>
#include <ctime>

#include "Mac/PreferencePane/tests/DesktopWindowRig.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/tests/BuildWindowTexts.h"
#include "Platform/secrets/tests/FakeSecretService.h"
#include "testing/https/MockHttpsServer.h"
#include "testing/https/TestCertificates.h"

namespace prefpane::testing {
namespace {

using Keyring = ::secrets::testing::FakeSecretService;

constexpr std::uint32_t kGlobal = 0xFFFF;
constexpr const char* kClient = "3c9e1f47-8a2b-4d6e-9f05-b7a1c2d3e4f5";
// What the agent says of a sign-out its keyring kept it from: the start of its reason.
constexpr const char* kAgentsReason = "the secret store cannot remove";

QByteArray urlBase64(const QJsonObject& part) {
  return QJsonDocument(part)
      .toJson(QJsonDocument::Compact)
      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The account service's answer to a sign-in's code: an unsigned access token of the client,
// valid for an hour, and the rest of the token pair.
std::string tokenReply() {
  const QByteArray access =
      urlBase64({{"alg", "RS256"}}) + "." +
      urlBase64({{"aud", kClient}, {"exp", static_cast<qint64>(std::time(nullptr)) + 3600}, {"jti", "Wren-4"}}) +
      ".c2lnbmF0dXJl";
  const QJsonObject reply{
      {"id_token", "id-Wren-4"}, {"access_token", QString::fromLatin1(access)}, {"refresh_token", "refresh-Wren-4"}};
  return QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString();
}

std::string userInfoReply() {
  const QJsonObject user{{"email_verified", true},
                         {"email", "wren.talby@example.invalid"},
                         {"given_name", "Wren"},
                         {"family_name", "Talby"},
                         {"sub", "sub-Wren-4"}};
  return QJsonDocument(user).toJson(QJsonDocument::Compact).toStdString();
}

struct SessionLanguage {
  const char* language;
  const char* locale;
  const char* textLocale;  // of the window's texts as the build ships them
};
constexpr SessionLanguage kLanguages[] = {{"en", "en_US.UTF-8", "en_US"}, {"ja", "ja_JP.UTF-8", "ja_JP"}};

class WindowSignOutNotice : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    if (auto why = Keyring::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    std::ofstream(identity) << "url=" << server.url() << "\nclient=" << kClient << "\ndatastore=" << server.url()
                            << "\nca=" << caFile.path() << "\n";
    fs::permissions(identity, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    // The agent the rig starts reads its account service from its environment.
    if (const char* before = std::getenv("CORV_IDENTITY_SETTINGS")) saved = before;
    ::setenv("CORV_IDENTITY_SETTINGS", identity.c_str(), 1);
  }
  void TearDown() override {
    if (saved)
      ::setenv("CORV_IDENTITY_SETTINGS", saved->c_str(), 1);
    else
      ::unsetenv("CORV_IDENTITY_SETTINGS");
  }

  static bool signedIn(DesktopWindowRig& rig) {
    bool in = false;
    rig.client->call(ipc::DaemonAccessClient::kInterface, "SSOIsUserLoggedIn", {}, [&](sdbus::Message& m) { m >> in; });
    return in;
  }
  // The user signed in through the agent (as the window's sign-in does), the keyring
  // keeping the sign-in; false when that does not come.
  bool signIn(DesktopWindowRig& rig, Keyring& keyring) {
    server.reply("/identity/oauth2/token", {200, tokenReply(), {}, false});
    server.reply("/identity/userinfo", {200, userInfoReply(), {}, false});
    rig.client->call(ipc::DaemonAccessClient::kInterface, "SSOSignInWithWebSSOCodeVerifierChallangeRequest",
                     [](sdbus::Message& m) {
                       m << std::string("code-Wren") << std::string("verifier-Wren") << std::string("challenge-Wren")
                         << std::string("SIGN-IN-WREN");
                     },
                     {});
    return waitFor([&] { return signedIn(rig) && keyring.secretOf("refresh_token").has_value(); });
  }

  // The agent with the test's keyring, the user signed in (the keyring keeping the
  // sign-in), and the desktop; what went wrong, or empty.
  std::string startSignedIn(DesktopWindowRig& rig, std::unique_ptr<Keyring>& keyring) {
    rig.beforeAgent = [&](const std::string& bus) {
      keyring = std::make_unique<Keyring>(bus, "keeping");
      return keyring->waitUntilServing();
    };
    if (!rig.startAgentAndDesktop()) return rig.failure();
    if (!signIn(rig, *keyring)) return "the user is not signed in\n" + rig.agentProcess->log();
    return {};
  }
  // The window opened in the session's language, the sign-in introduction already run.
  bool openIn(DesktopWindowRig& rig, const SessionLanguage& session) {
    rig.client->setDeviceSettingsUnitIdSettings(kGlobal, kGlobal, plist::Dictionary{{"SSOOnboardingHasRun", true}});
    rig.windowEnvironment = {std::string("LANG=") + session.locale, "CORV_IDENTITY_SETTINGS=" + identity.string()};
    return rig.open();
  }

  corv::testing::TempDir folder;
  fs::path identity = folder / "identity.conf";
  corv::testing::TestCertificateAuthority ca{"Corvane Walk Test Root"};
  corv::testing::MockHttpsServer server{ca.issueForLoopback()};
  corv::testing::TemporaryFile caFile{ca.certificatePem()};
  std::optional<std::string> saved;
};

// What a notice of the window shows: its heading and its text, each when shown.
struct NoticeTexts {
  std::optional<ProbedWidget> heading, text, ok;
};
NoticeTexts noticeOf(const ProbedWindow& w) {
  return {w.named("titleTextOutlet"), w.named("notificationTextOutlet"), w.named("OkButtonOutlet")};
}

// The window's own sign-out, once opened: the first start's other notices closed as a person
// closes them, until this one is up; the window then, or nullopt.
std::optional<ProbedWindow> noticeOfTheWindowsSignOut(DesktopWindowRig& rig, const QString& heading) {
  for (int round = 0; round < 8; ++round) {
    std::optional<ProbedWidget> other;
    const auto now = rig.probeUntil([&](const ProbedWindow& w) {
      const NoticeTexts notice = noticeOf(w);
      if (notice.heading && notice.heading->text() == heading) return true;
      other.reset();
      for (const char* name : {"cancelButtonOutlet", "closeButton", "OkButtonOutlet"})
        if (!other) other = w.named(name);
      return other && other->reachable();
    });
    if (!now) return std::nullopt;
    const NoticeTexts notice = noticeOf(*now);
    if (notice.heading && notice.heading->text() == heading) return now;
    rig.click(*other);
    rig.probeUntil([&](const ProbedWindow& w) {
      const auto still = w.named(other->name());
      return !still || still->centre() != other->centre();
    });
  }
  return std::nullopt;
}

// The user's sign-out from the profile, the keyring locked just before: the window once the
// notice is up, or nullopt.
std::optional<ProbedWindow> noticeOfTheUsersSignOut(DesktopWindowRig& rig, Keyring& keyring, const QString& heading) {
  if (!rig.dismissNotices()) return std::nullopt;
  const auto footer = rig.probeUntil([](const ProbedWindow& w) {
    const auto profile = w.named("profileButton");
    return profile && profile->reachable();
  });
  if (!footer || !rig.click(*footer->named("profileButton"))) return std::nullopt;
  const auto profile = rig.probeUntil([](const ProbedWindow& w) {
    const auto out = w.named("logOutOutlet");
    return out && out->reachable();
  });
  if (!profile) return std::nullopt;
  keyring.setBehaviour("locked");
  if (!rig.click(*profile->named("logOutOutlet"))) return std::nullopt;
  return rig.probeUntil([&](const ProbedWindow& w) {
    const NoticeTexts notice = noticeOf(w);
    return notice.heading && notice.heading->text() == heading && notice.ok && notice.ok->reachable();
  });
}

// The profile, the sheet of a signed-in user, closes by its own control as the window's other
// sheets do: its OK button, titled from the window's tables in the session's language, in the
// sheet and in reach; a click on it closes the sheet and its shade and leaves the user signed in.
class WindowAccountSheet : public WindowSignOutNotice {};

TEST_F(WindowAccountSheet, TheProfileClosesByItsOkButtonInTheSessionsLanguage) {
  for (const auto& c : kLanguages) {
    SCOPED_TRACE(c.language);
    BuildWindowTexts texts(c.textLocale);
    const QString ok = paneLocalizedString(texts.resources(), "OK");
    DesktopWindowRig rig;
    std::unique_ptr<Keyring> keyring;
    const std::string notStarted = startSignedIn(rig, keyring);
    ASSERT_TRUE(notStarted.empty()) << notStarted;
    server.reply("/identity/refresh", {200, tokenReply(), {}, false});
    ASSERT_TRUE(openIn(rig, c)) << rig.failure();
    ASSERT_TRUE(rig.dismissNotices()) << rig.failure();
    const auto footer = rig.probeUntil([](const ProbedWindow& w) {
      const auto profile = w.named("profileButton");
      return profile && profile->reachable();
    });
    ASSERT_TRUE(footer && rig.click(*footer->named("profileButton"))) << rig.windowLog();
    const auto profile = rig.probeUntil([](const ProbedWindow& w) {
      const auto out = w.named("logOutOutlet");
      return out && out->reachable();
    });
    ASSERT_TRUE(profile) << "the profile does not open\n" << rig.windowLog();
    const auto sheet = profile->named("QBSSO");
    const auto close = profile->named("closeButton");
    ASSERT_TRUE(sheet && close) << "the profile has no close control";
    EXPECT_EQ(close->text(), ok);
    EXPECT_TRUE(close->seen() && close->reachable()) << "out of reach: " << close->describe();
    EXPECT_TRUE(sheet->frame().contains(close->frame())) << close->describe() << " outside " << sheet->describe();
    for (const std::string& fault : layoutFaults(*profile)) ADD_FAILURE() << fault;
    EXPECT_TRUE(rig.screenshot(std::string("window-account-profile-") + c.language)) << rig.failure();

    ASSERT_TRUE(rig.click(*close));
    EXPECT_TRUE(rig.probeUntil([](const ProbedWindow& w) {
      return !w.named("QBSSO") && w.find("prefpane::QBUIUnresponsiveView").empty();
    })) << "the click leaves the profile up\n"
        << rig.windowLog();
    EXPECT_TRUE(signedIn(rig)) << "closing the profile signed the user out";
    rig.close();
    EXPECT_EQ(rig.window->waitForExit(), 0) << rig.windowLog();
  }
}

// A sign-out the keyring keeps the agent from finishing, the window's own (the account
// service no longer takes the session, the keyring locked by then) and the user's from the
// profile (the service still takes the session): the same notice says it.
TEST_F(WindowSignOutNotice, ASignOutTheKeyringKeptIsSaidInTheSessionsLanguage) {
  const struct {
    const char* who;
    bool sessionTaken;
    // What the window's log says of it, before the agent's reason.
    const char* logged;
  } signOuts[] = {{"window", false, "the sign-out after an invalid session failed: "},
                  {"user", true, "the user's sign-out failed: "}};
  for (const auto& signOut : signOuts)
    for (const auto& c : kLanguages) {
      SCOPED_TRACE(std::string(signOut.who) + ", " + c.language);
      BuildWindowTexts texts(c.textLocale);
      const QString heading = paneLocalizedString(texts.resources(), "SSO_SIGN_OUT_FAILED_TITLE");
      const QString text = paneLocalizedString(texts.resources(), "SSO_SIGN_OUT_FAILED");
      ASSERT_FALSE(heading == "SSO_SIGN_OUT_FAILED_TITLE" || text == "SSO_SIGN_OUT_FAILED") << "not in the tables";
      DesktopWindowRig rig;
      std::unique_ptr<Keyring> keyring;
      const std::string notStarted = startSignedIn(rig, keyring);
      ASSERT_TRUE(notStarted.empty()) << notStarted;
      server.reply("/identity/refresh",
                   signOut.sessionTaken ? corv::testing::ScriptedReply{200, tokenReply(), {}, false}
                                        : corv::testing::ScriptedReply{401, R"({"error":"invalid_grant"})", {}, false});
      server.reply("/identity/signout", {200, "", {}, false});
      if (!signOut.sessionTaken) keyring->setBehaviour("locked");
      ASSERT_TRUE(openIn(rig, c)) << rig.failure();

      const auto shown = signOut.sessionTaken ? noticeOfTheUsersSignOut(rig, *keyring, heading)
                                              : noticeOfTheWindowsSignOut(rig, heading);
      ASSERT_TRUE(shown) << "no notice says that the sign-out did not work\n" << rig.windowLog();
      const NoticeTexts notice = noticeOf(*shown);
      ASSERT_TRUE(notice.text && notice.ok);
      EXPECT_EQ(notice.text->text(), text);
      EXPECT_FALSE(shown->named("logOutOutlet")) << "the profile stays over the notice";
      for (const ProbedWidget& w : shown->widgets())
        EXPECT_FALSE(w.seen() && w.text().contains(kAgentsReason)) << "the agent's words are shown: " << w.describe();
      for (const std::string& fault : layoutFaults(*shown)) ADD_FAILURE() << fault;
      EXPECT_TRUE(rig.screenshot(std::string("window-sign-out-failed-") + signOut.who + "-" + c.language))
          << rig.failure();
      EXPECT_NE(rig.windowLog().find(signOut.logged + std::string(kAgentsReason)), std::string::npos)
          << "the agent's reason is not in the window's log\n"
          << rig.windowLog();

      ASSERT_TRUE(rig.click(*notice.ok));
      EXPECT_TRUE(rig.probeUntil([&](const ProbedWindow& w) { return !noticeOf(w).heading; }))
          << "OK leaves the notice";
      rig.close();
      EXPECT_EQ(rig.window->waitForExit(), 0) << rig.windowLog();
    }
}

}  // namespace
}  // namespace prefpane::testing
