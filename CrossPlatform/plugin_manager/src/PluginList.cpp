#include "CrossPlatform/plugin_manager/src/PluginList.h"

#include <algorithm>

PluginList::const_iterator PluginList::Find(const Predicate& predicate) const {
  return std::find_if(begin(), end(), predicate);
}

PluginList::iterator PluginList::Find(const Predicate& predicate) { return std::find_if(begin(), end(), predicate); }

PluginList::const_iterator PluginList::FindByPluginName(const std::string& name) const {
  return Find([&](const IPlugin::Ptr& plugin) { return plugin->PluginName() == name; });
}

PluginList::const_iterator PluginList::FindByPluginGUID(const GUID& guid) const {
  return Find([&](const IPlugin::Ptr& plugin) { return plugin->PluginGUID() == guid; });
}

PluginList::iterator PluginList::FindByPluginGUID(const GUID& guid) {
  return Find([&](const IPlugin::Ptr& plugin) { return plugin->PluginGUID() == guid; });
}

PluginList::const_iterator PluginList::FindByExecutablePath(const std::string& path, bool allowUnsigned) const {
  return Find([&](const IPlugin::Ptr& plugin) {
    return plugin->HasExecutablePath(path) && (allowUnsigned || plugin->isWhiteListed());
  });
}
