// Costs of the cross-computer core library on the caller's thread: a log item filtered
// and queued (passed or dropped), and the resolution of a single instance.

#include <benchmark/benchmark.h>

#include <memory>

#include "CrossPlatform/travex/lib/core_cpp/IGuidGenerator.h"
#include "CrossPlatform/travex/lib/core_cpp/ILogger.h"
#include "CrossPlatform/travex/lib/core_cpp/IoC.h"
#include "CrossPlatform/travex/lib/core_cpp/LogConfigurator.h"
#include "CrossPlatform/travex/lib/core_cpp/LogEngine.h"

namespace corvane {
namespace {

class Entries : public LogConfigurator {
 public:
  std::vector<LogOutput> GetOutputs() const override { return {kLogOutputConsole}; }
  std::vector<LogEntry> GetLogEntries() const override {
    return {{"corvane::travex::.*", 1}, {"corvane::orsolo::Tunnel::.*", 4}, {"corvane::ActiveObject::.*", 2}};
  }
};

class Discard : public ILogger {
 public:
  void Output(const LogItem&) override {}
};

void LogItems(benchmark::State& state) {
  IoC::Context context;
  IoC::ContextScope scope(context);
  IoC::Register<std::shared_ptr<LogConfigurator>>([] { return std::make_shared<Entries>(); }, IoC::SingleInstance);
  IoC::Register<std::shared_ptr<ILogger>, LogOutput>([](LogOutput) { return std::make_shared<Discard>(); },
                                                      IoC::SingleInstance);
  LogEngine engine;
  const bool passes = state.range(0) != 0;
  const char* function = passes ? "void corvane::orsolo::Tunnel::HandlePacket(int)"
                                : "void corvane::travex::Travex::OnPointerMovement(int, int)";
  for (auto _ : state) engine.Log(3, __FILE__, __LINE__, function, "packet {} of {}", 7, "host-a");
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(passes ? "passed and queued" : "dropped by the filter");
}
BENCHMARK(LogItems)->Arg(1)->Arg(0);

void ResolveSingleInstance(benchmark::State& state) {
  IoC::Context context;
  IoC::ContextScope scope(context);
  IoC::Resolve<std::shared_ptr<IGuidGenerator>>();
  for (auto _ : state) benchmark::DoNotOptimize(IoC::Resolve<std::shared_ptr<IGuidGenerator>>());
}
BENCHMARK(ResolveSingleInstance);

}  // namespace
}  // namespace corvane
