// The cross-computer clipboard's costs: a 100 MiB file copied on one computer and pasted
// on another (two session managers in one process, packets carried between them on one
// loop, envelopes and all), and the capture and freeze of a folder of 10,000 files.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "CrossPlatform/travex/src/GlobalPacketEnvelope.h"
#include "Mac/Daemon/clipboard/TPCapturedFile.h"
#include "Mac/Daemon/clipboard/TPStagingFolders.h"
#include "Mac/Daemon/clipboard/TravexPasteboardSessionManager.h"
#include "Platform/clipboard/FileUriList.h"
#include "Platform/clipboard/MemoryClipboard.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path freshFolder() {
  char name[] = "/tmp/corv-clipboard-bench-XXXXXX";
  return mkdtemp(name) ? fs::path(name) : fs::path("/tmp/corv-clipboard-bench");
}

struct Side {
  std::shared_ptr<clipboard::MemoryClipboard> board = std::make_shared<clipboard::MemoryClipboard>();
  std::unique_ptr<tp::TravexPasteboardSessionManager> manager;
};

void BM_FileBetweenTwoComputers(benchmark::State& state) {
  const fs::path dir = freshFolder();
  const std::size_t size = 100u << 20;
  {
    std::ofstream out(dir / "big.bin", std::ios::binary);
    std::string block(1 << 20, 'x');
    for (std::size_t i = 0; i < size / block.size(); ++i) out << block;
  }
  for (auto _ : state) {
    state.PauseTiming();
    runloop::ManualRunLoop loop;
    Side a, b;
    auto make = [&](Side& side, Side& other, const std::string& id) {
      tp::TravexPasteboardSessionManager::Services services;
      services.clipboard = side.board;
      services.loop = &loop;
      services.stagingBase = (dir / id).string();
      services.sendPacket = [&loop, &other, id](const std::string&, std::vector<std::uint8_t> bytes) {
        auto envelope = corvane::travex::GlobalPacketEnvelope::Parse(bytes);
        std::optional<std::string> binary;
        if (!envelope->binary.empty()) binary = std::string(envelope->binary.begin(), envelope->binary.end());
        loop.perform([&other, json = envelope->json, binary, id] { other.manager->handleClipboardMessage(json, binary, id); });
        return true;
      };
      side.manager = std::make_unique<tp::TravexPasteboardSessionManager>(std::move(services));
      side.manager->setHostId(id);
    };
    make(a, b, "host-a");
    make(b, a, "host-b");
    a.board->copy({{"text/uri-list", clipboard::uriListFromPaths({(dir / "big.bin").string()})}});
    loop.advance(100ms);
    a.manager->sendClipboardHint("host-b");
    loop.runUntilIdle();
    bool done = false;
    state.ResumeTiming();
    b.board->paste("text/uri-list", [&](std::optional<std::string>) { done = true; });
    while (!done && loop.runOnce() > 0) {
    }
    state.PauseTiming();
    b.manager.reset();
    a.manager.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  fs::remove_all(dir);
}
BENCHMARK(BM_FileBetweenTwoComputers)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CaptureAndFreezeFolder(benchmark::State& state) {
  const fs::path dir = freshFolder();
  const fs::path folder = dir / "many";
  for (int i = 0; i < 10000; ++i) {
    const fs::path sub = folder / ("d" + std::to_string(i / 100));
    if (i % 100 == 0) fs::create_directories(sub);
    std::ofstream(sub / ("f" + std::to_string(i))) << "file " << i;
  }
  for (auto _ : state) {
    tp::TPStagingFolders staging((dir / "staging").string());
    auto file = tp::TPCapturedFile::capture(folder.string());
    benchmark::DoNotOptimize(file && file->freeze(staging));
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_CaptureAndFreezeFolder)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
