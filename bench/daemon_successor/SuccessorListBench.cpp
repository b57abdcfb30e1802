// The successor product's device list as a list change re-reads it: 200 entries, signed
// with a key of the bench's own, checked against the trusted key and filtered through a
// cross-supported map of 200 keys; beside it, in the same run, the bare read of the same
// JSON (the floor), and the ratio as a counter.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"
#include "Mac/Daemon/campaigns/QBVelmoraCrossSupportedDevicesManager.h"
#include "Mac/Daemon/campaigns/QBVelmoraDeviceManager.h"
#include "testing/SigningKey.h"

namespace {

void write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void RescanOf200EntryList(benchmark::State& state) {
  char pattern[] = "/tmp/corvane-successor-bench-XXXXXX";
  const std::filesystem::path root = mkdtemp(pattern);
  const auto shared = root / "opt/velmora/SharedSupport";
  std::filesystem::create_directories(shared);
  std::filesystem::create_directories(root / "share/applications");
  std::filesystem::create_directories(root / "CorvVelmora");
  write(root / "share/applications/com.corvane.Velmora.desktop",
        "[Desktop Entry]\nType=Application\nName=Velmora\nExec=" + (root / "opt/velmora/velmora").string() + "\n");
  std::string list = "[", map = "{";
  for (int i = 0; i < 200; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "%X", 0xB100 + i);
    list += std::string(i ? "," : "") + "\"" + id + "\"";
    map += std::string(i ? "," : "") + "\"" + id + "\":" + (i % 2 ? "true" : "false");
  }
  list += "]";
  map += "}";
  corv::testing::SigningKey key;
  key.writePublicKey(root / "public.pem");
  write(shared / "Excluded_Devices.json", list);
  write(shared / "Excluded_Devices.sig", key.sign(list));
  write(root / "CorvVelmora/CrossSupportedDevices.json", map);

  // The list is read from files alone: a facade without a library.
  vurov::CVurov noLibrary([] { return std::shared_ptr<vurov::IDeviceManager>(); });
  QBVelmoraDeviceManager::Environment environment;
  environment.facade = &noLibrary;
  environment.bundle.desktopEntryId = "com.corvane.Velmora.desktop";
  environment.bundle.machineDataDirectories = {root / "share"};
  environment.publicKey = root / "public.pem";
  environment.keyTrust = {::getuid(), root};
  environment.settingsFolder = root / "CorvVelmora";
  QBVelmoraCrossSupportedDevicesManager cross(root / "CorvVelmora");
  QBVelmoraDeviceManager manager(std::move(environment));
  manager.setupCrossSupportDeviceManager(&cross);
  if (!manager.velmoraDevices() || manager.velmoraDevices()->size() != 100) {
    state.SkipWithError("the list was not read");
    return;
  }
  double rescanSeconds = 0, floorSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(manager.readVelmoraDevicesListFile(true));
    const auto read = std::chrono::steady_clock::now();
    state.PauseTiming();
    rescanSeconds += std::chrono::duration<double>(read - start).count();
    const auto floorStart = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(JSON::loadArrayFromJSONFile((shared / "Excluded_Devices.json").string()));
    floorSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - floorStart).count();
    state.ResumeTiming();
  }
  if (floorSeconds > 0) state.counters["bare_reads"] = rescanSeconds / floorSeconds;
  std::filesystem::remove_all(root);
}
BENCHMARK(RescanOf200EntryList)->Unit(benchmark::kMillisecond);

}  // namespace
