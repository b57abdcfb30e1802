// Plug-in packages: loading a version 2 package, checking its signature, the ratchet query
// asked on every dial report, and resolving an application path through a chain of links, done on every path
// query.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <list>
#include <string>

#include "CrossPlatform/plugin_manager/src/PluginPaths.h"
#include "CrossPlatform/plugin_manager/src/PluginSecurity.h"
#include "CrossPlatform/plugin_manager/src/PluginV2.h"
#include "testing/SigningKey.h"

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

const GUID kGUID = GUID::FromString("0b6e7a52-3c1d-4e2f-9a8b-7c6d5e4f3a21");

// A package with four models, each with a defaults file and a tools file of 20 tools.
void writePackage(const std::string& pluginsFolder) {
  const std::filesystem::path manifest = std::filesystem::path(pluginsFolder) / kGUID.ToString() / "Manifest";
  std::filesystem::create_directories(manifest);
  std::ofstream(manifest / "info.json") << R"({"info": {"name": "Sketcher", "api_version": "2.0"}})";
  std::string tools = R"({"tools": [)";
  for (int tool = 0; tool < 20; ++tool)
    tools += std::string(tool ? "," : "") + R"({"name": "Tool)" + std::to_string(tool) +
             R"(", "tool_options": [{"name": "Size", "ratchet_enabled": true}, {"name": "Flow", "ratchet_enabled": false}]})";
  tools += R"(], "tasks": []})";
  for (const char* model : {"6b350", "b023", "b034", "4082"}) {
    std::ofstream(manifest / (std::string("defaults_") + model + ".json")) << R"({"control_ids": []})";
    std::ofstream(manifest / (std::string("tools_") + model + ".json")) << tools;
  }
}

void BM_PluginV2Load(benchmark::State& state) {
  BenchFolder folder;
  writePackage(folder.root);
  for (auto _ : state) benchmark::DoNotOptimize(PluginV2(kGUID, folder.root).GetSupportedDevices());
}
BENCHMARK(BM_PluginV2Load);

void BM_RatchetModeQuery(benchmark::State& state) {
  BenchFolder folder;
  writePackage(folder.root);
  const PluginV2 plugin(kGUID, folder.root);
  for (auto _ : state) benchmark::DoNotOptimize(plugin.RatchetMode(0x6B350, "Tool19", "Flow"));
}
BENCHMARK(BM_RatchetModeQuery);


// The nine manifests of the package above, signed by a key of the benchmark's own.
void BM_VerifyPackage(benchmark::State& state) {
  BenchFolder folder;
  writePackage(folder.root);
  const std::string manifest = folder.root + "/" + kGUID.ToString() + "/Manifest";
  std::list<std::string> files;
  std::vector<std::uint8_t> bytes;
  PluginSecurity::GetSortedFiles(manifest + "/*.json", files);
  PluginSecurity::ReadFilesToBuffer(files, bytes);
  const corv::testing::SigningKey key;
  key.writePublicKey(folder.root + "/public.pem");
  std::ofstream(manifest + "/manifest.sig") << key.sign(std::string(bytes.begin(), bytes.end()));
  for (auto _ : state)
    benchmark::DoNotOptimize(
        PluginSecurity::VerifyFiles(manifest + "/*.json", manifest + "/manifest.sig", folder.root + "/public.pem"));
}
BENCHMARK(BM_VerifyPackage);

}  // namespace
