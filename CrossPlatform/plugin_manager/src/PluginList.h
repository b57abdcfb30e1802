#pragma once
// The host's installed packages, in the order they were added. Each lookup answers the
// first match in list order, or end().

#include <functional>
#include <string>
#include <vector>

#include "CrossPlatform/plugin_manager/src/IPlugin.h"

class PluginList : public std::vector<IPlugin::Ptr> {
 public:
  using Predicate = std::function<bool(const IPlugin::Ptr&)>;

  const_iterator Find(const Predicate& predicate) const;
  iterator Find(const Predicate& predicate);
  const_iterator FindByPluginName(const std::string& name) const;
  const_iterator FindByPluginGUID(const GUID& guid) const;
  iterator FindByPluginGUID(const GUID& guid);
  // A package serving the path; one that is not white-listed only when `allowUnsigned`.
  const_iterator FindByExecutablePath(const std::string& path, bool allowUnsigned) const;
};
