#include "Mac/Daemon/actions/ActionPlatform.h"

#include <mutex>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Platform/clipboard/X11Clipboard.h"
#include "Platform/desktop/Login1SessionLock.h"
#include "Platform/desktop/NotificationsDoNotDisturb.h"
#include "Platform/desktop/SpawnLauncher.h"
#include "Platform/desktop/SessionDesktop.h"
#include "Platform/desktop/IBusInputSources.h"
#include "Platform/desktop/XkbInputSources.h"

namespace {

std::mutex& platformMutex() {
  static std::mutex mutex;
  return mutex;
}

ActionPlatform& installed() {
  static ActionPlatform platform;
  return platform;
}

const ActionPlatform& systemPlatform() {
  static const ActionPlatform platform{std::make_shared<desktop::SpawnLauncher>(),
                                       desktop::makeWorkspace(desktop::SessionEnvironment::fromEnvironment()),
                                       std::make_shared<desktop::Login1SessionLock>(),
                                       std::make_shared<desktop::PreferredInputSources>(
                                           std::make_shared<desktop::IBusInputSources>(),
                                           std::make_shared<desktop::XkbInputSources>()),
                                       std::make_shared<desktop::NotificationsDoNotDisturb>(),
                                       std::make_shared<clipboard::X11Clipboard>(),
                                       nullptr};
  return platform;
}

}  // namespace

ActionPlatform ActionPlatform::current() {
  std::lock_guard lock(platformMutex());
  ActionPlatform platform = installed();
  const ActionPlatform& system = systemPlatform();
  if (!platform.launcher) platform.launcher = system.launcher;
  if (!platform.workspace) platform.workspace = system.workspace;
  if (!platform.sessionLock) platform.sessionLock = system.sessionLock;
  if (!platform.inputSources) platform.inputSources = system.inputSources;
  if (!platform.doNotDisturb) platform.doNotDisturb = system.doNotDisturb;
  if (!platform.clipboard) platform.clipboard = system.clipboard;
  if (!platform.screenshots) platform.screenshots = system.screenshots;
  return platform;
}

void ActionPlatform::install(ActionPlatform platform) {
  std::lock_guard lock(platformMutex());
  installed() = std::move(platform);
}
