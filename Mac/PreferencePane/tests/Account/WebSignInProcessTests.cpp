// The browser sign-in from end to end: the window (offscreen) over CorvMgrDaemon as a process
// on private buses, the test's HTTPS server as the account service, a recording launcher as
// the browser, and the browser's redirect delivered by a second start of the settings host,
// started as the package's Desktop Entry says.

#include <QCryptographicHash>
#include <QUrlQuery>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>

#include "Mac/Common/AppKitAdditions/ViewAlpha.h"
#include "Platform/desktop/DesktopEntry.h"
#include "Mac/CorvUIControls/tests/ManualAnimationDriver.h"
#include "Mac/Daemon/account/tests/AccountProcessRig.h"
#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/Account/QBSSOFailureViewController.h"
#include "Mac/PreferencePane/Account/QBSSOSheet.h"
#include "Mac/PreferencePane/Account/QBSSOSuccessViewController.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/host/HostArguments.h"
#include "Mac/PreferencePane/host/HostInstance.h"
#include "Mac/PreferencePane/tests/WindowOnRealAgent.h"
#include "Platform/desktop/Launcher.h"
#include "testing/Patience.h"
#include "testing/TiedChild.h"

extern char** environ;

namespace prefpane::testing {
namespace {

using namespace std::chrono_literals;
constexpr const char* kStyle = "5F0E2D1C-3B4A-4968-8776-A5B4C3D2E1F0";

// The build tree's Desktop Entry (the package's, for the window built here) as the desktop
// reads it: the program and its arguments, with the URL in place of its field code.
std::vector<std::string> execLine(const std::string& url) {
  const auto entry = corv::DesktopEntry::load(CORV_DESKTOP_ENTRY);
  const auto command = entry ? entry->commandLine("C") : std::nullopt;
  if (!command || command->empty()) {
    ADD_FAILURE() << "no command in " << CORV_DESKTOP_ENTRY;
    return {};
  }
  EXPECT_EQ(std::filesystem::path(command->front()), std::filesystem::path(CORV_BRIVEL_BINARY));
  const std::string exec = entry->value("Exec").value_or("");
  EXPECT_TRUE(exec.ends_with(" %u")) << "the URL's field code ends the line: " << exec;
  std::vector<std::string> argv = *command;
  argv.push_back(url);
  return argv;
}

// Starts a program with the environment given (plus the test's, without its bus and
// home) and waits for its end (within a guard), running `turn` meanwhile; its exit status,
// or -1.
int runToEnd(std::vector<std::string> argv, const std::vector<std::string>& environment,
             const std::function<void()>& turn) {
  std::vector<std::string> env = environment;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    if (entry.rfind("DBUS_", 0) != 0 && entry.rfind("HOME=", 0) != 0) env.push_back(entry);
  }
  std::vector<char*> args, envp;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (corv::testing::spawnTied(&pid, args[0], nullptr, nullptr, args.data(), envp.data()) != 0) return -1;
  for (auto until = std::chrono::steady_clock::now() + corv::testing::patience();
       std::chrono::steady_clock::now() < until;) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    turn();
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -1;
}

std::string s256(const std::string& verifier) {
  return QCryptographicHash::hash(QByteArray::fromStdString(verifier), QCryptographicHash::Sha256)
      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
      .toStdString();
}

class WebSignInProcess : public agent::testing::AccountProcessTest {
 protected:
  void SetUp() override {
    AccountProcessTest::SetUp();
    if (IsSkipped()) return;
    {
      std::ofstream out(identityFile, std::ios::app);
      out << "style-template=" << kStyle << "\n";
    }
    startAgent();
    // The sign-in onboarding has run: the account button goes to the browser.
    ipc::DaemonAccessClient(buses->session.address())
        .setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, plist::Dictionary{{QBSSO::kOnboardingHasRunKey, true}});
    window = std::make_unique<WindowOnRealAgent>(buses->session.address(), home.path());
    browser = &window->recordedLinks.launcher;
    ASSERT_TRUE(window->open());
    window->pane->resizeAnimation();
    for (int i = 0; i < 4; ++i) animations.advanceBy(300);
    host = std::make_unique<brivel::HostInstance>(window->loop, buses->session.address());
    ASSERT_TRUE(host->claim([this](const std::vector<std::string>& handed) {
      for (const std::string& argument : handed)
        if (brivel::HostArguments::isCustomURL(argument)) window->pane->handleGetURLEvent(argument);
    }));
    // The account service checks the proof key against the challenge the browser was sent.
    token = tokenReply("websso").dump();
    server.handle("/identity/oauth2/token", [this](const corv::testing::RecordedRequest& request) {
      std::string verifier, code;
      if (!request.body.empty() && request.body.front() == '{') {
        const auto json = nlohmann::json::parse(request.body, nullptr, false);
        verifier = json.value("code_verifier", "");
        code = json.value("code", "");
      } else {
        const QUrlQuery form(QString::fromStdString(request.body));
        verifier = form.queryItemValue("code_verifier", QUrl::FullyDecoded).toStdString();
        code = form.queryItemValue("code", QUrl::FullyDecoded).toStdString();
      }
      std::lock_guard lock(mutex);
      verifiers.push_back(verifier);
      const bool proven = !challenge.empty() && s256(verifier) == challenge && code == "c0de-Quill";
      return corv::testing::ScriptedReply{
          proven ? 200 : 400, proven ? token : "{\"error\":\"invalid_grant\"}", {}, false};
    });
    serveUserInfo(true);
  }
  void TearDown() override {
    host.reset();
    window.reset();
    AccountProcessTest::TearDown();
  }
  QBSSO& sso() { return window->pane->sso(); }
  template <class Pred>
  bool turnUntil(Pred done) {
    const auto deadline = std::chrono::steady_clock::now() + corv::testing::patience();
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      animations.advanceBy(50);
      if (window->loop.runOnce() == 0) std::this_thread::yield();
    }
    return true;
  }
  // The browser is sent to the authorization page; its challenge.
  std::string startSignIn() {
    const size_t before = browser->launches.size();
    window->pane->openSSO();
    if (browser->launches.size() != before + 1) return {};
    opened = browser->launches.back().at(1);
    const QUrlQuery query(QUrl(QString::fromStdString(opened)));
    std::lock_guard lock(mutex);
    challenge = query.queryItemValue("code_challenge").toStdString();
    return challenge;
  }
  int redirect(const std::string& url) {
    return runToEnd(execLine(url),
                    {"DBUS_SESSION_BUS_ADDRESS=" + buses->session.address(), "HOME=" + home.path().string(),
                     "QT_QPA_PLATFORM=offscreen"},
                    [this] {
                      if (window->loop.runOnce() == 0) std::this_thread::yield();
                    });
  }

  // The browser: the launcher under the opener the window is made with.
  desktop::RecordingLauncher* browser = nullptr;
  ManualAnimationDriver animations;
  std::unique_ptr<WindowOnRealAgent> window;
  std::unique_ptr<brivel::HostInstance> host;
  std::mutex mutex;
  std::string challenge, token, opened;
  std::vector<std::string> verifiers;
};

TEST_F(WebSignInProcess, TheBrowsersRedirectThroughASecondStartSignsTheUserInWithTheProofKey) {
  const std::string sent = startSignIn();
  ASSERT_EQ(sent.size(), 43u) << opened;
  const QUrlQuery query(QUrl(QString::fromStdString(opened)));
  EXPECT_EQ(opened.rfind(server.url() + "/?", 0), 0u) << opened;
  EXPECT_EQ(query.queryItemValue("code_challenge_method"), "S256");
  EXPECT_EQ(query.queryItemValue("client_id").toStdString(), agent::testing::kTestClient);
  EXPECT_EQ(query.queryItemValue("style-template"), kStyle);
  EXPECT_EQ(query.queryItemValue("redirect_uri"), "com.corvane.brivel://cidpauth");

  ASSERT_EQ(redirect("com.corvane.brivel://cidpauth?code=c0de-Quill&state=ignored"), 0);
  ASSERT_TRUE(turnUntil([&] { return sso().currentContentView() == sso().successViewController().view(); }))
      << agentProcess->log();
  {
    std::lock_guard lock(mutex);
    ASSERT_EQ(verifiers.size(), 1u);
    EXPECT_EQ(s256(verifiers[0]), sent);  // the service got the verifier of the challenge
  }
  EXPECT_TRUE(sso().successViewController().fnameTxtOutlet()->stringValue().contains("TAMSIN"));
  EXPECT_TRUE(sso().isSignedIn());
  EXPECT_TRUE(isUserLoggedIn());
  EXPECT_EQ(corv::alphaValue(*window->pane->profileButton()), 1.0);
  EXPECT_EQ(corv::alphaValue(*window->pane->SSOButton()), 0.0);
  sso().window()->grab().save("account-web-sign-in-success.png");
  sso().close();
  ASSERT_TRUE(turnUntil([&] { return !sso().busy(); }));

  // The same redirect again finds no sign-in started: the failure sheet, nothing sent.
  ASSERT_EQ(redirect("com.corvane.brivel://cidpauth?code=c0de-Quill"), 0);
  ASSERT_TRUE(turnUntil([&] { return sso().currentContentView() == sso().failureViewController().view(); }));
  sso().window()->grab().save("account-web-sign-in-failure.png");
  std::lock_guard lock(mutex);
  EXPECT_EQ(verifiers.size(), 1u);
  expectNoSecretsLogged();
}

TEST_F(WebSignInProcess, ARedirectWithoutCodeShowsTheFailureSheet) {
  ASSERT_EQ(startSignIn().size(), 43u);
  ASSERT_EQ(redirect("com.corvane.brivel://cidpauth?error=access_denied"), 0);
  ASSERT_TRUE(turnUntil([&] { return sso().currentContentView() == sso().failureViewController().view(); }));
  EXPECT_FALSE(sso().isSignedIn());
  EXPECT_FALSE(isUserLoggedIn());
  std::lock_guard lock(mutex);
  EXPECT_TRUE(verifiers.empty());
}

// The account accepts the sign-in, but no secret store of this computer keeps it (no
// Secret Service, a folder where the private file would be written): the sheet says it
// could not be kept, and nobody is signed in.
TEST_F(WebSignInProcess, ASignInThisComputerCannotKeepShowsWhyOnTheFailureSheet) {
  std::filesystem::create_directories(secretsFile() / "in-the-way");
  ASSERT_EQ(startSignIn().size(), 43u);
  ASSERT_EQ(redirect("com.corvane.brivel://cidpauth?code=c0de-Quill"), 0);
  ASSERT_TRUE(turnUntil([&] { return sso().currentContentView() == sso().failureViewController().view(); }))
      << agentProcess->log();
  EXPECT_EQ(sso().failureViewController().fnameTxtOutlet()->stringValue(),
            paneLocalizedString(sso().resources(), "SSO_SIGN_IN_NOT_KEPT"));
  EXPECT_NE(paneLocalizedString(sso().resources(), "SSO_SIGN_IN_NOT_KEPT"),
            paneLocalizedString(sso().resources(), "SSO_SIGN_IN_FAILED"));
  EXPECT_FALSE(sso().isSignedIn());
  EXPECT_FALSE(isUserLoggedIn());
  sso().window()->grab().save("account-web-sign-in-not-kept.png");
  expectNoSecretsLogged();
}

}  // namespace
}  // namespace prefpane::testing
