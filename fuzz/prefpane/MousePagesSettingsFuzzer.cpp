// An arbitrary settings dictionary, as a property list, handed to every mouse page class's
// setAllPreferences:forProfilePath: as the agent's answer, then collected as the page would
// send it, for all applications and for an application's profile. No agent is reachable.

#include <cstddef>
#include <cstdint>

#include "Mac/PreferencePane/MousePages/MousePageAddresses.h"
#include "Mac/PreferencePane/MousePages/MousePageCatalogue.h"
#include "Mac/PreferencePane/MousePages/MousePageClasses.h"
#include "Mac/PreferencePane/Pages/DeviceViewController.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"
#include "Platform/plist/PropertyList.h"
#include "fuzz/prefpane/OffscreenFuzzApplication.h"

namespace {

using namespace prefpane;

QApplication& application() {
  static char name[] = "fuzz_prefpane_mouse_pages_settings";
  return prefpane::fuzzing::offscreenApplication(name);
}

// One page of every class, its view made.
std::vector<std::unique_ptr<DeviceViewController>>& pages() {
  static auto& made = *new std::vector<std::unique_ptr<DeviceViewController>>([] {
    CORV_LSAN_DISABLED_SCOPE;
    std::vector<std::unique_ptr<DeviceViewController>> all;
    static testing::NoAgentLink noAgent;
    noAgent.packedLayouts = mousepages::MousePageAddresses::packedLayoutsOf(mousepages::MousePageCatalogue::shared());
    for (const auto& pageClass : mousepages::mousePageClasses()) {
      const std::uint32_t pid = pageClass->page().registered.front();
      all.push_back(pageClass->initWithNibNameModelIdModel(pageClass->page().creation.nib, pid,
                                                           std::make_shared<PrefDeviceModel>(), noAgent.services));
      all.back()->view();
    }
    QCoreApplication::processEvents();
    return all;
  }());
  return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value = plist::read(std::span<const std::uint8_t>(data, size));
  if (!value || !value->asDict()) return 0;
  application();
  for (const auto& page : pages()) {
    page->setAllPreferencesForProfilePath(*value->asDict(), "");
    (void)page->getCurrentUISettingsForProfilePath("");
    page->currentConfiguredProfilePath = "/usr/bin/fuzzed";
    page->setAllPreferencesForProfilePath(*value->asDict(), "/usr/bin/fuzzed");
    (void)page->getCurrentUISettingsForProfilePath("/usr/bin/fuzzed");
    page->currentConfiguredProfilePath.clear();
  }
  QCoreApplication::processEvents();
  return 0;
}
