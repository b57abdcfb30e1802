#pragma once
// Where the plug-in installer takes the plug-ins from and where it puts them: a JSON
// table, root's (/etc/corvane/plugsetter.json), instead of paths fixed in the program.
// Every path in it is absolute in the layout the creative applications expect; the
// installer resolves it below its root ("/" on a real system, a folder in tests). The
// user's Lightroom module is a path below the user's home folder.
//
//   {"owner": "root", "group": "root", "mode": "0755",
//    "extensionManager": ..., "extensionPackage": ..., "extensionUnpacked": ...,
//    "extensionFolder": ..., "extensionMarker": "META-INF/signatures.xml",
//    "extensionName": "CorvBrivelAdobe",
//    "illustratorModules": {"upTo2019": ..., "from2020": ...},
//    "illustrator": [{"year": 2017, "pluginsFolder": ..., "module": "upTo2019"}, ...],
//    "lightroomSource": ..., "lightroomTarget": ..., "lightroomPlaces": [...],
//    "userLightroomModule": ".local/share/Adobe/Lightroom/Modules/CorvBrivelLr.lrplugin"}

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/plist/Result.h"

namespace plugsetter {

inline constexpr const char* kTablePath = "/etc/corvane/plugsetter.json";
// Where the package installs the plug-in installer (the path its polkit action names).
inline constexpr const char* kPlugsetterPath = "/usr/libexec/corvane/Plugsetter";

struct IllustratorRow {
  int year = 0;
  std::filesystem::path pluginsFolder;
  std::filesystem::path module;  // the source module this year's Illustrator loads
};

struct PlugsetterTable {
  std::string owner;
  std::string group;
  mode_t mode = 0755;
  std::filesystem::path extensionManager;
  std::filesystem::path extensionPackage;
  std::filesystem::path extensionUnpacked;
  std::filesystem::path extensionFolder;
  std::filesystem::path extensionMarker;  // relative to the extension folder
  std::string extensionName;
  std::vector<IllustratorRow> illustrator;
  std::filesystem::path lightroomSource;
  std::filesystem::path lightroomTarget;
  std::vector<std::filesystem::path> lightroomPlaces;  // every place a module may be removed from
  std::filesystem::path userLightroomModule;           // relative to the home folder

  // Every absolute path of the table moved below `root`.
  void placeBelow(const std::filesystem::path& root);

  static plist::Result<PlugsetterTable> load(const std::filesystem::path& file);
};

}  // namespace plugsetter
