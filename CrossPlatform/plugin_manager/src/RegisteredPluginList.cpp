/*
 * Searches the registrations linearly, with the lookups built on Find and differing only in their
 * predicate. Results are shared pointers, so a record a caller has found stays alive even if it is
 * removed from the list meanwhile. The predicates dereference entries unchecked, so a null pointer
 * must never be appended.
 */
#include "CrossPlatform/plugin_manager/src/RegisteredPluginList.h"

#include <algorithm>

#include "CrossPlatform/plugin_manager/src/RegisteredNativePlugin.h"

RegisteredPluginList::Ptr RegisteredPluginList::Find(const Predicate& predicate) const {
  const auto found = std::find_if(plugins_.begin(), plugins_.end(), predicate);
  return found == plugins_.end() ? nullptr : *found;
}

RegisteredPluginList::Ptr RegisteredPluginList::FindBySessionGUID(const GUID& sessionGUID) const {
  return Find([&](const Ptr& plugin) { return plugin->SessionGUID() == sessionGUID; });
}

RegisteredPluginList::Ptr RegisteredPluginList::FindByPluginGUID(const GUID& pluginGUID) const {
  return Find([&](const Ptr& plugin) { return plugin->PluginGUID() == pluginGUID; });
}

RegisteredPluginList::Ptr RegisteredPluginList::FindByExecutablePath(const std::string& path) const {
  return Find([&](const Ptr& plugin) { return plugin->ExecutablePath() == path; });
}

RegisteredPluginList::Ptr RegisteredPluginList::FindByPluginGUIDandApplication(const GUID& pluginGUID,
                                                                             const std::string& path) const {
  return Find([&](const Ptr& plugin) { return plugin->PluginGUID() == pluginGUID && plugin->ExecutablePath() == path; });
}

RegisteredPluginList::Ptr RegisteredPluginList::FindByProcessIdentifierOrExecutablePath(std::uint32_t processId,
                                                                                      const std::string& path) const {
  // The whole list is searched by process id before any path is looked at. With entries (10, "/a")
  // and (20, "/b"), asking for (20, "/a") gives the second, and (30, "/a") falls back to the
  // first.
  if (auto byProcess = Find([&](const Ptr& plugin) { return plugin->PID() == processId; })) return byProcess;
  return FindByExecutablePath(path);
}

bool RegisteredPluginList::Remove(const Ptr& plugin) {
  const auto found = std::find(plugins_.begin(), plugins_.end(), plugin);
  if (found == plugins_.end()) return false;
  // Erasing keeps the order of the rest, on which first-match lookups depend.
  plugins_.erase(found);
  return true;
}

RegisteredPluginList::Ptr RegisteredPluginList::FirstNative() const {
  // The test is on the record's type, so a native record holding no object still counts.
  return Find([](const Ptr& plugin) { return dynamic_cast<const RegisteredNativePlugin*>(plugin.get()) != nullptr; });
}
