// The account front's listing of backups: 500 listed paths as the automatic backups read them;
// a first-backup pass over ten connected devices without backups, in this process over the
// in-process clients of the account tests.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "Mac/Daemon/account/QBSSOBackups.h"
#include "Mac/Daemon/account/tests/AccountFrontRig.h"
#include "Mac/Daemon/Utils/AgentLog.h"

namespace {

std::string listingOf(int paths) {
  std::string listing = "[";
  for (int i = 0; i < paths; ++i) {
    char path[160];
    std::snprintf(path, sizeof path, "%s\"/%s/12/c0ffee%02d/%x/0/202611%02dT%02d%02d00Z/quill-desk.local::Quillmere::QM-7::\"",
                  i ? "," : "", i % 5 ? "Linux" : "Windows", i % 7, 0x4082 + i % 10, 1 + i % 28, i % 24, i % 60);
    listing += path;
  }
  return listing + "]";
}

void BM_BackupsListParse(benchmark::State& state) {
  const std::string listing = listingOf(500);
  for (auto _ : state) benchmark::DoNotOptimize(agent::QBSSOBackups::recordsOfListing(listing));
}
BENCHMARK(BM_BackupsListParse);

// From the pass's start to its last device counted: the listing, ten stores through the
// backup orchestrator and their replies.
void BM_FirstTimeBackupPass(benchmark::State& state) {
  agent::setAgentLogLevel(0);  // the pass, not the writing of its trace to the terminal
  agent::testing::AccountFrontRig rig;
  for (std::uint32_t i = 0; i < 10; ++i) rig.devices.push_back({"Quill Device", 0x4082 + i, i + 1});
  rig.getInfo();  // a verified account
  for (auto _ : state) {
    rig.data.stored.clear();
    rig.backups->backupDevicesAsNeeded();
    rig.loop.runUntilIdle();
    if (rig.data.stored.size() != 10 || rig.backups->performingFirstTimeBackup()) {
      state.SkipWithError("the pass did not store ten backups");
      break;
    }
  }
}
BENCHMARK(BM_FirstTimeBackupPass);

}  // namespace
