#include "Mac/Daemon/actions/ActionPlatform.h"

#include <deque>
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

// The latest recorded no-ops, oldest first: a running agent records one per press of an
// unavailable task, so only the last kMaxRecordedNoOps are kept.
std::deque<std::string>& noOps() {
  static std::deque<std::string> list;
  return list;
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

void recordNoOp(const char* tag, std::string_view what) {
  const std::string text(what);
  corv::trace(tag, 2, "%s: not available on this desktop", text.c_str());
  std::lock_guard lock(platformMutex());
  noOps().push_back(text);
  if (noOps().size() > kMaxRecordedNoOps) noOps().pop_front();
}

std::vector<std::string> recordedNoOps() {
  std::lock_guard lock(platformMutex());
  return {noOps().begin(), noOps().end()};
}

void clearRecordedNoOps() {
  std::lock_guard lock(platformMutex());
  noOps().clear();
}
