// The update client: a find among 1,000 pending records, and an updater result handled
// with 100 sessions open and 200 pending records on file.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "Mac/Daemon/updates/CSoftwareUpdaterMgr.h"
#include "Mac/Daemon/updates/PendingUpdates.h"
#include "Mac/Daemon/updates/RunNotificationHistory.h"

namespace {

namespace fs = std::filesystem;
using namespace Corvane::KDeviceMgr::KUpdater;
using Records::PendingUpdates::tagOfRecord;

struct Folder {
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "corv-bench-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~Folder() { fs::remove_all(path); }
  fs::path path;
};

void fill(const fs::path& folder, int count) {
  Records::PendingUpdates::PendingUpdates file(folder);
  for (int i = 0; i < count; ++i) {
    tagOfRecord record;
    record.name = "product" + std::to_string(i);
    record.version = "1." + std::to_string(i);
    record.extension = "zip";
    record.rank = i % 2 ? 0 : -1;
    file.InsertRecord(record, false);
  }
}

void BM_FindAmongAThousandRecords(benchmark::State& state) {
  Folder folder;
  fill(folder.path, 1000);
  Records::PendingUpdates::PendingUpdates file(folder.path);
  tagOfRecord found;
  for (auto _ : state) {
    bool hit = file.FirstRecord(found, [](const tagOfRecord& r) { return r.name == "product999"; });
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_FindAmongAThousandRecords);

void BM_ProcessUpdateResult(benchmark::State& state) {
  Folder folder;
  fill(folder.path, 200);
  RunNotificationHistory history;
  CSoftwareUpdaterMgr::Services services;
  services.notificationHistory = &history;
  services.updaterPath = (folder.path / "no-updater").string();  // sessions without processes
  services.updatesFolder = folder.path;
  CSoftwareUpdaterMgr manager("", services);
  for (std::uint64_t id = 0; id < 100; ++id) manager.DownloadFirmwarePackage(true, 0x4000 + id, "1.0", 2, false);
  std::uint32_t session = 0;
  for (auto _ : state) {
    // "In progress" keeps every session open and writes a history line.
    manager.ProcessUpdateResult(CSoftwareUpdaterMgr::DownloadUpdate, session % 100 + 1, 5, 0);
    ++session;
  }
}
BENCHMARK(BM_ProcessUpdateResult);

}  // namespace
