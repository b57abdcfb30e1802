// A device's settings, as a property list, into a page of every class of the keyboard page
// catalogue: each page fills its controls from them, tells its keys' assignments and
// chapters and collects its settings back. No agent is reachable; the touch pages' movies
// play on a player that plays nothing (no media back end is started).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Mac/PreferencePane/KeyboardPages/KeyboardPageCatalogue.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageClasses.h"
#include "Mac/PreferencePane/KeyboardPages/TouchVideoPage.h"
#include "Mac/PreferencePane/Pages/SlidingTabBaseViewController.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"
#include "Platform/plist/PropertyList.h"
#include "fuzz/prefpane/OffscreenFuzzApplication.h"

namespace {

using namespace prefpane;
using namespace prefpane::keyboardpages;

QApplication& application() {
  static char name[] = "fuzz_keyboard_pages_settings";
  return prefpane::fuzzing::offscreenApplication(name);
}

class StillPlayer final : public ChapterPlayer {
 public:
  void load(const std::filesystem::path&) override {}
  bool playable() const override { return false; }
  void play() override {}
  void pause() override {}
  bool playing() const override { return false; }
  void seek(double) override {}
  void setBoundary(double, std::function<void()>) override {}
  void clearBoundary() override {}
};

struct Pages {
  prefpane::testing::NoAgentLink noAgent;  // made before the pages, gone after them
  std::vector<std::unique_ptr<DeviceViewController>> all;
  Pages() {
    CORV_LSAN_DISABLED_SCOPE;
    for (const PageIdentity& row : keyboardPageCatalogue()) {
      const KeyboardPageClass* pageClass = keyboardPageClassNamed(row.className);
      if (!pageClass) continue;
      auto page = pageClass->initWithNibNameModelIdModel(row.nib, row.registeredPid, nullptr, noAgent.services);
      if (auto* touch = dynamic_cast<TouchVideoPage*>(page.get()))
        touch->setChapterPlayers([] { return std::make_unique<StillPlayer>(); });
      page->view();
      all.push_back(std::move(page));
    }
    QCoreApplication::processEvents();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value = plist::read(std::span<const std::uint8_t>(data, size));
  if (!value || !value->asDict()) return 0;
  application();
  static Pages& pages = *new Pages;  // kept, as the application is
  const plist::Dictionary& settings = *value->asDict();
  for (const auto& page : pages.all) {
    page->setAllPreferencesForProfilePath(settings, "");
    if (auto* tabs = dynamic_cast<SlidingTabBaseViewController*>(page.get())) {
      tabs->dictPreferences = settings;
      for (std::int32_t control : {0x0A, 0x6E, 0xE9, 0x103}) (void)tabs->getControlIDAssignment(control);
    }
    if (auto* touch = dynamic_cast<TouchVideoPage*>(page.get()))
      for (std::int64_t tag = 0; tag <= 8; ++tag) (void)touch->videoChapterFromTag(tag);
    (void)page->getCurrentUISettingsForProfilePath("");
  }
  QCoreApplication::processEvents();
  return 0;
}
