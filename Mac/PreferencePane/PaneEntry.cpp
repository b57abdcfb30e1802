// libPrefsPane.so's entry point: the pane with what it runs on in this process: its
// resources (the host's resources folder, deciphered with the resource key of
// /etc/corvane/resource.key, or of the file CORV_RESOURCE_KEY_FILE names, its texts naming
// the maker's web domains of the machine's general settings), the host's defaults, the
// session-bus link to the agent (its call time-out the host setting "AgentCallTimeout",
// seconds; the agent asked every 2 s whether it answers), the permissions window, the
// user's distributed notifications, the window's analytics, what opens the window's links
// (xdg-open through posix_spawn), the texts its controls read (the window's own texts, then
// the installed string tables, naming the same web domains), and the principal class.

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "Mac/PreferencePane/Account/SignInOnboarding.h"
#include "Mac/PreferencePane/Assignment/Capture/KeyboardGrab.h"
#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"
#include "Mac/PreferencePane/AgentLink/DBusAgentBus.h"
#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/Common/AppKitAdditions/NSFont+CorvaneAdditions.h"
#include "Mac/Common/Resources/ResourceKey.h"
#include "Mac/PreferencePane/Helpers/GeneralSettings.h"
#include "Mac/PreferencePane/PrefsPaneTourServices.h"
#include "Mac/Onboarder/OnboardingReport.h"
#include "Mac/Onboarder/WebEngineSandbox.h"
#include "Mac/Onboarder/WebViewSurface.h"
#include "Mac/PreferencePane/KeyboardPages/DeviceTourPresentations.h"
#include "Mac/PreferencePane/KeyboardPages/WebGestureAnimationPlayer.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Helpers/WindowControlTexts.h"
#include "Mac/PreferencePane/PrefsPane.h"
#include "Mac/PreferencePane/PrefsPanePages.h"
#include "Mac/PreferencePane/Helpers/WindowAnalytics.h"
#include "Mac/PreferencePane/Helpers/WindowPalette.h"
#include "Mac/PreferencePane/Helpers/QBUserPermissionsWindowController.h"
#include "Platform/defaults/UserDefaults.h"
#include "Mac/CorvUIControls/InstalledResources.h"
#include "Mac/CorvUIControls/SystemLinks.h"
#include "Mac/CorvUIControls/UIStrings.h"
#include "Platform/desktop/LeftHandedSetting.h"
#include "Platform/desktop/SpawnLauncher.h"
#include "Platform/ipc/DBusNotificationCenter.h"

namespace prefpane {
namespace {

constexpr const char* kHostDefaultsDomain = "com.corvane.brivel";
constexpr const char* kCallTimeoutKey = "AgentCallTimeout";
constexpr double kDefaultCallTimeoutSeconds = 30;
// The machine's file system root, where its general settings are.
constexpr const char* kMachineRoot = "/";

std::chrono::milliseconds callTimeout(const defaults::UserDefaults& hostDefaults) {
  double seconds = hostDefaults.doubleForKey(kCallTimeoutKey, kDefaultCallTimeoutSeconds);
  if (!(seconds > 0) || seconds > 3600) {
    paneLog("PrefsPane", 0, "%s %g is out of range; %g s it is", kCallTimeoutKey, seconds, kDefaultCallTimeoutSeconds);
    seconds = kDefaultCallTimeoutSeconds;
  }
  return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

std::optional<corv::Bytes> resourceKey() {
  const char* chosen = std::getenv("CORV_RESOURCE_KEY_FILE");
  const std::filesystem::path file = chosen && *chosen ? chosen : corv::kResourceKeyFile;
  auto key = corv::readResourceKeyFile(file);
  if (!key) paneLog("PrefsPane", 0, "no resource key in %s: the window's pictures and texts cannot be read", file.c_str());
  return key;
}

class PaneRuntime final : public brivel::PreferencePane {
 public:
  explicit PaneRuntime(const brivel::PaneBundle& bundle)
      : resources_(bundle.resourcesFolder, resourceKey(),
                   // The maker's web addresses the window's texts and links name.
                   GeneralSettings::read(kMachineRoot).brandDomains()),
        // The window's own texts, then the controls' string tables as the package installs
        // them, their texts naming the same web domains as the window's own.
        controlTexts_(std::make_shared<const WindowControlTexts>(
            resources_, std::make_shared<const corv::ui::PlistStringTables>(
                            QString::fromUtf8(corv::ui::kInstalledResourcesFolder), resources_.brandDomains()))),
        loop_(*bundle.loop),
        analytics_(WindowAnalytics::makeAnalytics(loop_)),
        hostDefaults_(kHostDefaultsDomain),
        // The window says that it waits as soon as the agent stops answering, also while
        // the person does nothing that would call it.
        bus_(loop_, {}, callTimeout(hostDefaults_), DBusAgentBus::kAnswerWatchInterval),
        link_(
            QBUIDaemonInterface::Context{&loop_, &bus_, &hostDefaults_,
                                         defaults::UserDefaults::defaultFolder() / "com.corvane.manager.daemon.plist"}),
        permissions_(QBUserPermissionsWindowController::Context{
            &loop_, &hostDefaults_, &QBUserPermissionsWindowController::systemAgentUnitEnabled,
            [this, host = bundle.host] {
              QBUserPermissionsWindowController::showLoginItemsPrompt(resources_, host->window());
            }}) {
    // The colours the window's texts are drawn for, for everything it makes.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
      application->setPalette(WindowPalette::palette());
    corv::QBAnalytics* analytics = analytics_.get();
    registerPageControllers(pages_);
    static const bool registered = [folder = bundle.resourcesFolder] {
      // The brand fonts; a missing one is logged and substituted.
      CorvaneFonts::registerBrandFonts(std::filesystem::path(folder) / "Fonts");
      return true;
    }();
    (void)registered;
    PrefsPane::Context context{bundle.host, &loop_, &link_, &hostDefaults_, &permissions_, &keyboardGrabs_,
                               &pluginTexts_, &pages_};
    context.generalSettingsRoot = kMachineRoot;
    context.notifications = &notifications_;
    context.desktopSession = desktop::SessionEnvironment::fromEnvironment().kind();
    context.signInOnboarder = [this, analytics](runloop::RunLoop& loop) {
      return makeSignInOnboarder(loop, resources_, links_, analytics);
    };
    context.buttonSwap = LeftHandedSetting::createDesktop(loop_);
    context.analytics = analytics;
    context.resources = &resources_;
    context.links = &links_;
    context.controlTexts = controlTexts_;
    // The pages' device tours: the presentations below, while they are.
    context.deviceTours = [this](std::uint32_t model, std::uint32_t extended, QWidget* window) {
      return tours_ && tours_->open(model, extended, window);
    };
    // The pages' features' presentations: the same presentations'.
    context.featureTours = [this](std::int32_t feature, std::uint32_t model, std::uint32_t extended, QWidget* window,
                                  OnboardingSheetWillClose willClose) -> std::shared_ptr<OnboardingSheet> {
      return tours_ ? tours_->openFeature(feature, model, extended, window, std::move(willClose)) : nullptr;
    };
    // The families' guided tours, for the pages that have one, over the window while it is (none
    // as it is made or ends).
    context.guidedTours = [this, tours = guidedToursWith([this] {
                             return windowTourServices(*pane_, link_, resources_, pane_->analytics());
                           })](std::uint32_t model, std::uint32_t unit, std::uint32_t extended, int state,
                               const plist::Array& profiles) -> std::shared_ptr<OnboardingViewController> {
      return pane_ ? tours(model, unit, extended, state, profiles) : nullptr;
    };
    // The gesture animations are web views: none where the web engine cannot run.
    if (onboarder::WebEngineSandbox::refusal().empty())
      context.pagePlayers.gestureAnimations =
          keyboardpages::WebGestureAnimationPlayer::makerWithKey(resources_.key(), loop_);
    pane_ = std::make_unique<PrefsPane>(std::move(context));
    // The keyboard pages' tours: the onboarding host's presentations from the resources.
    onboarder::QBOnboarderCore::Context tours;
    tours.mainBundle = resources_.bundle();
    tours.resourceKey = resources_.key();
    tours.locale = [this] { return resources_.locale(); };
    tours.loop = &loop_;
    tours.domains = onboarder::MakerWebDomains::fromSettings(GeneralSettings::read(pane_->generalSettingsRoot()).values);
    tours.analytics = onboarder::onboardingReporter(analytics);
    tours.openLink = [this](const QUrl& url) { return links_.openLink(url); };
    tours_ = std::make_unique<keyboardpages::DeviceTourPresentations>(
        std::move(tours), [this]() -> PageShell* { return pane_.get(); }, resources_);
    pane_->setPageOnboardingCloser([this] {
      if (onboarder::QBOnboarder* shown = tours_ ? tours_->current() : nullptr) shown->close();
    });
  }
  ~PaneRuntime() override {
    tours_.reset();
    pane_.reset();
  }

  std::string mainNibName() const override { return pane_->mainNibName(); }
  void assignMainView() override {
    pane_->assignMainView();
    // Before the host first shows its window: the window's first presentation does not make
    // it again elsewhere.
    if (QWidget* view = pane_->mainView()) onboarder::WebViewSurface::prepare(*view);
  }
  QWidget* mainView() override { return pane_->mainView(); }
  void mainViewDidLoad() override { pane_->mainViewDidLoad(); }
  void willSelect() override { pane_->willSelect(); }
  void didSelect() override { pane_->didSelect(); }
  void willUnselect() override { pane_->willUnselect(); }
  void didUnselect() override { pane_->didUnselect(); }
  void handleGetURLEvent(const std::string& url) override { pane_->handleGetURLEvent(url); }

 private:
  PaneResources resources_;
  const std::shared_ptr<const corv::ui::UIStrings> controlTexts_;  // what the window's controls read
  desktop::SpawnLauncher launcher_;   // what starts xdg-open for the window's links
  corv::ui::SystemLinks links_{launcher_};
  runloop::RunLoop& loop_;
  // The window's analytics object, handed to everything that records usage; it ends after them.
  const std::unique_ptr<corv::QBAnalytics> analytics_;
  defaults::UserDefaults hostDefaults_;
  DBusAgentBus bus_;
  QBUIDaemonInterface link_;
  QBUserPermissionsWindowController permissions_;
  ipc::DBusNotificationCenter notifications_;  // the user's distributed notifications
  WindowKeyboardGrabs keyboardGrabs_;           // the capture fields' grabs of the window's keyboard
  PluginLocalizedStringReader pluginTexts_;     // the plug-ins' task texts, read once a plug-in
  ControllerClassesFactory pages_;              // the classes of the window's pages
  std::unique_ptr<PrefsPane> pane_;
  std::unique_ptr<keyboardpages::DeviceTourPresentations> tours_;
};

}  // namespace
}  // namespace prefpane

extern "C" __attribute__((visibility("default"))) brivel::PreferencePane* corvCreatePreferencePane(
    const brivel::PaneBundle* bundle) {
  if (!bundle || !bundle->host || !bundle->loop) return nullptr;
  try {
    return new prefpane::PaneRuntime(*bundle);
  } catch (const std::exception& e) {
    prefpane::paneLog("PrefsPane", 0, "the pane cannot start: %s", e.what());
    return nullptr;
  }
}
