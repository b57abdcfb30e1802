// Plug-in packages: resolving an application path through a chain of links, done on every
// path query.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "CrossPlatform/plugin_manager/src/PluginPaths.h"

namespace {

struct BenchFolder {
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) root = std::filesystem::canonical(pattern).string();
  }
  ~BenchFolder() {
    std::error_code ignored;
    if (!root.empty()) std::filesystem::remove_all(root, ignored);
  }
  std::string root;
};

void BM_ResolveSymlink(benchmark::State& state) {
  BenchFolder folder;
  std::filesystem::create_directories(folder.root + "/Real/Tool.app");
  std::filesystem::create_symlink(folder.root + "/Real/Tool.app", folder.root + "/Link2");
  std::filesystem::create_symlink("Link2", folder.root + "/Link1");
  std::filesystem::create_symlink("./Link1", folder.root + "/Link0");
  const std::string link = folder.root + "/Link0";
  for (auto _ : state) benchmark::DoNotOptimize(resolve_symlink(link));
}
BENCHMARK(BM_ResolveSymlink);

}  // namespace
