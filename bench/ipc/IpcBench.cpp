// Cost of a distributed notification from post to observer, through a private bus.

#include <benchmark/benchmark.h>

#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/ipc/tests/SampleUserInfo.h"
#include "Platform/runloop/AsioRunLoop.h"

namespace ipc {
namespace {

void PostToObserver(benchmark::State& state, plist::Dictionary userInfo) {
  if (!testing::PrivateBus::unavailableReason().empty()) {
    state.SkipWithError("no dbus-daemon");
    return;
  }
  testing::PrivateBus bus;
  DBusNotificationCenter::Options options;
  options.address = bus.address();
  DBusNotificationCenter poster(options), receiver(options);
  runloop::AsioRunLoop loop(runloop::AsioRunLoop::WhenIdle::kKeepRunning);  // waits for the delivery
  receiver.addObserver("com.corvane.bench", loop, [&](const Notification&) { loop.stop(); });
  for (auto _ : state) {
    poster.post("com.corvane.bench", "", userInfo);
    loop.run();
  }
}

BENCHMARK_CAPTURE(PostToObserver, EmptyUserInfo, plist::Dictionary{})->UseRealTime();
BENCHMARK_CAPTURE(PostToObserver, SampleUserInfo, testing::sampleUserInfo())->UseRealTime();

}  // namespace
}  // namespace ipc
