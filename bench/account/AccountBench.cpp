// The account front's listing of backups: 500 listed paths as the automatic backups read them.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "Mac/Daemon/account/QBSSOBackups.h"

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

}  // namespace
