#pragma once
// The four things the updater can be asked to do with one package.

namespace Corvane::KDeviceMgr::KUpdater {

class ISoftwareUpdater {
 public:
  virtual ~ISoftwareUpdater() = default;
  virtual bool DownloadUpdate() = 0;
  virtual bool InstallUpdate() = 0;
  virtual bool CheckUpdate() = 0;
};

}  // namespace Corvane::KDeviceMgr::KUpdater
