// A device notification's user info, as a property list, handed to the page bases (the
// mouse page with hotspots, the keyboard page, the keyboard page with hotspots and the
// keyboard with the dial tab, as the tests' pages build them) and taken by them as their
// settings too: the speed-switch, settings-change and host data paths read it, then the
// pages tell assignments, draw their host rows, fill the dial's texts from its "0x4600"
// dictionary and collect their settings. No agent is reachable.

#include <cstddef>
#include <cstdint>

#include "Mac/PreferencePane/tests/NoAgentLink.h"
#include "Mac/PreferencePane/tests/TestKeyboardPage.h"
#include "Mac/PreferencePane/tests/TestMousePage.h"
#include "Platform/plist/PropertyList.h"
#include "fuzz/prefpane/OffscreenFuzzApplication.h"

namespace {

using namespace prefpane;
using namespace prefpane::testing;

QApplication& application() {
  static char name[] = "fuzz_prefpane_page_bases";
  return prefpane::fuzzing::offscreenApplication(name);
}

FixedPageClass pageClass{{"FuzzedPage", {0x4082}, {}, 1, {}, {}}};

struct Pages {
  NoAgentLink noAgent;
  TestMousePage mouse{"TestMousePage", 0x4082, nullptr, pageClass, noAgent.services, 20};
  TestKeyboardPage keyboard{"TestKeyboardPage", 0x4082, nullptr, pageClass, noAgent.services};
  TestKeyboardHotspotPage keys{"TestKeyboardHotspotPage", 0x4082, nullptr, pageClass, noAgent.services};
  TestDialKeyboardPage dial{"TestDialKeyboardPage", 0x4082, nullptr, pageClass, noAgent.services};
  Pages() {
    // Qt's font and fontconfig caches, made on first use and kept for the process, are
    // not leaks of the code under test.
    CORV_LSAN_DISABLED_SCOPE;
    mouse.view();
    keyboard.view();
    keys.view();
    dial.view();
    mouse.showLabelTextFieldForHotspotTagShow(1, true);
    keys.populateHoverTipWithStringForHotSpot("F1", keys.keys.front());
    keyboard.dictPreferences.set(kDaemonKeyHostsInfo, plist::Value(plist::Array{plist::Value::dict({{"HostIsPaired", true}})}));
    keyboard.refreshRows();
    QCoreApplication::processEvents();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value = plist::read(std::span<const std::uint8_t>(data, size));
  if (!value || !value->asDict()) return 0;
  application();
  // Kept to the process's end, as the application is: Qt's animation timer goes with the
  // thread before static objects are destroyed.
  static Pages& pages = *new Pages;
  const plist::Dictionary& info = *value->asDict();
  SlidingTabBaseViewController* all[] = {&pages.mouse, &pages.keyboard, &pages.keys, &pages.dial};
  for (SlidingTabBaseViewController* page : all) {
    page->dataFromDaemonViaVC(info);
    page->setAllPreferencesForProfilePath(info, "");
    if (const plist::Dictionary* settings = info.getDict("data")) page->dictPreferences = *settings;
    for (std::int32_t control : {0x00, 0x05, 0x50, 0x51, 0xA1}) (void)page->getControlIDAssignment(control);
    (void)page->getCurrentUISettingsForProfilePath("");
  }
  pages.mouse.dataFromDaemonViaVC(info);
  pages.keyboard.dictPreferences = info;
  pages.keyboard.refreshRows();
  // The dial's settings as the agent keeps them ("0x4600" -> "taskMappings", "events"),
  // and the user info itself in their place.
  pages.dial.dictPreferences = info;
  pages.dial.dial()->setAllPreferencesForProfilePath(info, "");
  pages.dial.dictPreferences.set("0x4600", plist::Value(info));
  pages.dial.dial()->setAllPreferencesForProfilePath(info, "");
  QCoreApplication::processEvents();
  return 0;
}
