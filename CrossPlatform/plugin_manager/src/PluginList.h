#pragma once
// The host's installed packages, in the order they were added.

#include <functional>
#include <vector>

#include "CrossPlatform/plugin_manager/src/IPlugin.h"

class PluginList : public std::vector<IPlugin::Ptr> {
 public:
  using Predicate = std::function<bool(const IPlugin::Ptr&)>;

  // The first package the predicate holds for, or end().
  const_iterator Find(const Predicate& predicate) const;
  iterator Find(const Predicate& predicate);
};
