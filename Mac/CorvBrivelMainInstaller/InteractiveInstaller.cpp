#include "Mac/CorvBrivelMainInstaller/InteractiveInstaller.h"

#include <sys/stat.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <map>

#include "Mac/CorvBrivelMainInstaller/InstallHelper.h"
#include "Mac/CorvBrivelMainInstaller/InstallerCore.h"
#include "Mac/CorvBrivelMainInstaller/SuitePackage.h"
#include "Mac/CorvBrivelMainInstaller/Slides.h"
#include "Platform/desktop/Launcher.h"
#include "Platform/plist/File.h"

namespace setup {
namespace fs = std::filesystem;

namespace {

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

std::string capitalized(std::string text) {
  text = lower(text);
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

// A word of a command line the user copies into a shell: as it is when nothing in it is
// special to the shell, otherwise single-quoted.
std::string shellWord(const std::string& word) {
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '=' || c == ':' || c == '+';
  });
  if (plain) return word;
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string commandLine(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) line += (line.empty() ? "" : " ") + shellWord(word);
  return line;
}

}  // namespace

std::string updateStringForRegion(const std::string& text, bool japanRegion, const InstallerDomains& domains) {
  if (text.empty()) return {};
  std::string out = text;
  const std::string& domain = japanRegion ? domains.japan : domains.main;
  if (japanRegion) {
    replaceAll(out, "CORVANE", "CORVANU");
    replaceAll(out, "Corvane", "Corvanu");
  }
  replaceAll(out, "%CORVBRAND%", japanRegion ? "CORVANU" : "CORVANE");
  replaceAll(out, "%CorvBrand%", japanRegion ? "Corvanu" : "Corvane");
  replaceAll(out, "%CORVDOMAIN%", upper(domain));
  replaceAll(out, "%Corvdomain%", capitalized(domain));
  replaceAll(out, "%corvdomain%", lower(domain));
  return out;
}

bool isMakersAddress(const std::string& address, const InstallerDomains& domains) {
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https")) return false;
  const std::string host = lower(url.host().toStdString());
  for (const std::string& domain : {lower(domains.main), lower(domains.japan)}) {
    if (domain.empty()) continue;
    if (host == domain || host.ends_with("." + domain)) return true;
  }
  return false;
}

bool Core::isTrustedHelper(const fs::path& helper, uid_t owner) {
  struct stat st {};
  return ::stat(helper.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == owner &&
         !(st.st_mode & (S_IWGRP | S_IWOTH));
}

std::vector<std::string> Core::helperCommand() const {
  std::vector<std::string> argv = settings_.elevation;
  argv.push_back(settings_.helper.string());
  for (const std::string& argument : installHelperArguments({settings_.package, analytics})) argv.push_back(argument);
  return argv;
}

std::vector<std::string> Core::quietInstallationCommand() const {
  std::vector<std::string> argv = {"sudo", (settings_.package.parent_path() / "CorvBrivel Installer").string(),
                                   settings_.localeIdentifier, "--quiet"};
  if (analytics != std::optional<bool>(true)) argv.emplace_back(argNameAnalytics);
  return argv;
}

bool Core::refuse(const std::string& why) {
  whatToDo_ = why;
  services_.log.toSystem("CorvBrivel Installer: " + why);
  services_.failureNotice.showFailureNotice(why);
  return false;
}

bool Core::install(Completion onInstallDone) {
  whatToDo_.clear();
  std::error_code ec;
  if (!fs::is_regular_file(settings_.package, ec)) {
    return refuse("The package " + settings_.package.string() + " is missing. Put " + kSuitePackageFileName +
                  " back beside the installer and open the installer again.");
  }
  const std::string asRoot = "A first installation runs as root: " + commandLine(quietInstallationCommand());
  if (!isTrustedHelper(settings_.helper, settings_.helperOwner)) {
    return refuse("The install helper " + settings_.helper.string() +
                  " is not installed (root's, writable by nobody else). " + asRoot);
  }
  const std::vector<std::string> argv = helperCommand();
  // Before the elevation's prompt: the running suite's analytics prepare while the user
  // answers it, before the package manager replaces their files.
  services_.notifications.post(kAnalyticsUpgradeStartedNotification);
  services_.log.toSystem("CorvBrivel Installer: launching " + argv[0] + " " + settings_.helper.string());
  const bool started =
      services_.elevation.start(argv, [log = services_.log, executable = argv[0], done = std::move(onInstallDone)](int status) {
        log.toSystem("CorvBrivel Installer: task " + executable + " terminated.");
        log.toSystem("CorvBrivel Installer: calling onInstallDone handler");
        done(status);
      });
  if (!started) return refuse("The install helper could not be started through " + argv[0] + ". " + asRoot);
  return true;
}

BVIInstallerWindowController::BVIInstallerWindowController(InteractiveSettings settings, InstallerServices& services)
    : settings_(std::move(settings)), services_(services), core_(settings_, services_) {
  setLayout(new QVBoxLayout);
  layout()->setContentsMargins(0, 0, 0, 0);
  setFixedSize(800, 500);
  setWindowTitle(QString::fromStdString(updateStringForRegion("%CorvBrand% Brivel", false, settings_.domains)));
}

BVIInstallerWindowController::~BVIInstallerWindowController() {
  if (terminateTimer_) terminateTimer_->cancel();
}

void BVIInstallerWindowController::windowDidLoad() {
  loadSlideWithName(introViewNameKey);
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
  show();
  raise();
  activateWindow();
}

std::unique_ptr<Slide> BVIInstallerWindowController::makeSlide(const std::string& name) {
  auto next = [this](const std::string& following) {
    // Run after the calling slide's action has returned: loading replaces that slide.
    services_.loop.perform([this, following] {
      if (following == finishedNameKey) {
        onwardAndUpward();
      } else {
        loadSlideWithName(following);
      }
    });
  };
  using Factory = std::function<std::unique_ptr<Slide>(Slide::Next)>;
  const std::map<std::string, Factory> factories = {
      {introViewNameKey, [this](Slide::Next n) { return std::make_unique<IntroSlide>(introViewNameKey, *this, n); }},
      {welcomeViewNameKey, [this](Slide::Next n) { return std::make_unique<WelcomeSlide>(*this, n); }},
      {analyticsViewNameKey, [this](Slide::Next n) { return std::make_unique<AnalyticsSlide>(*this, n); }},
      {progressViewNameKey, [this](Slide::Next n) { return std::make_unique<ProgressSlide>(*this, n); }},
      {successViewNameKey, [this](Slide::Next n) { return std::make_unique<SuccessSlide>(*this, n); }},
      {notInstalledViewNameKey, [this](Slide::Next n) { return std::make_unique<NotInstalledSlide>(*this, n); }},
  };
  auto factory = factories.find(name);
  if (factory == factories.end()) return nullptr;
  return factory->second(next);
}

void BVIInstallerWindowController::loadSlideWithName(const std::string& name) {
  std::unique_ptr<Slide> slide = makeSlide(name.empty() ? introViewNameKey : name);
  if (!slide) {
    services_.log.toConsole("CorvBrivel Installer: no slide named \"" + name + "\"");
    return;
  }
  if (currentSlide_) layout()->removeWidget(currentSlide_.get());
  currentSlide_ = std::move(slide);
  layout()->addWidget(currentSlide_.get());
  const bool wasVisible = isVisible();
  setWindowFlag(Qt::CustomizeWindowHint, true);
  setWindowFlag(Qt::WindowCloseButtonHint, currentSlide_->closeable());
  if (wasVisible) show();
  currentSlide_->viewDidLoad();
}

bool BVIInstallerWindowController::hasCloseButton() const { return windowFlags().testFlag(Qt::WindowCloseButtonHint); }

void BVIInstallerWindowController::installBrivel() {
  bool developerMode = false;
  std::error_code ec;
  if (!settings_.home.empty() && fs::is_regular_file(settings_.userGlobalSettings(), ec)) {
    auto global = plist::readPropertyListFile(settings_.userGlobalSettings());
    if (global && global->isDict()) developerMode = global->asDict()->getBool("DeveloperModeOn", false);
  }
  loadSlideWithName(developerMode ? progressViewNameKey : analyticsViewNameKey);
}

void BVIInstallerWindowController::cancelInstallation() { requestQuit(); }

void BVIInstallerWindowController::requestQuit() {
  if (currentSlide_ && currentSlide_->installing()) {
    quitPending_ = true;
    return;
  }
  services_.terminate();
}

void BVIInstallerWindowController::installationEnded() {
  if (quitPending_) services_.terminate();
}

void BVIInstallerWindowController::onwardAndUpward() {
  const std::string id = std::string(kSettingsWindowDesktopId) + ".desktop";
  auto entry = corv::DesktopEntry::find(id, settings_.desktopDirectories);
  auto command = entry ? entry->commandLine(corv::messagesLocaleName()) : std::nullopt;
  if (command && !command->empty()) {
    services_.launcher.launch(*command, false);
  } else {
    services_.log.toConsole("CorvBrivel Installer: no desktop entry " + id);
  }
  terminateTimer_ = services_.loop.addTimer(std::chrono::milliseconds(250), [this] { services_.terminate(); });
}

void BVIInstallerWindowController::closeEvent(QCloseEvent* event) {
  event->ignore();
  requestQuit();
}

}  // namespace setup
