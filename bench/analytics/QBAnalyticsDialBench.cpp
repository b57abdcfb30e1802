// 10,000 dial reports through the agent's analytics: the session table and the event
// dictionaries of each touch (start, three rotations, stop), handed to a counting sink.

#include <benchmark/benchmark.h>

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

// Drives the analytics object with made-up touches on a hand-run loop and counts the events that
// come out. Overriding the delivery step ends each event's path in a counter, so the time covers
// the bookkeeping before delivery and no client process.
class CountingAnalytics : public corv::QBAnalytics {
 public:
  explicit CountingAnalytics(const Environment& environment) : QBAnalytics(environment) {}
  std::size_t events = 0;

 protected:
  void deliverEvent(const plist::Dictionary& event) override { events += event.size() > 0; }
};

void BM_TenThousandDialReports(benchmark::State& state) {
  runloop::ManualRunLoop loop;
  corv::CORVAnalytics::Environment environment;
  environment.settings.applicationId = "com.example.bench";
  environment.mainLoop = &loop;
  CountingAnalytics analytics(environment);
  // Work that construction left on the loop runs here, before timing starts.
  loop.runUntilIdle();
  const corv::QBAnalyticsVantorEvent touch{1, 0, true, 0, 0, 0};
  const corv::QBAnalyticsVantorEvent rotation{2, 2, true, -3, 0, 0};
  const corv::QBAnalyticsVantorEvent stop{3, 3, true, 1, 0, 0};
  for (auto _ : state) {
    // Each pass is one touch of five reports, so 10000 reports make 2000 touches. The unit follows
    // report % 7: 0, 5, 3, 1, 6, 4, 2, then 0 again, which spreads the touches over seven units.
    for (int report = 0; report < 10000; report += 5) {
      const std::uint32_t unit = static_cast<std::uint32_t>(report % 7);
      analytics.vantorEventTriggeredForUnit(touch, unit);
      for (int i = 0; i < 3; ++i) analytics.vantorEventTriggeredForUnit(rotation, unit);
      analytics.vantorEventTriggeredForUnit(stop, unit);
    }
  }
  benchmark::DoNotOptimize(analytics.events);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TenThousandDialReports)->Unit(benchmark::kMillisecond);

}  // namespace
