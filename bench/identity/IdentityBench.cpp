// Costs of the identity client. Round trips are reported as p50 and p99 beside a floor taken
// in the same run: the same HTTPS exchange and thread hand-off through the HTTPS client alone.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

#include "CrossPlatform/account-clients/src/Base64Encode.h"
#include "CrossPlatform/account-clients/src/cidp_impl.h"
#include "CrossPlatform/account-clients/src/cidp_lib.h"
#include "CrossPlatform/account-clients/src/jwt.h"
#include "CrossPlatform/xlog/src/xlog.h"
#include "Platform/http/HttpClient.h"
#include "testing/https/MockHttpsServer.h"
#include "testing/https/TestCertificates.h"

namespace corv::sso {
namespace {

using Clock = std::chrono::steady_clock;
const std::string kClient = "0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0";

std::string token(std::int64_t exp) {
  return Base64Encode::EncodeUrl(R"({"alg":"RS256"})") + "." +
         Base64Encode::EncodeUrl(nlohmann::json{{"aud", kClient}, {"exp", exp}, {"sub", "sub-bench"}}.dump()) +
         ".c2lnbmF0dXJl";
}

void quietLog() {
  XLOG_NAMESPACE::gStartSettingsRead = true;
  XLOG_NAMESPACE::gEnableTracing = 0;
}

// A loopback account service with a CA the clients trust.
struct BenchService {
  corv::testing::TestCertificateAuthority ca{"Quillmere Bench Root"};
  corv::testing::MockHttpsServer server{ca.issueForLoopback()};
  corv::testing::TemporaryFile caFile{ca.certificatePem()};
  BenchService() {
    server.reply("/identity/userinfo", {200, R"({"email_verified":true,"sub":"sub-bench"})", {}, false});
    server.reply("/identity/refresh",
                 {200,
                  nlohmann::json{{"id_token", "id-bench"}, {"access_token", token(4'000'000'000)},
                                 {"refresh_token", "refresh-bench"}}
                      .dump(),
                  {},
                  false});
  }
  http::Transport transport() const { return {caFile.path(), std::chrono::milliseconds(30000)}; }
};

double percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  return samples[static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1))];
}

double microsecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The floor: one HTTPS exchange on a thread of its own with a callback, without our layers.
double floorRoundTrip(const BenchService& service, const std::string& path) {
  http::Request request;
  request.url = service.server.url() + path;
  request.method = path == "/identity/userinfo" ? http::Method::Get : http::Method::Post;
  request.transport = service.transport();
  std::promise<void> done;
  const auto start = Clock::now();
  auto future = http::performAsync(request, [&](http::Response) { done.set_value(); });
  done.get_future().wait();
  const double elapsed = microsecondsSince(start);
  future.wait();
  return elapsed;
}

void reportRatios(benchmark::State& state, const std::vector<double>& ours, const std::vector<double>& floor) {
  const double oursP50 = percentile(ours, 0.5), oursP99 = percentile(ours, 0.99);
  const double floorP50 = percentile(floor, 0.5), floorP99 = percentile(floor, 0.99);
  state.counters["p50_us"] = oursP50;
  state.counters["p99_us"] = oursP99;
  state.counters["floor_p50_us"] = floorP50;
  state.counters["floor_p99_us"] = floorP99;
  state.counters["p50_ratio"] = floorP50 > 0 ? oursP50 / floorP50 : 0;
  state.counters["p99_ratio"] = floorP99 > 0 ? oursP99 / floorP99 : 0;
}

void BM_JwtExpValidate(benchmark::State& state) {
  const std::string access = token(4'000'000'000);
  for (auto _ : state) benchmark::DoNotOptimize(exp_validate(access, 60));
}
BENCHMARK(BM_JwtExpValidate);

void BM_Base64UrlDecode(benchmark::State& state) {
  const std::string text = Base64Encode::EncodeUrl(std::string(static_cast<std::size_t>(state.range(0)), 'q'));
  for (auto _ : state) benchmark::DoNotOptimize(Base64Encode::DecodeUrl(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Base64UrlDecode)->Arg(64)->Arg(1024);

// A user-information request through the request layer, taken in turns with the floor.
void BM_CidpRequestRoundTrip(benchmark::State& state) {
  quietLog();
  BenchService service;
  cidp_lib lib;
  lib.set_url(service.server.url());
  lib.set_client(kClient);
  lib.set_transport(service.transport());
  std::vector<double> ours, floor;
  for (auto _ : state) {
    floor.push_back(floorRoundTrip(service, "/identity/userinfo"));
    std::promise<void> done;
    const auto start = Clock::now();
    lib.perform_cidp_request(
        CIDP_USERINFO, nullptr, [&](const cidp::result&, const std::string&) { done.set_value(); }, "bearer-bench");
    done.get_future().wait();
    ours.push_back(microsecondsSince(start));
    state.SetIterationTime(ours.back() / 1e6);
  }
  reportRatios(state, ours, floor);
}
BENCHMARK(BM_CidpRequestRoundTrip)->UseManualTime()->Iterations(300);

// 16 callers ask for tokens while the access token is expired: one refresh answers them all.
// The floor is one refresh exchange answering one callback.
void BM_RefreshFanIn(benchmark::State& state) {
  quietLog();
  BenchService service;
  cidp_impl client;
  client.set_url(service.server.url());
  client.set_client(kClient);
  client.set_transport(service.transport());
  constexpr int kCallers = 16;
  std::vector<double> ours, floor;
  for (auto _ : state) {
    floor.push_back(floorRoundTrip(service, "/identity/refresh"));
    client.cache_tokens("id-bench", "", "refresh-bench");  // expired: the next get_id refreshes
    std::mutex mutex;
    int answered = 0;
    std::promise<void> all;
    const auto start = Clock::now();
    for (int i = 0; i < kCallers; ++i) {
      client.get_id([&](const cidp::result&, const cidp::token&) {
        std::lock_guard lock(mutex);
        if (++answered == kCallers) all.set_value();
      });
    }
    all.get_future().wait();
    ours.push_back(microsecondsSince(start));
    state.SetIterationTime(ours.back() / 1e6);
  }
  reportRatios(state, ours, floor);
}
BENCHMARK(BM_RefreshFanIn)->UseManualTime()->Iterations(300);

}  // namespace
}  // namespace corv::sso
