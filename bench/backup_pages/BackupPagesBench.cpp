// The overview's work on a list reply: 500 backup paths of the agent (of one computer, a
// tenth of them of another model or platform) to the sorted entries of one device model.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "Mac/PreferencePane/Backup/BackupList.h"

namespace {

std::string pathList(int count) {
  std::string json = "[";
  for (int i = 0; i < count; ++i) {
    char path[160];
    const char* platform = i % 20 == 7 ? "Windows" : "Linux";
    const char* model = i % 20 == 13 ? "6b012" : "6b01d";
    std::snprintf(path, sizeof path, "\"/%s/12.6/C%d/%s/0/2022%02d%02dT%02d%02d00Z/Studio-%d::Quillmere::QM-%d::\"",
                  platform, i % 3, model, 1 + i % 12, 1 + i % 28, i % 24, i % 60, i, i % 9);
    json += (i ? "," : "") + std::string(path);
  }
  return json + "]";
}

void BM_BackupListToRows(benchmark::State& state) {
  const std::string json = pathList(static_cast<int>(state.range(0)));
  std::size_t rows = 0;
  for (auto _ : state) {
    const auto entries = prefpane::BackupList::entriesFromPathList(json, 0x6B01D, {});
    rows = entries ? entries->size() : 0;
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_BackupListToRows)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
