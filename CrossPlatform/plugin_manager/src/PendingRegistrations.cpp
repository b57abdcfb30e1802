/*
 * Keeps the set of registrations in progress, keyed by plug-in GUID and process id together, with
 * each public method holding the same mutex while it works. A record blocks an equal one until
 * Remove or Clear takes it out.
 */
#include "CrossPlatform/plugin_manager/src/PendingRegistrations.h"

#include <functional>
#include <string>

#include "CrossPlatform/plugin_manager/src/PluginLog.h"

using plugin_log::kUntagged;

std::size_t hashRegistrationInfo::operator()(const RegistrationInfo& info) const {
  return std::hash<std::string>()(info.pluginGUID.ToString()) ^ static_cast<std::size_t>(info.processId);
}

bool PendingRegistrations::AddPendingRegistration(const RegistrationInfo& info) {
  std::lock_guard lock(mutex_);
  // Lookup and insertion share one lock, so of two threads adding equal records exactly one gets
  // true.
  if (pending_.count(info) != 0) {
    PLUGIN_LOG(kUntagged, 1, "We already have a pending registration for plugin: %s",
               info.pluginGUID.ToString().c_str());
    return false;
  }
  pending_.insert(info);
  PLUGIN_LOG(kUntagged, 2, "Adding pending registration for plugin: %s", info.pluginGUID.ToString().c_str());
  return true;
}

void PendingRegistrations::Remove(const RegistrationInfo& info) {
  std::lock_guard lock(mutex_);
  pending_.erase(info);
}

void PendingRegistrations::Clear() {
  std::lock_guard lock(mutex_);
  pending_.clear();
}

std::size_t PendingRegistrations::size() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}
