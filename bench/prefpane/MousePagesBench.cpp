// The mouse pages: the registry's choice of a class by product id and device type for every
// id the mouse pages accept (each look-up asks every registered class), and the largest
// page (seven hotspots) made, filled with its settings and its labels told.

#include <benchmark/benchmark.h>

#include "Mac/PreferencePane/MousePages/MousePageAddresses.h"
#include "Mac/PreferencePane/MousePages/MousePageCatalogue.h"
#include "Mac/PreferencePane/MousePages/MousePageClasses.h"
#include "Mac/PreferencePane/Pages/AgentValues.h"
#include "Mac/PreferencePane/Pages/ControllerClassesFactory.h"
#include "Mac/PreferencePane/Pages/MouseWithHotspotsBaseController.h"
#include "Mac/PreferencePane/PrefsPanePages.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"

namespace {

using namespace prefpane;

void ClassForEveryMouseIdAndType(benchmark::State& state) {
  ControllerClassesFactory registry;
  registerPageControllers(registry);
  std::vector<std::pair<std::uint32_t, std::int32_t>> asks;
  for (const auto& pageClass : mousepages::mousePageClasses())
    for (std::uint32_t pid : pageClass->page().registered)
      for (std::int32_t type : {0, 3, 5}) asks.emplace_back(pid, type);
  for (auto _ : state)
    for (const auto& [pid, type] : asks) benchmark::DoNotOptimize(registry.classForPidWithDeviceType(pid, type));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * asks.size()));
}
BENCHMARK(ClassForEveryMouseIdAndType);

void LargestMousePageMadeAndFilled(benchmark::State& state) {
  const mousepages::MousePageClass* largest = nullptr;
  for (const auto& pageClass : mousepages::mousePageClasses())
    if (!largest || pageClass->page().hotspotMap.size() > largest->page().hotspotMap.size()) largest = pageClass.get();
  plist::Dictionary controls;
  for (const auto& [tag, control] : largest->page().hotspotMap)
    controls.set(agentvalues::controlKey(control), plist::Value::dict({{"currentAssignment", 58}}));
  const plist::Dictionary settings{{"controlIDPreferences", plist::Value(controls)}, {"trackingSpeed", 40},
                                   {"scrollingSpeed", 20}, {"secondaryClickValue", 5}};
  const std::uint32_t pid = largest->page().registered.front();
  prefpane::testing::NoAgentLink noAgent;
  noAgent.packedLayouts = mousepages::MousePageAddresses::packedLayoutsOf(mousepages::MousePageCatalogue::shared());
  for (auto _ : state) {
    auto page = largest->initWithNibNameModelIdModel(largest->page().creation.nib, pid, std::make_shared<PrefDeviceModel>(),
                                                     noAgent.services);
    page->view();
    page->refreshDeviceSettings(settings);
    auto& mouse = dynamic_cast<MouseWithHotspotsBaseController&>(*page);
    for (std::int64_t tag : largest->page().hotspotOrder) mouse.showLabelTextFieldForHotspotTagShow(tag, true);
    benchmark::DoNotOptimize(page->getCurrentUISettingsForProfilePath(""));
  }
}
BENCHMARK(LargestMousePageMadeAndFilled)->Unit(benchmark::kMillisecond);

}  // namespace
