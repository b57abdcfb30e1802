/*
 * Supplies guided tours with the callbacks through which they reach the pane: analytics, images,
 * texts, links, devices, popups and the run loop. paneTourServices fills in what needs no window;
 * windowTourServices starts from that result and adds the callbacks that ask the window, each
 * through a liveness check made at the time of the call. The callbacks hold plain references and
 * pointers to the resources, links, loop and analytics, so those objects must outlive every tour
 * that holds the services. guidedToursWith wraps a source of such services into a maker that
 * starts a tour for a given device.
 */
#include "Mac/PreferencePane/PrefsPaneTourServices.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QThreadPool>
#include <syslog.h>

#include <cstdlib>
#include <filesystem>

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/Common/FoundationAdditions/NSBundle+PackageResources.h"
#include "Mac/Common/Gui/NSBundle+Icon.h"
#include "Mac/Common/OtherAdditions/ApplicationBundle.h"
#include "Mac/CorvUIControls/SystemLinks.h"
#include "Mac/Onboarder/OnboardingReport.h"
#include "Mac/Onboarder/WebEngineSandbox.h"
#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/AppSS/AppSSApplicationDiscovery.h"
#include "Mac/PreferencePane/AppSS/AppSSPopupController.h"
#include "Mac/PreferencePane/Onboarding/DaemonProxyTourAgent.h"
#include "Mac/PreferencePane/Onboarding/OnboardingViewController.h"
#include "Mac/PreferencePane/Onboarding/Tours/GuidedTours.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Pages/PageShell.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/Sheets/ModalNotificationQueue.h"
#include "Mac/PreferencePane/Sheets/GenericModalNotificationViewController.h"

namespace prefpane {

namespace {

// The window while it is up, else null: a tour that outlives the window asks it nothing.
class WindowWhileUp {
 public:
  explicit WindowWhileUp(PageShell& window) : window_(window), up_(window.liveness()) {}
  // Null when the window's flag no longer exists and also when it exists but is false. The lock
  // holds the flag, not the window, so the pointer is meant for the current call: callers ask
  // again each time and don't store it.
  PageShell* get() const {
    const std::shared_ptr<const bool> up = up_.lock();
    return up && *up ? &window_ : nullptr;
  }

 private:
  PageShell& window_;
  // Weak, so the copies captured by long-lived callbacks don't keep the flag alive after the
  // window drops it.
  std::weak_ptr<const bool> up_;
};

// The onboarding host over the pane's resources (its key and locale), the window's devices
// and its loop.
onboarder::QBOnboarderCore::Context onboarderContext(const PaneResources& resources, WindowWhileUp window,
                                                     corv::QBAnalytics* analytics, const corv::ui::SystemLinks& links,
                                                     runloop::RunLoop& loop) {
  onboarder::QBOnboarderCore::Context context;
  context.mainBundle = resources.bundle();
  context.resourceKey = resources.key();
  // A callback, not a stored value, so the locale is read from the resources whenever it is asked
  // for.
  context.locale = [&resources] { return resources.locale(); };
  context.loop = &loop;
  context.openLink = [&links](const QUrl& url) { return links.openLink(url); };
  context.analytics = onboarder::onboardingReporter(analytics);
  // The window check is captured by value because the context outlives this function. A window
  // that has gone and a model that isn't connected give the same answer, nullopt.
  context.findDevice = [window](std::uint32_t model) -> std::optional<onboarder::QBOnboarderCore::Device> {
    PageShell* pane = window.get();
    const auto device = pane ? pane->findDeviceByPid(model) : nullptr;
    if (!device) return std::nullopt;
    return onboarder::QBOnboarderCore::Device{device->deviceType, device->name};
  };
  return context;
}

}  // namespace

// Each of the three lookups reports failure as nullopt, so a caller has to test the optional and
// not the image inside it.
onboarder::tours::TourIconSource windowTourIcons(const PaneResources& resources) {
  onboarder::tours::TourIconSource icons;
  icons.imageFile = [](const std::string& path) -> std::optional<QImage> {
    QImage image(QString::fromStdString(path));
    if (image.isNull()) return std::nullopt;
    return image;
  };
  icons.programIcon = [](const std::string& path) -> std::optional<QImage> {
    // Discovery is set up afresh on each call. The path leads to an application, its desktop file
    // to a bundle, and the bundle to an icon of size 32; a miss at either of the first two steps
    // ends in nullopt.
    AppSSApplicationDiscovery discovery(AppSSDiscoveryEnvironment::fromEnvironment());
    auto application = discovery.applicationAtPath(path);
    if (!application) return std::nullopt;
    auto bundle = corv::ApplicationBundle::atPath(application->desktopFile);
    if (!bundle) return std::nullopt;
    return CorvaneAdditions::bundleIconWithSize(*bundle, 32.0f);
  };
  icons.questionMark = [&resources]() -> std::optional<QImage> {
    // The emptiness test must come before front(), which is undefined on an empty container. Only
    // the first representation is used.
    auto image = resources.XimageNamed("questionMark");
    if (!image || image->representations.empty()) return std::nullopt;
    return image->representations.front().bitmap;
  };
  return icons;
}

// Works without a window: analytics may be null, in which case the reporting callbacks do nothing.
// The callbacks that need a window are left unset here for windowTourServices to fill in.
onboarder::tours::TourServices paneTourServices(const PaneResources& resources, corv::QBAnalytics* analytics,
                                                const corv::ui::SystemLinks& links, runloop::RunLoop& loop,
                                                std::shared_ptr<const corv::ui::UIStrings> controlTexts) {
  onboarder::tours::TourServices services;
  services.recordDismissal = [analytics](std::uint32_t model, std::uint32_t unit, const plist::Dictionary& record) {
    if (analytics) analytics->onboardingDismissForDeviceUnitIdDictionary(model, unit, record);
  };
  services.pluginAlreadyInstalled = [analytics](const std::string& app, const std::optional<std::string>& publisher) {
    if (!publisher) return;  // the analytics sends nothing without a publisher
    if (analytics) analytics->vantorPluginAlreadyInstalledPublisher(app, *publisher);
  };
  services.image = [&resources](const std::string& name, bool retina) {
    return resources.XimageNamedRetina(name, retina);
  };
  services.localizedString = [&resources](const std::string& key) { return resources.XlocalizedStringForKey(key); };
  services.openLink = [&links](const QUrl& url) { links.openLink(url); };
  // The line is passed as an argument to "%s", not as the format, so a percent sign in it is
  // logged as it stands.
  services.systemLog = [](const std::string& line) { ::syslog(LOG_NOTICE, "%s", line.c_str()); };
  services.icons = windowTourIcons(resources);
  // The job runs on a thread of Qt's global pool, and may wait there for a free one, so it must
  // not touch widgets directly.
  services.runInBackground = [](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); };
  // The flag picks which of two events is sent; both carry the same name, publisher and init
  // values.
  services.applicationScanned = [analytics](bool found, const std::string& name, const std::string& publisher,
                                            bool init) {
    if (!analytics) return;
    if (found)
      analytics->vantorApplicationFoundPublisherInit(name, publisher, init);
    else
      analytics->vantorApplicationNotFoundPublisherInit(name, publisher, init);
  };
  services.pluginInstallOutcome = [analytics](bool succeeded, std::uint32_t model, std::uint32_t unit,
                                              const std::string& app, const std::string& publisher, bool corv,
                                              bool naked, bool developer) {
    if (!analytics) return;
    if (succeeded)
      analytics->pluginInstalledForDeviceUnitIdAppPublisherCorvNakedDeveloper(model, unit, app, publisher, corv, naked,
                                                                              developer);
    else
      analytics->pluginInstallFailedForDeviceUnitIdAppPublisherCorvNakedDeveloper(model, unit, app, publisher, corv,
                                                                                  naked, developer);
  };
  // The same lookup as localizedString: here a branded text comes from the same resources under
  // its key.
  services.brandedString = [&resources](const std::string& key) { return resources.XlocalizedStringForKey(key); };
  services.loop = &loop;
  services.controlTexts = std::move(controlTexts);
  return services;
}

onboarder::tours::TourServices windowTourServices(PageShell& shell, QBUIDaemonInterface& link,
                                                  const PaneResources& resources, corv::QBAnalytics* analytics) {
  const WindowWhileUp window(shell);
  // The callbacks below capture these by reference, which binds them to the shell's own objects
  // and not to the local names, so they remain usable after this function returns, for as long as
  // those objects exist.
  const corv::ui::SystemLinks& links = shell.systemLinks();
  runloop::RunLoop& loop = shell.mainLoop();
  onboarder::tours::TourServices services = paneTourServices(resources, analytics, links, loop, shell.controlTexts());
  services.agent = std::make_shared<DaemonProxyTourAgent>(link);
  // A null result means that the tour has no presentation to show. The package and the web engine
  // are checked on every request, before a context is built.
  services.makePresentation = [window, &resources, analytics, &links, &loop](std::uint32_t model, std::uint32_t extended) -> std::unique_ptr<onboarder::tours::TourPresentation> {
    // No web view for a device whose package is missing in both forms.
    std::error_code error;
    // The overload with an error code doesn't throw; a path that can't be examined counts as
    // missing.
    const auto exists = [&](std::uint32_t variant) {
      return std::filesystem::exists(
          PackageResources::getOnboardingPackagePathForDeviceIdForExtendedModelId(resources.bundle(), model, variant),
          error);
    };
    // Extended model 3, for example, is tried as variant 3 and then as variant 0; either one is
    // enough. For extended model 0 both tests look at the same package.
    if (!exists(extended) && !exists(0)) return nullptr;
    // Nor where the web engine cannot run: the tour goes on without its presentation.
    if (!onboarder::WebEngineSandbox::refusal().empty()) return nullptr;
    onboarder::QBOnboarderCore::Context context = onboarderContext(resources, window, analytics, links, loop);
    return std::make_unique<onboarder::tours::OnboarderCorePresentation>(std::move(context));
  };
  services.updateAppSS = [window](bool enable) {
    PageShell* pane = window.get();
    if (AppSSPopupController* popup = pane ? pane->aspc() : nullptr)
      popup->updateBadgeAndEnableAppSpecificSettings(enable);
  };
  // Asks the main window first, then the primary screen, and falls back to 1.0 when there is
  // neither, so a tour gets a usable scale even after the window has gone.
  services.backingScaleFactor = [window] {
    PageShell* pane = window.get();
    if (QWidget* shown = pane ? pane->mainWindow() : nullptr) return shown->devicePixelRatioF();
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
  };
  // Looks up by model and unit together, which tells two connected devices of the same model
  // apart.
  services.connectedDeviceName = [window](std::uint32_t model, std::uint32_t unit) -> std::optional<std::string> {
    PageShell* pane = window.get();
    const auto device = pane ? pane->findDeviceByPidUnitId(model, unit) : nullptr;
    if (!device) return std::nullopt;
    return device->name;
  };
  // Any non-empty value turns this on, even "0". It is read once, while the services are being
  // built; otherwise deferSetup stays unset. The loop pointer is copied from services, so
  // paneTourServices must have set it by now.
  if (const char* hold = std::getenv(onboarder::tours::TourServices::kHoldTourSetupVariable); hold && *hold)
    services.deferSetup = [loop = services.loop](QWidget* sheet, std::function<void()> setup) {
      paneLog("OnboardingViewController", 3, "-- the tour's set-up is held until its sheet has gone");
      // The signal is sent from within the sheet's destruction, so the handler uses only what it
      // captured and never the sheet. Without a loop the set-up is dropped.
      QObject::connect(sheet, &QObject::destroyed, [loop, setup] {
        if (!loop) return;
        // Handing the set-up to the loop keeps it from being called directly inside the sheet's
        // destructor.
        loop->perform([setup] {
          paneLog("OnboardingViewController", 3, "-- the tour's sheet has gone: its held set-up runs");
          setup();
        });
      });
    };
  services.notifications = shell.notificationCenter();
  services.showDuplicateNotice = [window, &resources](const std::string& text, QWidget* sheet) {
    PageShell* pane = window.get();
    if (!pane) return;
    // The notice is shared with the queue, which gets an empty completion block because nothing
    // here depends on how the notice is closed. With the window gone there is no queue, and the
    // text is not shown.
    auto notice = std::make_shared<GenericModalNotificationViewController>(
        resources, GenericModalNotificationViewController::NoCancelButton{});
    notice->setNotificationText(QString::fromStdString(text));
    pane->modalQueue().addModalNotificationWithViewControllerWithCompletionBlockWithParentWindow(
        notice, [](QWidget*, std::int64_t, std::optional<bool>) {}, sheet);
  };
  services.settingsChanged = [window] {
    PageShell* pane = window.get();
    if (!pane) return;
    // The reply handler captures nothing, so it may run after the window has gone. Success is
    // silent; a failure is only logged, with code 408 reported as a timeout and anything else by
    // its error text.
    pane->sso().settingsChanged([](bool success, const plist::Dictionary& result, const std::string& error) {
      if (success) return;
      if (result.getInteger("error_code") == 408) paneLog("OnboardingViewController", 3, "SSO request timed out.");
      else paneLog("OnboardingViewController", 3, "SSO error : %s", error.c_str());
    });
  };
  // Needs the window while the sheet is being made, since the sheet is given the address of the
  // window's modal queue. Each sheet gets a context of its own, moved into it.
  services.makeTutorialSheet = [window, &resources, analytics, &links, &loop](onboarder::tours::TourTutorialSheetDelegate* delegate) -> std::unique_ptr<onboarder::tours::TourTutorialSheet> {
    PageShell* pane = window.get();
    if (!pane) return nullptr;
    onboarder::QBOnboarderCore::Context context = onboarderContext(resources, window, analytics, links, loop);
    return onboarder::tours::OnboarderTutorialSheet::make(delegate, &pane->modalQueue(), resources, std::move(context));
  };
  // Nullopt means that no such device was found, which keeps it distinct from a device whose
  // extended id is 0.
  services.connectedDeviceExtendedId = [window](std::uint32_t model, std::uint32_t unit) -> std::optional<std::uint32_t> {
    PageShell* pane = window.get();
    const auto device = pane ? pane->findDeviceByPidUnitId(model, unit) : nullptr;
    if (!device) return std::nullopt;
    return device->extendedModelId;
  };
  return services;
}

// Passes on the function that makes the services, not a finished set. The maker keeps its own copy
// and doesn't move it out, so it can be called for one tour after another.
GuidedTourMaker guidedToursWith(std::function<onboarder::tours::TourServices()> services) {
  return [services = std::move(services)](std::uint32_t modelId, std::uint32_t unitId, std::uint32_t extendedModelId,
                                          int state, const plist::Array& profiles) {
    return onboarder::tours::makeGuidedTour(modelId, unitId, extendedModelId, state, profiles, services);
  };
}

}  // namespace prefpane
