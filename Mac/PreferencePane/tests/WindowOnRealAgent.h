#pragma once
// The window as the host runs it against CorvMgrDaemon as a process: the window's loop is
// a manual loop, its bus the agent's session bus, its defaults and link files in the
// test's home; the page classes are the window's own and those a test registers.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "Mac/PreferencePane/AgentLink/DBusAgentBus.h"
#include "Mac/PreferencePane/Assignment/Capture/KeyboardGrab.h"
#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"
#include "Mac/PreferencePane/PrefsPane.h"
#include "Mac/PreferencePane/PrefsPanePages.h"
#include "Mac/PreferencePane/tests/RecordingHost.h"
#include "Mac/PreferencePane/tests/TurnUntil.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/Patience.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"
#include "Mac/PreferencePane/tests/RecordedLinks.h"

namespace prefpane::testing {

struct WindowOnRealAgent {
  WindowOnRealAgent(const std::string& sessionBus, const std::filesystem::path& home)
      : paneBus(loop, sessionBus, corv::testing::patience()),
        hostDefaults("com.corvane.brivel", home / "window-defaults"),
        link({&loop, &paneBus, &hostDefaults, home / "com.corvane.manager.daemon.plist"}),
        generalRoot(home / "root") {
    registerPageControllers(pages);
  }
  // Loads, shows and selects the pane, and waits until it shows its first page.
  bool open() {
    PrefsPane::Context context{&host, &loop, &link, &hostDefaults, nullptr, &keyboardGrabs, &pluginTexts, &pages};
    context.resources = resources;
    context.controlTexts = prefpane::testing::installedControlTexts();
    context.links = &recordedLinks.links;
    context.generalSettingsRoot = generalRoot;
    context.notifications = notifications;
    context.buttonSwap = buttonSwap;
    context.analytics = analytics;
    context.clock = clock;
    context.guidedTours = guidedTours;
    context.featureTours = [this](std::int32_t feature, std::uint32_t model, std::uint32_t extended, QWidget* window,
                                  OnboardingSheetWillClose willClose) -> std::shared_ptr<OnboardingSheet> {
      return featureTours ? featureTours(feature, model, extended, window, std::move(willClose)) : nullptr;
    };
    pane = std::make_unique<PrefsPane>(std::move(context));
    pane->assignMainView();
    pane->mainView()->resize(900, 700);
    pane->mainView()->show();
    pane->mainViewDidLoad();
    pane->willSelect();
    pane->didSelect();
    loop.advance(PrefsPane::kFirstAgentCallDelay);
    return turnUntil(loop, [&] { return pane->hasCurrentPage(); });
  }

  runloop::ManualRunLoop loop;
  DBusAgentBus paneBus;
  defaults::UserDefaults hostDefaults;
  QBUIDaemonInterface link;
  // The machine's root the window reads its general settings under (none there unless a test
  // writes them).
  std::filesystem::path generalRoot;
  WindowKeyboardGrabs keyboardGrabs;
  PluginLocalizedStringReader pluginTexts;
  ControllerClassesFactory pages;
  RecordingHost host;
  std::unique_ptr<PrefsPane> pane;
  // The user's distributed notifications the window follows (none unless a test sets it).
  ipc::NotificationCenter* notifications = nullptr;
  std::shared_ptr<LeftHandedSetting> buttonSwap;  // the desktop's button swap; null: none
  corv::QBAnalytics* analytics = nullptr;  // where the window's pages report; null: nowhere
  // The window's pictures and texts (they outlive the window); keyless unless a test sets others.
  const PaneResources* resources = &keylessResources();
  RecordedLinks recordedLinks;  // what its links open: recorded, never started
  std::shared_ptr<const corv::ui::UIClock> clock;  // its controls' clock; null: the steady one
  // The pages' features' presentations, also once the pane is made (empty: none).
  OnboardingOpener featureTours;
  GuidedTourMaker guidedTours;  // the families' guided tours (empty: none)
};

// Waits (within `guard`) until the agent lists `count` devices; whether it does.
inline bool agentListsDevices(ipc::DaemonAccessClient& client, size_t count, std::chrono::milliseconds guard) {
  for (auto until = std::chrono::steady_clock::now() + guard;
       client.getDeviceInfoList().size() < count && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return client.getDeviceInfoList().size() == count;
}

}  // namespace prefpane::testing
