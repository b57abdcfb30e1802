// A mouse's "travexSettings" dictionary, as a property list, handed to the cross-computer
// tab of the shared mouse base (the tests' page): read as the page's settings, as the
// configuration of the screen-arrangement view (its bridges then edited as the editor
// does), as a settings-changed notification's data, then the tab's controls filled, the
// linkable keyboards listed and the settings collected and serialized back. No agent is
// reachable.

#include <cstddef>
#include <cstdint>

#include "Mac/PreferencePane/tests/NoAgentLink.h"
#include "Mac/PreferencePane/tests/TestTravexMousePage.h"
#include "Platform/plist/PropertyList.h"
#include "fuzz/prefpane/OffscreenFuzzApplication.h"

namespace {

using namespace prefpane;
using namespace prefpane::testing;

QApplication& application() {
  static char name[] = "fuzz_prefpane_travex_settings";
  return prefpane::fuzzing::offscreenApplication(name);
}

FixedPageClass pageClass{{"FuzzedTravexPage", {0x4082}, {}, 1, {}, {}}};

TestTravexMousePage& page() {
  static TestTravexMousePage* made = [] {
    // Qt's font and fontconfig caches, made on first use and kept for the process, are
    // not leaks of the code under test.
    CORV_LSAN_DISABLED_SCOPE;
    static NoAgentLink noAgent;
    auto* p = new TestTravexMousePage("TestTravexMousePage", 0x4082, nullptr, pageClass, noAgent.services);
    p->view();
    QCoreApplication::processEvents();
    return p;
  }();
  return *made;
}

// The bridge editing the arrangement editor does, on whatever hosts and bridges were read:
// looked up by host index and side, added, and removed between every pair of hosts.
void editBridgesOf(QBTravexConfiguration& configuration) {
  const auto& hosts = configuration.hosts();
  for (const auto& from : hosts) {
    for (const auto& bridge : from->bridges()) {
      (void)from->findBridgeToHostIndex(bridge->targetHostIndex());
      (void)from->findBridgeToHostOnSide(bridge->edge());
    }
    for (const auto& to : hosts) {
      if (from == to) continue;
      (void)from->isConnectedTo(*to);
      from->addBridgeFromSide("top", *to);
      to->addBridgeFromSide("bottom", *from);
      (void)configuration.removeBridgesBetweenHostAndHost(*from, *to);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value = plist::read(std::span<const std::uint8_t>(data, size));
  if (!value || !value->asDict()) return 0;
  application();
  // Kept to the process's end, as the application is.
  TestTravexMousePage& travex = page();
  const plist::Dictionary& input = *value->asDict();
  const plist::Dictionary settings{{"travexSettings", input}, {"travexHasBeenSetup", true}};

  travex.setAllPreferencesForProfilePath(settings, "");
  (void)travex.getCurrentUISettingsForProfilePath("");
  travex.updateAllTravexUI();
  travex.updateKBLinkUI();
  auto configuration = std::make_shared<QBTravexConfiguration>(input);
  (void)configuration->serialization();
  (void)configuration->numberOfPairedConfiguredHosts();
  if (travex.monitorConfigurationView) travex.monitorConfigurationView->setTravexConfiguration(configuration);
  editBridgesOf(*configuration);
  (void)configuration->serialization();
  for (const auto& host : configuration->hosts()) configuration->removeBridgesToAndFromHost(*host);
  (void)configuration->serialization();
  travex.dataFromDaemonViaVC(plist::Dictionary{{"notificationType", 7},
                                               {"productId", plist::Value(0x4082u)},
                                               {"unitId", plist::Value(0u)},
                                               {"data", plist::Value(settings)}});
  travex.dataFromDaemonViaVC(plist::Dictionary{{"notificationType", 7},
                                               {"productId", plist::Value(0x4082u)},
                                               {"unitId", plist::Value(0u)},
                                               {"data", plist::Value(input)}});
  travex.setAllPreferencesForProfilePath(input, "");
  (void)travex.getCurrentUISettingsForProfilePath("");
  QCoreApplication::processEvents();
  return 0;
}
