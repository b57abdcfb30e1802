#pragma once
// Decides which class a package folder becomes: without "Manifest/info.json" a version 1
// Plugin; with it, by its "info"."api_version": below 2.0 a Plugin, from 2.0 up to below 2.1
// a PluginV2, anything else refused. Never returns an empty pointer.

#include <string>

#include "CrossPlatform/plugin_manager/src/IPlugin.h"
#include "CrossPlatform/plugin_manager/src/PluginFactoryException.h"

class PluginFactory {
 public:
  // Throws PluginFactoryException, the JSON reader's parse error for an "info.json" that is
  // not JSON, and whatever the chosen class's constructor throws.
  static IPlugin::Ptr CreatePlugin(GUID guid, const std::string& pluginsFolder);
};
