/*
 * Keeps one process-wide manager slot; while it is empty, callers reach a built-in instance whose
 * switch state survives installs and removals.
 */
#include "Mac/Daemon/assignments/plugins/PluginManager.h"

namespace {

std::shared_ptr<PluginManager>& installed() {
  static std::shared_ptr<PluginManager> manager;
  return manager;
}

}  // namespace

PluginManager& PluginManager::sharedInstance() {
  static PluginManager own;
  const auto& manager = installed();
  return manager ? *manager : own;
}

void PluginManager::install(std::shared_ptr<PluginManager> manager) { installed() = std::move(manager); }
