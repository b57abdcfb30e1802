/*
 * Builds a package's absolute path from stored components, so callers add names without handling
 * separators themselves.
 */
#include "CrossPlatform/plugin_manager/src/PackageFolder.h"

#include "CrossPlatform/plugin_manager/src/PluginPaths.h"

PackageFolder::PackageFolder(const GUID& guid, const std::string& pluginsFolder) {
  components_.push_back("/");
  for (std::string& component : split(pluginsFolder, "/\\")) components_.push_back(std::move(component));
  components_.push_back(guid.ToString());
}

std::string PackageFolder::Path(const std::vector<std::string>& inside) const {
  std::string path;
  auto append = [&path](const std::string& component) {
    // The leading "/" already ends in a slash, so "/", "opt" and "plugins" give "/opt/plugins",
    // not "//opt/plugins".
    if (!path.empty() && path.back() != '/') path += '/';
    path += component;
  };
  for (const std::string& component : components_) append(component);
  for (const std::string& component : inside) append(component);
  return path;
}
