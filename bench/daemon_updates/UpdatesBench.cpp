// The update client: a find among 1,000 pending records, an updater result handled with
// 100 sessions open and 200 pending records on file, and an updater (the fake one) from
// its start to its end, the moment its results are all out (p50 and p99 of the runs).

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <filesystem>
#include <string>

#include "Mac/Common/OtherAdditions/Process.h"
#include "Mac/Daemon/updates/CSoftwareUpdaterMgr.h"
#include "Mac/Daemon/updates/UINotificationMgr.h"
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
  CSoftwareUpdaterMgr manager("", services,
                              std::make_shared<Corvane::KDeviceMgr::UI::Notifications::UINotificationMgr>());
  for (std::uint64_t id = 0; id < 100; ++id) manager.DownloadFirmwarePackage(true, 0x4000 + id, "1.0", 2, false);
  std::uint32_t session = 0;
  for (auto _ : state) {
    // "In progress" keeps every session open and writes a history line.
    manager.ProcessUpdateResult(CSoftwareUpdaterMgr::DownloadUpdate, session % 100 + 1, 5, 0);
    ++session;
  }
}
BENCHMARK(BM_ProcessUpdateResult);

void BM_UpdaterStartToEnd(benchmark::State& state) {
  Folder folder;
  ::setenv("CORV_FAKE_UPDATER_RECORD", (folder.path / "arguments").c_str(), 1);
  for (auto _ : state) {
    purvek::Process updater;
    updater.setApplicationPath(CORV_FAKE_UPDATER);
    updater.setArguments({"/contextId", "1", "/messageId", "0", "/prodName", "corvmgr"});
    if (!updater.createProcess() || !updater.waitForTermination()) state.SkipWithError("the fake updater did not run");
  }
}
double percentile(const std::vector<double>& runs, double share) {
  std::vector<double> sorted = runs;
  std::sort(sorted.begin(), sorted.end());
  return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(share * sorted.size()))];
}
BENCHMARK(BM_UpdaterStartToEnd)
    ->Iterations(20)
    ->Repetitions(25)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p50", [](const std::vector<double>& v) { return percentile(v, 0.50); })
    ->ComputeStatistics("p99", [](const std::vector<double>& v) { return percentile(v, 0.99); })
    ->Unit(benchmark::kMicrosecond);

}  // namespace
