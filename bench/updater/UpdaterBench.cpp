// The updater's heavy steps: a 256 MiB payload downloaded in 16 MiB ranges from a loopback
// HTTPS server (MiB/s), the signature check of 100 MiB, and unpacking a 50 MiB package.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "CorvMgrUpdater/Downloader.h"
#include "CorvMgrUpdater/PayloadArchive.h"
#include "CorvMgrUpdater/tests/UpdaterTestSupport.h"
#include "Platform/security/SignatureCheck.h"
#include "testing/https/TestCertificates.h"

namespace {

using updater::testing::writeText;

constexpr std::size_t kMiB = 1024 * 1024;

void DownloadRanges(benchmark::State& state) {
  const std::string body(256 * kMiB, 'p');
  corv::testing::TestCertificateAuthority ca("Corvane Updater Bench CA");
  corv::testing::TemporaryFile caFile(ca.certificatePem());
  corv::testing::MockHttpsServer server(ca.issueForLoopback());
  server.handle("/payload.zip", [&](const corv::testing::RecordedRequest& r) {
    return updater::testing::rangedReply(r, body);
  });
  updater::testing::TemporaryFolder folder;
  for (auto _ : state) {
    purvek::Downloader downloader(server.url(), "payload.zip", (folder.path() / "payload.zip").string(),
                                  std::make_shared<std::atomic<bool>>(false), {caFile.path(), 16 * 1024 * 1024});
    if (downloader.download() != purvek::DownloaderResult::Success) state.SkipWithError("download failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(DownloadRanges)->Unit(benchmark::kMillisecond)->Iterations(3);

void VerifySignature(benchmark::State& state) {
  updater::testing::Installation install;
  const std::string data(100 * kMiB, 'v');
  const auto file = install.root.path() / "payload.zip";
  writeText(file, data);
  writeText(file.string() + ".sigx", install.signer.sign(data));
  for (auto _ : state) {
    if (signature_check::authenticateFile(file, file.string() + ".sigx", install.keyFile,
                                          install.environment.keyTrust) != signature_check::AuthenticateResult::Verified)
      state.SkipWithError("not verified");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(VerifySignature)->Unit(benchmark::kMillisecond);

void UnpackPackage(benchmark::State& state) {
  updater::testing::TemporaryFolder folder;
  std::string content(50 * kMiB, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 2654435761u) >> 13);
  const auto zip = folder.path() / "package.zip";
  writeText(zip, updater::testing::makeZip({{"Vexa.app/Contents/MacOS/Vexa", content}}));
  const int fd = ::open(zip.c_str(), O_RDONLY | O_CLOEXEC);
  int round = 0;
  for (auto _ : state) {
    std::string error;
    const auto target = folder.path() / ("unpacked-" + std::to_string(round++));
    std::filesystem::create_directories(target);
    if (!purvek::PayloadArchive::unpack(fd, target, error)) state.SkipWithError(error.c_str());
    state.PauseTiming();
    std::filesystem::remove_all(target);
    state.ResumeTiming();
  }
  ::close(fd);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * content.size()));
}
BENCHMARK(UnpackPackage)->Unit(benchmark::kMillisecond);

}  // namespace
