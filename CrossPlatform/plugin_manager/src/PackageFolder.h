#pragma once
// The folder of one package: the plug-ins folder's components (split at "/" and "\"), "/"
// in front and the GUID's text behind, so the folder is always absolute. Paths inside it are
// joined from components with one "/" between them and none at the end.

#include <string>
#include <vector>

#include "CrossPlatform/plugin_manager/src/GUID.h"

class PackageFolder {
 public:
  PackageFolder(const GUID& guid, const std::string& pluginsFolder);

  // The package folder itself, or the path of the given components inside it.
  std::string Path(const std::vector<std::string>& inside = {}) const;

  static constexpr const char* kManifest = "Manifest";
  static constexpr const char* kGallery = "Gallery";
  static constexpr const char* kLanguages = "Languages";

 private:
  std::vector<std::string> components_;
};
