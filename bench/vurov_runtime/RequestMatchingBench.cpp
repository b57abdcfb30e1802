// matches_response for the report kinds the engine offers to the request in progress.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "CrossPlatform/vurov/Source/DeviceRequest.h"

namespace {

using vurov::Byte;

void BM_RequestMatching(benchmark::State& state) {
  auto request = std::make_shared<vurov::DeviceRequest>(std::vector<Byte>{0x10, 0xFF, 0x00, 0x1A, 0x00, 0x00, 0x5A},
                                                        vurov::Cached::No, std::vector<uint32_t>{2},
                                                        vurov::FeatureProtocol::Vxr20, vurov::RequestOptions::None);
  std::vector<Byte> answer(20, 0);
  answer[0] = 0x11; answer[1] = 0xFF; answer[3] = 0x1A; answer[4] = 0x04; answer[5] = 0x02; answer[6] = 0x5A;
  std::vector<Byte> error_report = {0x10, 0xFF, 0xFF, 0x00, 0x1A, 0x05, 0x00};
  std::vector<Byte> unrelated = {0x11, 0x02, 0x05, 0x1B, 0x00, 0x00, 0x00};
  const std::vector<Byte>* reports[] = {&answer, &error_report, &unrelated};
  const std::vector<Byte>& report = *reports[state.range(0)];
  for (auto _ : state) {
    benchmark::DoNotOptimize(request->matches_response(report));
  }
}
BENCHMARK(BM_RequestMatching)->ArgName("answer/error/unrelated")->Arg(0)->Arg(1)->Arg(2);

}  // namespace
