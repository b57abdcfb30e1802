// The cross-computer clipboard's costs: a 100 MiB file copied on one computer and pasted
// on another (two session managers in one process, packets carried between them on one
// loop, envelopes and all; then the same over the peer layer's tunnels between two host
// contexts on loopback addresses, beside a plain loopback TCP copy of the same file in the
// same run), and the capture and freeze of a folder of 10,000 files.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CrossPlatform/travex/lib/orsolo/tests/LoopbackHosts.h"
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

constexpr std::size_t kFileSize = 100u << 20;

// A file of kFileSize bytes in `dir`.
fs::path bigFile(const fs::path& dir) {
  const fs::path path = dir / "big.bin";
  std::ofstream out(path, std::ios::binary);
  std::string block(1 << 20, 'x');
  for (std::size_t i = 0; i < kFileSize / block.size(); ++i) out << block;
  return path;
}

// The manager of `side`, `id` on `loop`, staging below `dir`, its packets sent by `send`.
void makeManager(Side& side, runloop::RunLoop& loop, const fs::path& dir, const std::string& id,
                 std::function<bool(const std::string& to, std::vector<std::uint8_t> packet)> send) {
  tp::TravexPasteboardSessionManager::Services services;
  services.clipboard = side.board;
  services.loop = &loop;
  services.stagingBase = (dir / id).string();
  services.sendPacket = std::move(send);
  side.manager = std::make_unique<tp::TravexPasteboardSessionManager>(std::move(services));
  side.manager->setHostId(id);
}

// The clipboard message of an envelope, to the manager of `to` on the loop.
void deliver(runloop::RunLoop& loop, Side& to, std::span<const std::uint8_t> bytes, const std::string& from) {
  auto envelope = corvane::travex::GlobalPacketEnvelope::Parse(bytes);
  if (!envelope) return;
  std::optional<std::string> binary;
  if (!envelope->binary.empty()) binary = std::string(envelope->binary.begin(), envelope->binary.end());
  loop.perform([&to, json = std::move(envelope->json), binary = std::move(binary), from] {
    if (to.manager) to.manager->handleClipboardMessage(json, binary, from);  // none between runs
  });
}

// Runs the loop's next work: what is due, else what the computers' job queues hand back,
// else (with `outside`, packets that other threads deliver) what comes within a minute.
// False when nothing came.
bool turn(runloop::ManualRunLoop& loop, Side& a, Side& b, bool outside) {
  if (loop.runOnce() > 0) return true;
  a.manager->source().waitForJobs();
  b.manager->source().waitForJobs();
  if (loop.runOnce() > 0) return true;
  if (!outside) return false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (loop.pendingPerforms() == 0 && std::chrono::steady_clock::now() < end) std::this_thread::yield();
  return loop.runOnce() > 0;
}

// A copies `file`, the pointer moves to host-b and B pastes it, timed from the paste to
// its answer; the seconds that took, none when the paste was not answered.
std::optional<double> copyAndPaste(runloop::ManualRunLoop& loop, Side& a, Side& b, const fs::path& file, bool outside,
                  benchmark::State& state) {
  a.board->copy({{"text/uri-list", clipboard::uriListFromPaths({file.string()})}});
  loop.advance(100ms);
  a.manager->sendClipboardHint("host-b");
  while (!b.board->offering() && turn(loop, a, b, outside)) {
  }
  if (!b.board->offering()) {
    state.SkipWithError("host-b was not offered the copy");
    return std::nullopt;
  }
  bool answered = false, pasted = false;
  state.ResumeTiming();
  const auto start = std::chrono::steady_clock::now();
  b.board->paste("text/uri-list", [&](std::optional<std::string> uris) {
    answered = true;
    pasted = uris.has_value();
  });
  while (!answered && turn(loop, a, b, outside)) {
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.PauseTiming();
  if (!pasted) {
    state.SkipWithError("the paste was not answered");
    return std::nullopt;
  }
  return seconds;
}

void BM_FileBetweenTwoComputers(benchmark::State& state) {
  const fs::path dir = freshFolder();
  const fs::path file = bigFile(dir);
  for (auto _ : state) {
    state.PauseTiming();
    runloop::ManualRunLoop loop;
    Side a, b;
    makeManager(a, loop, dir, "host-a", [&](const std::string&, std::vector<std::uint8_t> bytes) {
      deliver(loop, b, bytes, "host-a");
      return true;
    });
    makeManager(b, loop, dir, "host-b", [&](const std::string&, std::vector<std::uint8_t> bytes) {
      deliver(loop, a, bytes, "host-b");
      return true;
    });
    const bool pasted = copyAndPaste(loop, a, b, file, false, state).has_value();
    b.manager.reset();
    a.manager.reset();
    if (!pasted) break;
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
  fs::remove_all(dir);
}
BENCHMARK(BM_FileBetweenTwoComputers)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same bytes from the file to a loopback TCP socket and from the socket to a file: the
// floor the clipboard's transfer is measured against. MiB/s.
double loopbackTcpCopy(const fs::path& from, const fs::path& to) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (listener >= 0) close(listener);
    return 0;
  }
  const auto start = std::chrono::steady_clock::now();
  std::thread sender([&] {
    const int out = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (out < 0) return;
    if (connect(out, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      std::ifstream in(from, std::ios::binary);
      std::vector<char> block(1 << 20);
      while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
        const char* at = block.data();
        std::size_t left = static_cast<std::size_t>(in.gcount());
        while (left > 0) {
          const ssize_t n = send(out, at, left, MSG_NOSIGNAL);
          if (n <= 0) break;
          at += n;
          left -= static_cast<std::size_t>(n);
        }
      }
    }
    close(out);
  });
  std::size_t received = 0;
  const int in = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (in >= 0) {
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    std::vector<char> block(1 << 20);
    ssize_t n;
    while ((n = recv(in, block.data(), block.size(), 0)) > 0) {
      out.write(block.data(), n);
      received += static_cast<std::size_t>(n);
    }
    close(in);
  }
  sender.join();
  close(listener);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return received == kFileSize && seconds > 0 ? kFileSize / double(1 << 20) / seconds : 0;
}

// The peer layer's packet handler of a host: each clipboard packet goes to its manager.
class ClipboardPackets final : public corvane::orsolo::GlobalInfo::EventHandler {
 public:
  ClipboardPackets(runloop::RunLoop& loop, Side& to) : loop_(loop), to_(to) {}
  void HandlePacket(const std::string& hostId, const net::Buffer& buffer) override {
    deliver(loop_, to_, buffer.Readable(), hostId);
  }

 private:
  runloop::RunLoop& loop_;
  Side& to_;
};

// A 100 MiB file between two host contexts on 127.0.0.2 and 127.0.0.3 over their
// tunnel; counters: the clipboard's MiB/s, the loopback TCP floor's and their ratio.
void BM_FileBetweenTwoComputersOverTunnels(benchmark::State& state) {
  namespace orsolo = corvane::orsolo;
  const fs::path dir = freshFolder();
  const fs::path file = bigFile(dir);
  const double floor = loopbackTcpCopy(file, dir / "floor.bin");
  fs::remove(dir / "floor.bin");
  // The loop and the computers outlive the hosts, whose threads deliver to them.
  runloop::ManualRunLoop loop;
  Side a, b;
  orsolo::testing::LoopbackHost hostA{"host-a", "127.0.0.2"}, hostB{"host-b", "127.0.0.3"};
  hostA.Listen();
  hostB.Listen();
  orsolo::testing::PairDevices(hostA, 0, hostB, 1);
  if (!hostA.Connections().GetConnection("host-b") || !hostB.Connections().GetConnection("host-a")) {
    state.SkipWithError("the two host contexts did not connect");
    fs::remove_all(dir);
    return;
  }
  // In place of the recorder, which would keep every packet.
  hostA.context->GetGlobalInfo().SetEventHandler(std::make_shared<ClipboardPackets>(loop, a));
  hostB.context->GetGlobalInfo().SetEventHandler(std::make_shared<ClipboardPackets>(loop, b));
  auto sendOn = [](orsolo::testing::LoopbackHost& host) {
    return [&host](const std::string& to, std::vector<std::uint8_t> bytes) {
      auto tunnel = host.Connections().GetConnection(to);
      if (!tunnel) return false;
      tunnel->SendGlobalPacket(net::Buffer::FromBytes(bytes));
      return true;
    };
  };
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    a.board = std::make_shared<clipboard::MemoryClipboard>();
    b.board = std::make_shared<clipboard::MemoryClipboard>();
    makeManager(a, loop, dir, "host-a", sendOn(hostA));
    makeManager(b, loop, dir, "host-b", sendOn(hostB));
    const auto took = copyAndPaste(loop, a, b, file, true, state);
    b.manager.reset();
    a.manager.reset();
    if (!took) break;
    seconds += *took;
    state.ResumeTiming();
  }
  hostA.context->GetGlobalInfo().SetEventHandler(nullptr);
  hostB.context->GetGlobalInfo().SetEventHandler(nullptr);
  const double rate = seconds > 0 ? state.iterations() * (kFileSize / double(1 << 20)) / seconds : 0;
  state.counters["MiB_per_s"] = rate;
  state.counters["tcp_floor_MiB_per_s"] = floor;
  state.counters["ratio_to_floor"] = floor > 0 ? rate / floor : 0;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
  fs::remove_all(dir);
}
BENCHMARK(BM_FileBetweenTwoComputersOverTunnels)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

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
