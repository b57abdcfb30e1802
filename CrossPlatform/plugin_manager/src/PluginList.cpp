#include "CrossPlatform/plugin_manager/src/PluginList.h"

#include <algorithm>

PluginList::const_iterator PluginList::Find(const Predicate& predicate) const {
  return std::find_if(begin(), end(), predicate);
}

PluginList::iterator PluginList::Find(const Predicate& predicate) { return std::find_if(begin(), end(), predicate); }
