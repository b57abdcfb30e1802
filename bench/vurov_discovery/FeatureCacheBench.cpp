// Writing and reading a feature-cache file of 256 answers: the whole write (document,
// temporary file, sync, rename) and the whole read (file, parse, merge).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/FeatureCache.h"

namespace {

constexpr uint32_t kPid = 0xC1;
constexpr uint32_t kSwid = 1;
// A hidraw node of the suite's own vendor id.
std::string nodePath() {
  // The expanded path has 75 characters for an id of up to four hex digits, so it fits the 96
  // bytes with its terminator.
  char path[96];
  std::snprintf(path, sizeof path, "/sys/devices/pci0000:00/usb1/1-2/1-2:1.2/0003:%04X:C1C1.0004/hidraw/hidraw3",
                static_cast<unsigned>(CORV_VENDOR_ID));
  return path;
}
const std::string kPath = nodePath();

// A temporary directory for one benchmark run. Declare it before the cache that uses it: locals
// are destroyed in reverse order, so the directory is removed only after the cache is gone.
struct Folder {
  Folder() {
    char pattern[] = "/tmp/featurecache-bench-XXXXXX";
    path = std::string(::mkdtemp(pattern)) + "/";
  }
  ~Folder() { std::filesystem::remove_all(path); }
  std::string path;
};

// The index is split over bytes 2 and 4, low byte first, so commands stay distinct beyond 255:
// entry 2 gives 02 and 00, entry 258 gives 02 and 01.
void fill(vurov::FeatureCache& cache, int entries) {
  for (int i = 0; i < entries; ++i) {
    std::vector<vurov::Byte> command{0x10, 0x01, static_cast<vurov::Byte>(i), 0x11, static_cast<vurov::Byte>(i >> 8), 0, 0};
    std::vector<vurov::Byte> response(20, static_cast<vurov::Byte>(i));
    response[0] = 0x11;
    response[3] = 0x11;
    cache.store(command, response, kSwid);
  }
}

void BM_CacheFileWrite(benchmark::State& state) {
  Folder folder;
  vurov::FirmwareText fw;
  fw.set("0QZX120300411A2B3C4D");
  vurov::FeatureCache cache(kPid, kPath, false, fw, {});
  cache.persistent_data_directory(folder.path);
  fill(cache, static_cast<int>(state.range(0)));
  for (auto _ : state) cache.perform_cache_write();
}
BENCHMARK(BM_CacheFileWrite)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_CacheFileRead(benchmark::State& state) {
  Folder folder;
  {
    // This cache ends with its block, so the timed loop shares no cache object with the writer,
    // only the file.
    vurov::FirmwareText fw;
    fw.set("0QZX120300411A2B3C4D");
    vurov::FeatureCache cache(kPid, kPath, false, fw, {});
    cache.persistent_data_directory(folder.path);
    fill(cache, static_cast<int>(state.range(0)));
    cache.perform_cache_write();
  }
  for (auto _ : state) {
    vurov::FirmwareText fw;
    vurov::FeatureCache cache(kPid, kPath, false, fw, {});
    cache.persistent_data_directory(folder.path);
    // An entry lost in loading would make the read look faster, so a count other than the one
    // stored ends the run with an error.
    if (cache.size() != static_cast<size_t>(state.range(0))) {
      state.SkipWithError("the cache file did not load whole");
      break;
    }
  }
}
BENCHMARK(BM_CacheFileRead)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace
