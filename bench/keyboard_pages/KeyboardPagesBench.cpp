// The dial keyboard's page (0x6B350) made from its class, filled with its model's agent
// defaults and every one of its 17 keys hovered, its tip told and placed.

#include <benchmark/benchmark.h>

#include "Mac/PreferencePane/KeyboardPages/DialKeyboardPage.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageClasses.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"
#include "Platform/plist/File.h"

namespace {

using namespace prefpane;
using namespace prefpane::keyboardpages;

plist::Dictionary dialDefaults() {
  auto read = plist::readPropertyListFile(std::filesystem::path(CORV_ASSIGNMENT_GOLDEN_DIR) / "model-0x6b350.plist");
  const plist::Dictionary* d = read.ok() ? read.value().asDict() : nullptr;
  return d ? *d : plist::Dictionary();
}

void DialKeyboardPageFilled(benchmark::State& state) {
  const KeyboardPageClass* pageClass = keyboardPageClassNamed("XX_6b350CTRL");
  const plist::Dictionary settings = dialDefaults();
  if (!pageClass || settings.empty()) {
    state.SkipWithError("the dial keyboard's class or defaults are missing");
    return;
  }
  prefpane::testing::NoAgentLink noAgent;
  for (auto _ : state) {
    auto made = pageClass->initWithNibNameModelIdModel("XX_6b350", 0x6B350, nullptr, noAgent.services);
    auto* page = static_cast<DialKeyboardPage*>(made.get());
    page->view()->resize(900, 520);
    page->setAllPreferencesForProfilePath(settings, "");
    for (const auto& key : page->fnHotSpotArray) {
      page->hotspotEntered(key);
      page->hotspotExited(key);
    }
    benchmark::DoNotOptimize(page->hoverTip->text());
  }
}
BENCHMARK(DialKeyboardPageFilled)->Unit(benchmark::kMillisecond);

}  // namespace
