// The plug-in installer's copy of an unpacked extension of 500 files (no extension manager
// tool, so the fallback copy) over the one installed before, with the ownership walk and
// the swap into place:
//   InstallExtension500Files       the whole install through the installer's operation
//   PlainCopy500FilesFloor         the same tree copied with std::filesystem alone, the
//                                  floor the first is read against (as a ratio)

#include <benchmark/benchmark.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Plugsetter/Plugsetter/PlugIns.h"

namespace {

namespace fs = std::filesystem;

struct BenchRoot {
  fs::path root;
  plugsetter::PlugsetterTable table;

  BenchRoot() {
    std::string pattern = (fs::temp_directory_path() / "corv-plugsetter-bench-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    table.owner = ::getpwuid(::getuid())->pw_name;
    table.group = ::getgrgid(::getgid())->gr_name;
    table.extensionManager = root / "no-tool";
    table.extensionUnpacked = root / "source/CorvBrivelAdobe";
    table.extensionFolder = root / "extensions/CorvBrivelAdobe";
    table.extensionMarker = "META-INF/signatures.xml";
    table.extensionName = "CorvBrivelAdobe";
    for (int i = 0; i < 500; ++i) {
      const fs::path file = table.extensionUnpacked / ("folder" + std::to_string(i % 20)) / ("file" + std::to_string(i));
      fs::create_directories(file.parent_path());
      std::ofstream(file) << std::string(2048, 'x');
    }
    fs::create_directories(table.extensionFolder.parent_path());
  }
  ~BenchRoot() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

void InstallExtension500Files(benchmark::State& state) {
  BenchRoot bench;
  std::ostringstream out;
  plugsetter::PlugIns plugIns(bench.table, out);
  for (auto _ : state) {
    if (plugIns.copyPlugInFiles(bench.table.extensionUnpacked, bench.table.extensionFolder) != 0) {
      state.SkipWithError("the copy failed");
      break;
    }
  }
}
BENCHMARK(InstallExtension500Files)->Unit(benchmark::kMillisecond)->UseRealTime();

void PlainCopy500FilesFloor(benchmark::State& state) {
  BenchRoot bench;
  for (auto _ : state) {
    std::error_code ec;
    fs::remove_all(bench.table.extensionFolder, ec);
    fs::copy(bench.table.extensionUnpacked, bench.table.extensionFolder, fs::copy_options::recursive, ec);
    if (ec) {
      state.SkipWithError("the copy failed");
      break;
    }
  }
}
BENCHMARK(PlainCopy500FilesFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
