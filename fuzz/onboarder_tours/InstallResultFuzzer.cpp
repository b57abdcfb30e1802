// Arbitrary user info, as a property list, handed to a device tour's installResult while it
// installs three plug-ins: the tour stays on its installing, success or failure page, leaves
// the installing page only once as many plug-ins have a result as were requested, and a
// timer runs only while it installs.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Mac/Common/OtherAdditions/PluginProfileLists.h"
#include "Mac/CorvUIControls/tests/TableUIStrings.h"
#include "Mac/PreferencePane/Onboarding/Tours/DeviceOnboardingViewController.h"
#include "Mac/PreferencePane/Onboarding/Tours/tests/TourDoubles.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Platform/plist/PropertyList.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "fuzz/prefpane/OffscreenFuzzApplication.h"

namespace {

using namespace onboarder::tours;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

QApplication& application() {
  static char name[] = "fuzz_onboarder_tours_install_result";
  return prefpane::fuzzing::offscreenApplication(name);
}

struct Rig {
  Rig() {
    prefpane::setPaneLogSink([](const std::string&, unsigned, const std::string&) {});
    for (int i = 0; i < 3; ++i) {
      const std::string guid = plugin_profile_lists::pluginWhiteList().at(static_cast<std::size_t>(i));
      agent->rows.push_back(testing::pluginRow(guid, "/opt/made-up/app" + std::to_string(i), "App" + std::to_string(i)));
      agent->presence[guid] = 2;
    }
  }

  // A tour installing all three.
  void freshTour() {
    CORV_LSAN_DISABLED_SCOPE;
    tour.reset();
    loop.runUntilIdle();
    TourServices services;
    services.agent = agent;
    services.loop = &loop;
    services.controlTexts = std::make_shared<TableUIStrings>();
    services.localizedString = [](const std::string& key) { return key; };
    services.icons.questionMark = [] { return std::optional<QImage>(QImage(8, 8, QImage::Format_ARGB32)); };
    tour = DeviceOnboardingViewController::tourWithClassName("X_2B030OnboardingViewController", 0x2B030, 1, 1,
                                                             std::move(services));
    tour->setOnboardingState(TourStateScanningApps);
    tour->setParentWindow(&window);
    tour->activateSheetWithCompletionBlockWithParentWindow([](QWidget*, std::int64_t, std::optional<bool>) {}, &window);
    loop.runUntilIdle();
    loop.advance(std::chrono::seconds(2));
    tour->onInstallProfilesClicked();
    if (tour->onboardingState() != TourStateInstallingProfiles) fail("the fresh tour does not install");
  }

  QApplication& app = application();
  runloop::ManualRunLoop loop;
  QWidget window;
  std::shared_ptr<testing::ScriptedTourAgent> agent = std::make_shared<testing::ScriptedTourAgent>();
  std::shared_ptr<DeviceOnboardingViewController> tour;
};

Rig& rig() {
  static Rig& made = *new Rig;
  return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value = plist::read(std::span<const std::uint8_t>(data, size));
  if (!value || !value->asDict()) return 0;
  Rig& r = rig();
  if (!r.tour || r.tour->onboardingState() == TourStateProfilesInstalled) r.freshTour();
  if (r.tour->onboardingState() == TourStateInstallFailed) r.tour->onTryAgainClicked();
  r.tour->installResult(*value->asDict());
  const std::int32_t state = r.tour->onboardingState();
  if (state != TourStateInstallingProfiles && state != TourStateProfilesInstalled && state != TourStateInstallFailed)
    fail("the tour left its installation's pages");
  // A page is left only once as many plug-ins have a result (a success, for the success
  // page) as were requested.
  std::size_t results = 0, successes = 0;
  for (const TourPluginRecord& entry : *r.tour->arrayPlugins()) {
    if (!entry->values.contains(kEntryInstallResult)) continue;
    ++results;
    if (entry->values.getInteger(kEntryInstallResult, -1) == 0) ++successes;
  }
  const std::size_t requested = r.tour->dictPluginsToInstall().size();
  if (state == TourStateProfilesInstalled && successes < requested) fail("success page with results missing");
  if (state == TourStateInstallFailed && results < requested) fail("failure page with results missing");
  if (state != TourStateInstallingProfiles && r.tour->pluginInstallerTimerRunning()) fail("a timer after the installation");
  return 0;
}
