#pragma once
// What the parts of the plug-in host share. The installed packages are read and extended
// by the server thread and the main thread, under their own lock; everything else belongs
// to the main thread: the registered plug-ins, the renderer, the agent's event handler and
// Illustrator cleanup,
// the foreground application, the device of the latest dial event and whether the dial is
// touched. The host's clock and the limiter of the lines connections can cause are shared
// by every thread. The host's composition (PluginManagerImpl) owns one and hands it to
// each part.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "CrossPlatform/plugin_manager/src/CAdobeIllustratorGarbageCollector.h"
#include "CrossPlatform/plugin_manager/src/GUID.h"
#include "CrossPlatform/plugin_manager/src/HostClock.h"
#include "CrossPlatform/plugin_manager/src/MacVaridivoWrapper.h"
#include "CrossPlatform/plugin_manager/src/PluginFolders.h"
#include "CrossPlatform/plugin_manager/src/PluginList.h"
#include "CrossPlatform/plugin_manager/src/PluginLog.h"
#include "CrossPlatform/plugin_manager/src/PluginManager.h"
#include "CrossPlatform/plugin_manager/src/RegisteredPluginList.h"

struct PluginHostState {
  // Manifest model id of the dial keyboard, whose tools manifest the renderer reads.
  static constexpr std::uint32_t kDialModelId = 0x6B350;
  static constexpr const char* kGlobalPluginName = "Global";
  static const GUID& GlobalPluginGUID();
  static const GUID& IllustratorPluginGUID();
  static const GUID& LightroomPluginGUID();

  // `hostClock` never empty.
  explicit PluginHostState(host_clock::Clock hostClock);

  // The package with the GUID, under the list's lock; null when there is none.
  IPlugin::Ptr FindPlugin(const GUID& pluginGUID) const;
  // The global package; null when none is installed.
  IPlugin::Ptr FindGlobalPlugin() const;
  // A copy of the package list.
  PluginList GetPluginList() const;
  // The registered plug-in the foreground application's device events go to: none while
  // the package's reading is not white-listed, unless in developer mode.
  RegisteredPluginList::Ptr FindPluginForForegroundApplication() const;

  // What the host's messages are stamped with, its connections' deadlines and its lines'
  // limiter measured by.
  const host_clock::Clock clock;
  mutable std::mutex pluginsMutex;  // guards plugins, which both threads read and extend
  PluginList plugins;
  PluginFolders folders;
  std::atomic<bool> developerMode{false};
  // The lines any connection can cause (PluginLog.h).
  mutable platform_log::LogRateLimiter connectionLines{platform_log::LogRateLimiter::kDefaultInterval,
                                                     plugin_log::hostClock(clock)};

  RegisteredPluginList registeredPlugins;
  std::shared_ptr<MacVaridivoWrapper> renderer;
  PluginManager::EventHandler* eventHandler = nullptr;
  CAdobeIllustratorGarbageCollector illustratorCleanup;
  std::thread::id mainThread = std::this_thread::get_id();
  std::string foregroundPath;
  std::uint32_t foregroundProcessId = 0;
  std::uint32_t lastDialModelId = kDialModelId;
  std::uint32_t lastDialUnitId = 0;
  bool vantorTouching = false;
  bool overlayDismissed = false;
};
