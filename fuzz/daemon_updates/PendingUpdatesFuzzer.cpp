// A PendingUpdates.xml from outside: read by the record file (iterate, insert, modify,
// pop) and by the update manager's pending policy (is anything pending, announce,
// install a pass, skip). The updater is absent, so no process starts.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "Mac/Daemon/updates/CSoftwareUpdaterMgr.h"
#include "Mac/Daemon/updates/UINotificationMgr.h"
#include "Mac/Daemon/updates/PendingUpdates.h"
#include "Mac/Daemon/updates/RunNotificationHistory.h"

namespace {

namespace fs = std::filesystem;
using namespace Corvane::KDeviceMgr::KUpdater;
using Records::PendingUpdates::tagOfRecord;

const fs::path& folder() {
  static const fs::path made = [] {
    std::string pattern = (fs::temp_directory_path() / "corv-fuzz-pending-XXXXXX").string();
    return fs::path(::mkdtemp(pattern.data()));
  }();
  return made;
}

void place(const std::uint8_t* data, std::size_t size) {
  std::ofstream(folder() / "PendingUpdates.xml", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  place(data, size);
  {
    Records::PendingUpdates::PendingUpdates file(folder());
    tagOfRecord record;
    for (bool more = file.FirstRecord(record); more; more = file.NextRecord(record)) (void)record.name.size();
    file.ModifyRecord([](const tagOfRecord& r) { return r.rank == -1; }, [](tagOfRecord& r) { r.status = 2; });
    tagOfRecord added;
    added.name = "corvmgr";
    added.version = "10.27";
    added.extension = "zip";
    file.InsertRecord(added, true);
    while (file.PopRecord(record)) {
    }
  }
  place(data, size);
  RunNotificationHistory history;
  CSoftwareUpdaterMgr::Services services;
  services.notificationHistory = &history;
  services.updaterPath = (folder() / "no-updater").string();
  services.updatesFolder = folder();
  CSoftwareUpdaterMgr manager("", services,
                              std::make_shared<Corvane::KDeviceMgr::UI::Notifications::UINotificationMgr>());
  (void)manager.CheckForPendingPackages();
  manager.NotifyPendingUpdates();
  manager.InstallPendingPackages();
  for (std::uint32_t id = 1; id <= 4; ++id) manager.ProcessUpdateResult(CSoftwareUpdaterMgr::InstallUpdate, id, 4, 7);
  (void)manager.SkipPendingPackages();
  return 0;
}
