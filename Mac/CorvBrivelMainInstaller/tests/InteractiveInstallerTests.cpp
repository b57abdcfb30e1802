#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <QTextBrowser>
#include <functional>
#include <optional>
#include <sstream>

#include "Mac/CorvBrivelMainInstaller/InstallerCore.h"
#include "Mac/CorvBrivelMainInstaller/InteractiveInstaller.h"
#include "Mac/CorvBrivelMainInstaller/CommandOutput.h"
#include "Mac/CorvBrivelMainInstaller/QuietInstallation.h"
#include "Mac/CorvBrivelMainInstaller/Slides.h"
#include "Mac/CorvBrivelMainInstaller/tests/SetupFixtures.h"
#include "Platform/desktop/Launcher.h"
#include "Platform/ipc/InProcessNotificationCenter.h"
#include "Platform/plist/File.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace setup {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::HasSubstr;
using testing::TempRoot;
using testing::writeText;

// Holds each started command until the test ends it.
class HeldElevation final : public PackageManager {
 public:
  bool start(const std::vector<std::string>& argv, Completion completion) override {
    calls.push_back(argv);
    pending = std::move(completion);
    return startable;
  }
  void finish(int status) { std::exchange(pending, nullptr)(status); }
  std::vector<std::vector<std::string>> calls;
  Completion pending;
  bool startable = true;
};

struct RecordingNotice final : FailureNotice {
  void showFailureNotice(const std::string& message) override { notices.push_back(message); }
  std::vector<std::string> notices;
};

struct InstallerRig {
  TempRoot root;
  runloop::ManualRunLoop loop;
  desktop::RecordingLauncher launcher;
  HeldElevation elevation;
  RecordingNotice notice;
  ipc::InProcessNotificationCenter notifications;
  std::vector<std::string> systemLog, consoleLog;
  int terminated = 0;
  InteractiveSettings settings;
  std::unique_ptr<InstallerServices> services;
  std::unique_ptr<BVIInstallerWindowController> window;

  explicit InstallerRig(std::string locale = "en") {
    settings.localeIdentifier = std::move(locale);
    settings.home = root / "home/made-up-user";
    settings.package = root / "Downloads/CorvMgr.deb";
    // The helper where the package installs it, its owner the test's user instead of root.
    settings.helper = root / "usr/libexec/corvane/corvane-install-helper";
    settings.helperOwner = ::getuid();
    settings.desktopDirectories = {{root / "share"}};
    writeText(settings.package, "package");
    writeText(settings.helper, "#!/bin/sh\n");
    std::filesystem::permissions(settings.helper, std::filesystem::perms(0755));
    writeText(root / "share/applications/com.corvane.Corv-Brivel.desktop",
              "[Desktop Entry]\nType=Application\nName=Corvane Brivel\nExec=/usr/lib/corvane/CorvBrivel %u\n");
    services = std::make_unique<InstallerServices>(InstallerServices{
        loop, launcher, elevation, notice, notifications,
        SetupLog{[this](const std::string& l) { systemLog.push_back(l); },
                 [this](const std::string& l) { consoleLog.push_back(l); }},
        [this] { ++terminated; }});
  }
  void open() {
    window = std::make_unique<BVIInstallerWindowController>(settings, *services);
    window->loadSlideWithName("");
    loop.runUntilIdle();
  }
  std::string slide() const { return window->currentSlide() ? window->currentSlide()->name() : ""; }
  template <typename T>
  T& current() {
    return *dynamic_cast<T*>(window->currentSlide());
  }
  // Opens the window and presses the Welcome slide's install button.
  void pressInstall() {
    open();
    loop.advance(3s);
    current<WelcomeSlide>().button->click();
    loop.runUntilIdle();
  }
  void goToProgress(bool analytics = true) {
    pressInstall();
    if (analytics) {
      current<AnalyticsSlide>().yesButton->click();
      loop.runUntilIdle();
    }
    // An installation that could not start has gone on to say what to do.
    ASSERT_TRUE(slide() == "Progress" || slide() == "NotInstalled") << slide();
  }
};

std::vector<std::string> helperArgv(const InstallerRig& rig, const char* analytics) {
  return {"/usr/bin/pkexec", rig.settings.helper.string(), "--package", rig.settings.package.string(),
          "--analytics", analytics};
}

TEST(InstallerWindow, IntroGivesWayToWelcomeAfterThreeSeconds) {
  InstallerRig rig;
  rig.open();
  EXPECT_EQ(rig.slide(), "Intro");
  rig.loop.advance(2900ms);
  EXPECT_EQ(rig.slide(), "Intro");
  rig.loop.advance(100ms);
  EXPECT_EQ(rig.slide(), "Welcome");
  EXPECT_TRUE(rig.window->hasCloseButton());
  rig.window->loadSlideWithName("Slide");
  rig.window->loadSlideWithName("EverywhereElse");
  EXPECT_EQ(rig.slide(), "Welcome") << "a name without a slide leaves the current one";
}

TEST(InstallerWindow, DeveloperModeFromTheUsersOwnSettingsSkipsTheAnalyticsQuestion) {
  struct Case {
    const char* name;
    const char* file;  // nullptr: none
    std::string next;
  } cases[] = {
      {"developer mode", "<plist version=\"1.0\"><dict><key>DeveloperModeOn</key><true/></dict></plist>", "Progress"},
      {"developer mode off", "<plist version=\"1.0\"><dict><key>DeveloperModeOn</key><false/></dict></plist>", "Analytics"},
      {"no settings file", nullptr, "Analytics"},
      {"corrupt settings file", "<plist><dict><key>Dev", "Analytics"},
  };
  for (const Case& c : cases) {
    InstallerRig rig;
    ::setenv("USER", "made-up-someone-else", 1);
    if (c.file) writeText(rig.settings.userGlobalSettings(), c.file);
    rig.pressInstall();
    EXPECT_EQ(rig.slide(), c.next) << c.name;
    if (c.next == "Progress") {
      ASSERT_EQ(rig.elevation.calls.size(), 1u);
      EXPECT_EQ(rig.elevation.calls[0], helperArgv(rig, "unasked")) << "the opt-in file gets an empty dictionary";
    }
  }
}

// The helper replaces the installed suite: the upgrade is announced to the analytics objects
// as it starts, and not when nothing is started.
TEST(InstallerWindow, AnInstallationThroughTheHelperIsAnnouncedAsAnUpgrade) {
  for (const bool helperInstalled : {true, false}) {
    SCOPED_TRACE(helperInstalled ? "the installed suite's helper" : "no helper");
    InstallerRig rig;
    if (!helperInstalled) std::filesystem::remove(rig.settings.helper);
    int announced = 0;
    const ipc::ObserverId observer = rig.notifications.addObserver(
        kAnalyticsUpgradeStartedNotification, rig.loop, [&](const ipc::Notification&) { ++announced; });
    rig.goToProgress();
    rig.loop.runUntilIdle();
    EXPECT_EQ(rig.elevation.calls.size(), helperInstalled ? 1u : 0u);
    EXPECT_EQ(announced, helperInstalled ? 1 : 0);
    rig.notifications.removeObserver(observer);
  }
}

TEST(InstallerWindow, TheAnalyticsAnswerGoesToTheHelper) {
  for (bool yes : {true, false}) {
    InstallerRig rig;
    rig.pressInstall();
    AnalyticsSlide& analytics = rig.current<AnalyticsSlide>();
    (yes ? analytics.yesButton : analytics.noButton)->click();
    rig.loop.runUntilIdle();
    ASSERT_EQ(rig.elevation.calls.size(), 1u);
    EXPECT_EQ(rig.elevation.calls[0], helperArgv(rig, yes ? "yes" : "no"));
    EXPECT_FALSE(rig.window->hasCloseButton()) << "no close button while installing";
    EXPECT_TRUE(rig.current<ProgressSlide>().indicator->animating());
  }
}

// pkexec runs only the helper the package installed: one anywhere else, or one that
// another user may change, is never started (a first installation runs as root instead).
TEST(InstallerWindow, OnlyTheInstalledHelperIsStarted) {
  struct Case {
    const char* name;
    std::function<void(InstallerRig&)> arrange;
  } cases[] = {
      {"no installed helper", [](InstallerRig& rig) { std::filesystem::remove(rig.settings.helper); }},
      {"group-writable helper",
       [](InstallerRig& rig) { std::filesystem::permissions(rig.settings.helper, std::filesystem::perms(0775)); }},
      {"another owner's helper", [](InstallerRig& rig) { rig.settings.helperOwner = ::getuid() + 1; }},
  };
  for (const Case& c : cases) {
    InstallerRig rig;
    c.arrange(rig);
    rig.goToProgress();
    EXPECT_TRUE(rig.elevation.calls.empty()) << c.name;
    ASSERT_EQ(rig.notice.notices.size(), 1u) << c.name;
    EXPECT_THAT(rig.notice.notices[0], HasSubstr("A first installation runs as root")) << c.name;
    // The window does not stay on a still spinner: it ends on a slide that says what to do.
    rig.loop.runUntilIdle();
    ASSERT_EQ(rig.slide(), "NotInstalled") << c.name;
    NotInstalledSlide& slide = rig.current<NotInstalledSlide>();
    EXPECT_EQ(slide.text1->text(), "CORVANE BRIVEL<br>IS NOT INSTALLED") << c.name;
    EXPECT_EQ(slide.text2->browser()->toPlainText().toStdString(), rig.notice.notices[0]) << c.name;
    EXPECT_TRUE(rig.window->hasCloseButton()) << c.name;
    slide.button->click();
    EXPECT_EQ(rig.terminated, 1) << c.name;
  }
}

// The words of the command line in a text after `after`, as a shell splits them.
std::vector<std::string> shellWordsAfter(const std::string& text, const std::string& after) {
  const auto at = text.find(after);
  if (at == std::string::npos) return {};
  const CommandOutput split = runAndRead(
      {"/bin/sh", "-c", "eval \"set -- $0\" && printf '%s\\n' \"$@\"", text.substr(at + after.size())});
  std::vector<std::string> words;
  std::istringstream lines(split.output);
  for (std::string line; std::getline(lines, line);) words.push_back(line);
  return words;
}

// Without the helper the window offers the installation as root: the command it gives
// installs what the user answered. The quiet installation shares analytics unless told
// not to, so NO THANKS, and no question asked (developer mode), carry "--analytics". The
// handout's path reaches the shell as one word, whatever it holds.
TEST(InstallerWindow, TheCommandOfferedInsteadOfTheHelperCarriesTheAnalyticsAnswer) {
  struct Case {
    const char* name;
    std::optional<bool> answer;  // nullopt: developer mode, not asked
  } cases[] = {{"YES", true}, {"NO THANKS", false}, {"not asked", std::nullopt}};
  for (const Case& c : cases) {
    InstallerRig rig;
    rig.settings.package = rig.root / "the user's hand-out $HOME/CorvMgr.deb";
    writeText(rig.settings.package, "package");
    std::filesystem::remove(rig.settings.helper);
    if (!c.answer) {
      writeText(rig.settings.userGlobalSettings(),
                "<plist version=\"1.0\"><dict><key>DeveloperModeOn</key><true/></dict></plist>");
      rig.pressInstall();
    } else {
      rig.pressInstall();
      AnalyticsSlide& analytics = rig.current<AnalyticsSlide>();
      (*c.answer ? analytics.yesButton : analytics.noButton)->click();
      rig.loop.runUntilIdle();
    }
    ASSERT_EQ(rig.slide(), "NotInstalled") << c.name;
    const std::string shown = rig.current<NotInstalledSlide>().text2->browser()->toPlainText().toStdString();
    const std::vector<std::string> words = shellWordsAfter(shown, "A first installation runs as root: ");
    ASSERT_GE(words.size(), 4u) << c.name << ": " << shown;
    EXPECT_EQ(words[0], "sudo") << c.name;
    EXPECT_EQ(words[1], (rig.settings.package.parent_path() / "CorvBrivel Installer").string()) << c.name;
    const std::vector<std::string> arguments(words.begin() + 2, words.end());
    EXPECT_EQ(arguments.front(), "en") << c.name;
    EXPECT_EQ(installerMode(arguments), InstallerMode::Quiet) << c.name;
    EXPECT_EQ(hasArgument(arguments, argNameAnalytics), c.answer != std::optional<bool>(true))
        << c.name << ": " << shown;
  }
}

TEST(InstallerWindow, SuccessLeadsToTheSuccessSlideWhoseButtonLaunchesTheSettingsWindow) {
  InstallerRig rig;
  rig.goToProgress();
  rig.elevation.finish(0);
  rig.loop.runUntilIdle();
  ASSERT_EQ(rig.slide(), "Success");
  EXPECT_TRUE(rig.window->hasCloseButton());
  EXPECT_THAT(rig.systemLog, Contains("CorvBrivel Installer: installer returned success."));
  rig.current<SuccessSlide>().button->click();
  rig.loop.runUntilIdle();
  EXPECT_EQ(rig.launcher.launches, (std::vector<std::vector<std::string>>{{"/usr/lib/corvane/CorvBrivel"}}));
  EXPECT_EQ(rig.terminated, 0);
  rig.loop.advance(250ms);
  EXPECT_EQ(rig.terminated, 1);
}

TEST(InstallerWindow, AFailureShowsANoticeThenWaitsAMinuteAndQuits) {
  InstallerRig rig;
  rig.goToProgress();
  rig.elevation.finish(126);
  rig.loop.runUntilIdle();
  EXPECT_EQ(rig.slide(), "Progress");
  EXPECT_EQ(rig.notice.notices, std::vector<std::string>{"Sorry, Corvane Brivel could not be installed."});
  EXPECT_THAT(rig.systemLog, Contains("CorvBrivel Installer: installer returned failure."));
  rig.loop.advance(59s);
  EXPECT_EQ(rig.terminated, 0);
  rig.loop.advance(1s);
  EXPECT_EQ(rig.terminated, 1);
  EXPECT_THAT(rig.consoleLog, Contains("We timed out waiting for the daemon to be ready. Bailing out of installer."));
}

TEST(InstallerWindow, TextsTellAfterAMinuteThatItTakesLonger) {
  InstallerRig rig;
  rig.goToProgress();
  ProgressSlide& progress = rig.current<ProgressSlide>();
  EXPECT_EQ(progress.installText->text(), "INSTALLING<br>CORVANE BRIVEL");
  rig.loop.advance(59s);
  EXPECT_EQ(progress.installText->text(), "INSTALLING<br>CORVANE BRIVEL");
  rig.loop.advance(1s);
  EXPECT_EQ(progress.installText->text(), "INSTALLATION<br>IN PROGRESS");
  EXPECT_EQ(progress.text2->text(), "Please wait, this process may take a few minutes.");
}

TEST(InstallerWindow, AQuitAskedWhileInstallingRunsWhenItEnds) {
  InstallerRig rig;
  rig.goToProgress();
  rig.current<ProgressSlide>().cancelButton->click();
  rig.window->close();
  rig.loop.runUntilIdle();
  EXPECT_EQ(rig.terminated, 0);
  EXPECT_TRUE(rig.window->quitPending());
  rig.elevation.finish(0);
  rig.loop.runUntilIdle();
  EXPECT_EQ(rig.terminated, 1);
}

TEST(InstallerWindow, WithoutAPackageNothingStartsAndTheWindowSaysWhatToDo) {
  InstallerRig rig;
  std::filesystem::remove(rig.settings.package);
  rig.goToProgress();
  EXPECT_TRUE(rig.elevation.calls.empty());
  EXPECT_THAT(rig.systemLog, Contains("Unable to to install!!!"));
  rig.loop.runUntilIdle();
  ASSERT_EQ(rig.slide(), "NotInstalled");
  EXPECT_THAT(rig.current<NotInstalledSlide>().text2->browser()->toPlainText().toStdString(),
              HasSubstr("is missing. Put CorvMgr.deb back beside the installer"));
  rig.loop.advance(5min);
  EXPECT_EQ(rig.terminated, 0) << "no quit timer without an installation";
  rig.current<NotInstalledSlide>().button->click();
  EXPECT_EQ(rig.terminated, 1);
}

// pkexec that cannot start ends the same way, offering the installation as root.
TEST(InstallerWindow, AHelperThatCannotStartEndsOnWhatToDo) {
  InstallerRig rig;
  rig.elevation.startable = false;
  rig.goToProgress();
  rig.loop.runUntilIdle();
  ASSERT_EQ(rig.slide(), "NotInstalled");
  EXPECT_THAT(rig.current<NotInstalledSlide>().text2->browser()->toPlainText().toStdString(),
              HasSubstr("could not be started through /usr/bin/pkexec. A first installation runs as root: sudo "));
}

TEST(InstallerWindow, TheAgentsSignalIsHeardOnTheBus) {
  InstallerRig rig;
  rig.goToProgress();
  ipc::DarwinNotifyCenter agent(rig.notifications);
  agent.post(kUpAndRunningNotification);
  rig.loop.runUntilIdle();
  EXPECT_THAT(rig.consoleLog, Contains("Received notification from daemon. Installer can now quit."));
}

TEST(InstallerLinks, OnlyTheMakersAddressesOpenFromAnalyticsAndSuccess) {
  const InstallerDomains domains;
  struct Case {
    const char* address;
    bool opens;
  } cases[] = {
      {"https://www.corvane.com/legal/product-privacy-policy.html", true},
      {"http://www.corvane.co.jp/brivel", true},
      {"https://corvane.com", true},
      {"https://evilcorvane.com/", false},
      {"https://www.corvane.com.made-up.example/", false},
      {"ftp://www.corvane.com/", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isMakersAddress(c.address, domains), c.opens) << c.address;

  InstallerRig rig;
  rig.pressInstall();
  AnalyticsSlide& analytics = rig.current<AnalyticsSlide>();
  analytics.linkClicked(QUrl("https://evilcorvane.com/"));
  analytics.linkClicked(QUrl("https://www.corvane.com/legal/product-privacy-policy.html"));
  EXPECT_EQ(rig.launcher.launches,
            (std::vector<std::vector<std::string>>{{"xdg-open", "https://www.corvane.com/legal/product-privacy-policy.html"}}));
}

TEST(InstallerTexts, RegionTokens) {
  const InstallerDomains domains;
  struct Case {
    std::string text;
    bool japan;
    std::string expected;
  } cases[] = {
      {"WELCOME TO\n%CORVBRAND% BRIVEL", false, "WELCOME TO\nCORVANE BRIVEL"},
      {"WELCOME TO\n%CORVBRAND% BRIVEL", true, "WELCOME TO\nCORVANU BRIVEL"},
      {"Corvane and %CorvBrand%", false, "Corvane and Corvane"},
      {"Corvane and %CorvBrand%", true, "Corvanu and Corvanu"},
      {"%CORVDOMAIN% %Corvdomain% %corvdomain%", false, "CORVANE.COM Corvane.com corvane.com"},
      {"%CORVDOMAIN% %Corvdomain% %corvdomain%", true, "CORVANE.CO.JP Corvane.co.jp corvane.co.jp"},
      {"", true, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(updateStringForRegion(c.text, c.japan, domains), c.expected) << c.text;

  InstallerRig japan("ja_JP");
  japan.open();
  japan.loop.advance(3s);
  EXPECT_EQ(japan.current<WelcomeSlide>().titleTextField->text(), "WELCOME TO<br>CORVANU BRIVEL");
  EXPECT_TRUE(japan.current<WelcomeSlide>().japanRegion());
  EXPECT_EQ(japan.current<WelcomeSlide>().localizationString(), "ja_JP");
}

// The helper run for real, unprivileged on a throwaway root with the recording package
// manager: pkexec is left out of the command (the fake elevation).
TEST(InstallerWithFakeElevation, InstallsAndWritesTheOptInFile) {
  InstallerRig rig;
  const auto key = testing::buildSigningKey();
  if (!key) GTEST_SKIP() << testing::kNoBuildSigningKey;
  testing::makeSignedPackage(rig.settings.package, "corvmgr", *key);
  rig.settings.elevation = {};
  rig.settings.helper = CORV_INSTALL_HELPER;
  const std::string log = (rig.root / "pm.log").string();
  ::setenv("CORV_SETUP_ROOT", rig.root.path().c_str(), 1);
  ::setenv("CORV_SETUP_PACKAGE_MANAGER", CORV_FAKE_PACKAGE_MANAGER, 1);
  ::setenv("CORV_FAKE_PM_LOG", log.c_str(), 1);
  SpawnedPackageManager spawner(rig.loop);
  InstallerServices services = *rig.services;
  InstallerServices real{services.loop,          services.launcher, spawner, services.failureNotice,
                         services.notifications, services.log,      services.terminate};
  rig.window = std::make_unique<BVIInstallerWindowController>(rig.settings, real);
  rig.window->loadSlideWithName("Analytics");
  rig.current<AnalyticsSlide>().noButton->click();
  rig.loop.run();
  for (const char* name : {"CORV_SETUP_ROOT", "CORV_SETUP_PACKAGE_MANAGER", "CORV_FAKE_PM_LOG"}) ::unsetenv(name);

  EXPECT_EQ(rig.slide(), "Success");
  EXPECT_THAT(testing::readText(log), ::testing::StartsWith("install\n--yes\n"));
  auto optIn = plist::readPropertyListFile(rig.root / analyticsOptInFile());
  ASSERT_TRUE(optIn && optIn->isDict());
  EXPECT_EQ(*optIn->asDict(), (plist::Dictionary{{"analytics", false}}));
}

}  // namespace
}  // namespace setup
