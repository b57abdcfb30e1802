#pragma once
// The plug-ins registered now, in registration order; native plug-ins are in the same list.
// Each lookup answers the first match in list order, or null. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CrossPlatform/plugin_manager/src/GUID.h"
#include "CrossPlatform/plugin_manager/src/RegisteredPlugin.h"

class RegisteredPluginList {
 public:
  using Ptr = std::shared_ptr<RegisteredPlugin>;
  using Predicate = std::function<bool(const Ptr&)>;

  void Append(Ptr plugin) { plugins_.push_back(std::move(plugin)); }
  Ptr Find(const Predicate& predicate) const;
  Ptr FindBySessionGUID(const GUID& sessionGUID) const;
  Ptr FindByPluginGUID(const GUID& pluginGUID) const;
  // Executable paths are compared exactly (case counts).
  Ptr FindByExecutablePath(const std::string& path) const;
  Ptr FindByPluginGUIDandApplication(const GUID& pluginGUID, const std::string& path) const;
  // An entry with the process id; only when there is none, one with the path.
  Ptr FindByProcessIdentifierOrExecutablePath(std::uint32_t processId, const std::string& path) const;
  // The first plug-in that lives inside the agent, or null.
  Ptr FirstNative() const;
  // Removes that entry (compared by identity); false when it is not in the list.
  bool Remove(const Ptr& plugin);
  void Clear() { plugins_.clear(); }
  bool empty() const { return plugins_.empty(); }
  std::size_t size() const { return plugins_.size(); }
  const std::vector<Ptr>& entries() const { return plugins_; }

 private:
  std::vector<Ptr> plugins_;
};
