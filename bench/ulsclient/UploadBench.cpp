// Uploading an events file of 50 MB to an HTTPS server in this process: renaming, the
// gzip stream while sending, and the server's reply.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "CrossPlatform/vurov/Source/CVurov.h"
#include "Platform/hid/SimulatedBackend.h"
#include "testing/https/MockHttpsServer.h"
#include "testing/https/TestCertificates.h"
#include "ulsclient/ClientParts.h"
#include "ulsclient/ClientSettings.h"
#include "ulsclient/ClientState.h"
#include "ulsclient/Debug.h"
#include "ulsclient/EventQueue.h"
#include "ulsclient/EventUpload.h"
#include "ulsclient/Registry.h"
#include "ulsclient/Seams.h"
#include "ulsclient/SystemData.h"
#include "ulsclient/Tunables.h"

namespace uls {
namespace {

constexpr std::size_t kEventsBytes = 50u << 20;

void BM_UploadFiftyMegabytes(benchmark::State& state) {
  char pattern[] = "/tmp/ulsclient-bench-XXXXXX";
  const std::filesystem::path root = ::mkdtemp(pattern);
  ::setenv("XDG_DATA_HOME", root.c_str(), 1);
  corv::testing::TestCertificateAuthority ca("ulsclient bench CA");
  corv::testing::TemporaryFile caFile(ca.certificatePem());
  corv::testing::MockHttpsServer server(ca.issueForLoopback());
  corv::testing::ScriptedReply ok;
  ok.body = "{}";
  server.reply("/events", ok);
  const ClientSettings settings{"127.0.0.1:" + std::to_string(server.port()), "BENCHBENCHBENCHBENCHBENCH", 15,
                                caFile.path()};
  hid::SimulatedBackend noDevices;
  vurov::CVurov library(noDevices);
  Seams seams = machineSeams(library);
  seams.systemRoot = (root / "no-system").string();
  seams.gatherDevices = [](nlohmann::json& data) { data["corv"] = {{"a", nlohmann::json::array()}}; };
  DebugStream debug;
  Tunables tunables;
  ClientState clientState;
  EventQueue queue(tunables, seams, debug);
  Registry registry(seams, tunables, clientState, queue, debug);
  SystemData systemData(seams, registry, debug);
  const ClientParts client{settings, debug, seams, tunables, clientState, queue, registry, systemData};
  const std::string events = GetHomeDir() + "ulsevents.json";
  std::string line;
  for (int n = 0; line.size() < kEventsBytes; ++n)
    line += R"({"client":"bench","evcat":"probe","evname":"event )" + std::to_string(n) +
            R"(","timestamp":"2026-12-19 18:00:00.000000","upload":"0b7e8a52-4c0f-4d7e-9a8b-1c2d3e4f5a6b"})" + "\n";
  for (auto _ : state) {
    state.PauseTiming();
    std::ofstream(events, std::ios::binary | std::ios::trunc) << line;
    state.ResumeTiming();
    if (!Upload(client, events).uploadNow()) state.SkipWithError("the upload was not delivered");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_UploadFiftyMegabytes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace uls
