// Cost of a distributed notification from post to observer, through a private bus, and of
// refusing one from another user.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/ipc/SenderCheck.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/ipc/tests/RawSender.h"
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

// Calls every sender but the center itself another user.
class OnlyItselfCheck final : public SenderCheck {
 public:
  explicit OnlyItselfCheck(std::string self) : self_(std::move(self)) {}
  void lookUp(const std::string& sender, Verdict done) override {
    done(sender == self_ ? ::geteuid() : ::geteuid() + 1000);
  }

 private:
  std::string self_;
};

// From another user's post of a user info of range(0) keys to the refusal, through the bus.
// The floor is the same with no keys: what a refusal costs beyond it is the bus's carrying
// of the bigger message alone, as long as its body is not decoded.
void RefuseForeignFlood(benchmark::State& state) {
  if (!testing::PrivateBus::unavailableReason().empty()) {
    state.SkipWithError("no dbus-daemon");
    return;
  }
  testing::PrivateBus bus;
  runloop::AsioRunLoop loop(runloop::AsioRunLoop::WhenIdle::kKeepRunning);
  DBusNotificationCenter::Options options;
  options.address = bus.address();
  options.senderCheck = [](sdbus::IConnection& connection, std::function<void()>) -> std::unique_ptr<SenderCheck> {
    return std::make_unique<OnlyItselfCheck>(connection.getUniqueName());
  };
  options.log = [&](const std::string&) { loop.perform([&] { loop.stop(); }); };
  DBusNotificationCenter center(options);
  center.addObserver("com.corvane.bench.flood", loop, [](const Notification&) {});
  testing::RawSender foreign(bus.address());
  for (auto _ : state) {
    state.PauseTiming();
    auto flood = foreign.flood("com.corvane.bench.flood", static_cast<std::size_t>(state.range(0)), "date");
    state.ResumeTiming();
    foreign.send(flood);
    loop.run();
  }
}

BENCHMARK(RefuseForeignFlood)->Arg(0)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_CAPTURE(PostToObserver, EmptyUserInfo, plist::Dictionary{})->UseRealTime();
BENCHMARK_CAPTURE(PostToObserver, SampleUserInfo, testing::sampleUserInfo())->UseRealTime();

}  // namespace
}  // namespace ipc
