// The running agent's answer to a window's user-information request: from the call to the
// addressed reply's arrival, with the test's HTTPS server as the account service. Each
// iteration is one request; p50 and p99 are reported over the repetitions' samples.

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "Mac/Daemon/account/tests/AccountProcessRig.h"

namespace agent::testing {
namespace {

void BM_GetInfoReplyToClient(benchmark::State& state) {
  if (!ipc::testing::DbusMockTemplate::unavailableReason().empty()) {
    state.SkipWithError("python3-dbusmock is not available");
    return;
  }
  corv::testing::TempDir home;
  AgentBuses buses;
  corv::testing::TestCertificateAuthority ca("Quillmere Account Bench Root");
  corv::testing::MockHttpsServer server(ca.issueForLoopback());
  corv::testing::TemporaryFile caFile(ca.certificatePem());
  const auto identity = home / "identity.conf";
  std::ofstream(identity) << "url=" << server.url() << "\nclient=" << kTestClient << "\ndatastore=" << server.url()
                          << "\nca=" << caFile.path() << "\n";
  ::chmod(identity.c_str(), 0600);
  ::setenv("CORV_IDENTITY_SETTINGS", identity.c_str(), 1);
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("XDG_CONFIG_HOME");
  const nlohmann::json claims{{"aud", kTestClient}, {"exp", std::time(nullptr) + 3600}, {"jti", "bench"}};
  const std::string access = corv::sso::Base64Encode::EncodeUrl(nlohmann::json{{"alg", "RS256"}}.dump()) + "." +
                             corv::sso::Base64Encode::EncodeUrl(claims.dump()) + ".c2lnbmF0dXJl";
  server.reply("/identity/oauth2/token",
               {200, nlohmann::json{{"id_token", "id-bench"}, {"access_token", access}, {"refresh_token", "r-bench"}}.dump(),
                {}, false});
  server.reply("/identity/userinfo",
               {200, nlohmann::json{{"email_verified", false}, {"email", kTestEmail}, {"sub", "sub-bench"}}.dump(), {},
                false});
  AgentProcess agent(home, buses.session.address(), buses.system.address(), "agent.log");
  for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
    try {
      ipc::DaemonAccessClient(buses.session.address()).getDaemonVersion();
      break;
    } catch (const sdbus::Error&) {
      std::this_thread::sleep_for(20ms);
    }
  }
  AccountWindow window(buses.session.address());
  window.call("SSOSignInWithWebSSOCodeVerifierChallangeRequest", [](sdbus::Message& m) {
    m << std::string("code") << std::string("verifier") << std::string("challenge") << std::string("BENCH-IN");
  });
  if (!window.reply("BENCH-IN")) {
    state.SkipWithError("the agent did not sign in");
    return;
  }
  std::vector<double> samples;
  std::uint64_t n = 0;
  for (auto _ : state) {
    const std::string request = "BENCH-" + std::to_string(n++);
    const auto start = std::chrono::steady_clock::now();
    window.call("SSOGetInfo", [&](sdbus::Message& m) { m << request; });
    if (!window.reply(request)) {
      state.SkipWithError("no reply");
      break;
    }
    samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  state.counters["p50_us"] = samples[samples.size() / 2];
  state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
}
BENCHMARK(BM_GetInfoReplyToClient)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace agent::testing
