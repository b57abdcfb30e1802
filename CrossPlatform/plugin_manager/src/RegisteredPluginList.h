#pragma once
// The plug-ins registered now, in registration order; native plug-ins are in the same list.
// Main thread only.

#include <memory>
#include <vector>

#include "CrossPlatform/plugin_manager/src/GUID.h"
#include "CrossPlatform/plugin_manager/src/RegisteredPlugin.h"

class RegisteredPluginList {
 public:
  using Ptr = std::shared_ptr<RegisteredPlugin>;

  void Append(Ptr plugin) { plugins_.push_back(std::move(plugin)); }
  // The first entry with that session (or plug-in) GUID, or null.
  Ptr FindBySessionGUID(const GUID& sessionGUID) const;
  Ptr FindByPluginGUID(const GUID& pluginGUID) const;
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
