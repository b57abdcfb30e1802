// A device notification's user info, as a property list, dispatched by the window with
// a device list and a page area (no agent reachable: refreshes and adds skip the agent).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "Mac/PreferencePane/AgentLink/AgentBus.h"
#include "Mac/PreferencePane/Assignment/Capture/KeyboardGrab.h"
#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"
#include "Mac/PreferencePane/Pages/FixedPageClass.h"
#include "Mac/PreferencePane/PrefsPane.h"
#include "Mac/PreferencePane/PrefsPanePages.h"
#include "Mac/PreferencePane/tests/RecordingHost.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/plist/PropertyList.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "fuzz/TempFolder.h"

namespace {

using namespace prefpane;

// A bus with nobody on it: the lookup finds no agent, and call() returns without invoking its
// writer or reader, so no reply ever reaches the window.
class NoAgent final : public AgentBus {
 public:
  std::optional<std::string> lookUpAgent() override { return std::nullopt; }
  Protocol checkProtocol(const std::string&) override { return Protocol::kNotSpoken; }
  bool isCurrentOwner(const std::string&) const override { return false; }
  void watchOwner(const std::string&, std::function<void()>) override {}
  void call(const std::string&, const std::string&, const std::string&, const Writer&, const Reader&, bool) override {}
  void listenToDeviceNotificationsFrom(const std::string&, std::function<void(const plist::Dictionary&)>) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value = plist::read(std::span<const std::uint8_t>(data, size));
  // Only a dictionary at the top level goes on, since asDict() is dereferenced below without
  // another check.
  if (!value || !value->asDict()) return 0;
  // The statics are built once, by the first input that holds a dictionary, and carry their state
  // over to later inputs; link and pane are new for each.
  static runloop::ManualRunLoop loop;
  static NoAgent bus;
  // Declared before hostDefaults, which uses its path, and therefore destroyed after it.
  static const fuzzing::TempFolder settings("corv-fuzz-notification");
  static defaults::UserDefaults hostDefaults("com.corvane.brivel", settings.path());
  static testing::RecordingHost host;
  static ControllerClassesFactory pages = [] {
    ControllerClassesFactory registry;
    registerPageControllers(registry);
    return registry;
  }();
  static WindowKeyboardGrabs keyboardGrabs;
  static PluginLocalizedStringReader pluginTexts;
  // Declared before the pane, which keeps a pointer to it in its context, so the pane is destroyed
  // first.
  QBUIDaemonInterface link({&loop, &bus, &hostDefaults, "/nonexistent/daemon.plist"});
  PrefsPane pane(testing::withKeylessResources(
      PrefsPane::Context{&host, &loop, &link, &hostDefaults, nullptr, &keyboardGrabs, &pluginTexts, &pages, {}, {}, settings.path()}));
  pane.dataFromDaemon(*value->asDict());
  // Time moves by hand here: work the notification scheduled within the next second gets its turn
  // while pane and link still exist.
  loop.advance(std::chrono::seconds(1));
  return 0;
}
