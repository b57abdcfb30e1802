#pragma once
// The plug-in installer's operations: the CEP extension that serves Photoshop,
// Illustrator, InDesign and Premiere Pro (through the extension manager tool, with a copy
// of the unpacked extension when the tool fails), the Illustrator module of every
// Illustrator year, the Lightroom module, and their removal. One result line per
// requested plug-in goes to `out`:
//   "\nnotification = " {"name": ..., "userInfo": {"PlugInGuid", "PlugsetterResult", "modelId"}}
// Everything copied is set to the table's mode, owner and group, links left as they are.
// Single-threaded: each tool run is waited for.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

#include "Mac/SetupCommon/PlugsetterTable.h"

namespace plugsetter {

class PlugIns {
 public:
  static constexpr int kSuccess = 0;
  static constexpr int kFailure = -1;

  // `table` with its paths already below the root.
  PlugIns(PlugsetterTable table, std::ostream& out);

  std::string notificationName;
  uint32_t modelId = 0;

  // The CEP extension, for the requested identifiers (each empty when not requested);
  // `upgradeCheck` refreshes an installed extension only and reports nothing.
  bool installPhotoShopPlugIn(bool upgradeCheck, const std::string& photoshop, const std::string& illustrator,
                              const std::string& inDesign, const std::string& premierePro);
  bool installLightRoomPlugIn(bool upgradeCheck, const std::string& lightroom);
  bool unInstallPhotoShopPlugIn();

  bool notifyOnBoarding(int result, const std::string& plugIn);
  // 0, -1 (no executable tool, or an ownership change that failed) or the tool's exit status.
  int runAdobeTool(const std::string& command, const std::string& operand);
  // 0 or -1. The copy is made beside `destination` and replaces it only once complete.
  int copyPlugInFiles(const std::filesystem::path& source, const std::filesystem::path& destination);
  int setPermissionAndOwner(const std::filesystem::path& path);
  void copyIllustratorAip(bool replace);
  bool copyIllustratorAipForYear(const IllustratorRow& row, bool replace);
  bool installLightRoomPlugin(bool replace, const std::filesystem::path& source, const std::filesystem::path& target);
  bool unInstallLightroomPlugInAtPath(const std::filesystem::path& module);
  bool unInstallLightroomPlugIn();

  const PlugsetterTable& table() const { return table_; }

 private:
  bool extensionInstalled() const;
  // Every item below `folder` (not the folder itself): the first failure ends the walk.
  int setPermissionAndOwnerBelow(const std::filesystem::path& folder);

  PlugsetterTable table_;
  std::ostream& out_;
  uid_t owner_ = static_cast<uid_t>(-1);
  gid_t group_ = static_cast<gid_t>(-1);
  bool ownerKnown_ = false;
};

}  // namespace plugsetter
