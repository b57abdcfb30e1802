// A device tour with 200 rows installing all of them: the 200 results handed to its result
// handler, the last one turning the page to the success page.

#include <benchmark/benchmark.h>

#include <QWidget>

#include "Mac/CorvUIControls/tests/TableUIStrings.h"
#include "Mac/PreferencePane/Onboarding/Tours/DeviceOnboardingViewController.h"
#include "Mac/PreferencePane/Onboarding/Tours/tests/TourDoubles.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

using namespace onboarder::tours;

void TwoHundredResultsOnTwoHundredRows(benchmark::State& state) {
  prefpane::setPaneLogSink([](const std::string&, unsigned, const std::string&) {});
  auto agent = std::make_shared<testing::ScriptedTourAgent>();
  std::vector<std::string> guids;
  for (int i = 0; i < 200; ++i) {
    char guid[40];
    std::snprintf(guid, sizeof guid, "0b1c2d3e-4f50-4a6b-8c7d-%012x", i);
    guids.push_back(guid);
    agent->rows.push_back(testing::pluginRow(guid, "/opt/app" + std::to_string(i), "Application " + std::to_string(i)));
    agent->presence[guid] = 2;
  }
  runloop::ManualRunLoop loop;
  QWidget window;
  for (auto _ : state) {
    state.PauseTiming();
    TourServices services;
    services.agent = agent;
    services.loop = &loop;
    services.controlTexts = std::make_shared<TableUIStrings>();
    services.localizedString = [](const std::string& key) { return key; };
    services.icons.questionMark = [] { return std::optional<QImage>(QImage(8, 8, QImage::Format_ARGB32)); };
    auto tour = DeviceOnboardingViewController::tourWithClassName("X_2B030OnboardingViewController", 0x2B030, 1, 1,
                                                                  std::move(services));
    tour->setOnboardingState(TourStateScanningApps);
    tour->setParentWindow(&window);
    tour->activateSheetWithCompletionBlockWithParentWindow([](QWidget*, std::int64_t, std::optional<bool>) {}, &window);
    loop.runUntilIdle();
    loop.advance(std::chrono::seconds(1));
    tour->onInstallProfilesClicked();
    if (tour->dictPluginsToInstall().size() != 200) {
      state.SkipWithError("the tour did not request the 200 plug-ins");
      return;
    }
    state.ResumeTiming();
    for (const std::string& guid : guids)
      tour->installResult(plist::Dictionary{{"PlugInGuid", plist::Value(guid)},
                                            {"PlugsetterResult", plist::Value(std::int64_t{0})}});
    state.PauseTiming();
    if (tour->onboardingState() != TourStateProfilesInstalled) {
      state.SkipWithError("the results did not end on the success page");
      return;
    }
    tour.reset();
    loop.runUntilIdle();
    state.ResumeTiming();
  }
  prefpane::setPaneLogSink({});
}
BENCHMARK(TwoHundredResultsOnTwoHundredRows)->Unit(benchmark::kMillisecond);

}  // namespace
