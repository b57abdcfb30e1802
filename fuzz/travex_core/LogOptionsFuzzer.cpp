// "logOptions.txt": its lines read into entries, and the entries' patterns matched
// against function names as the log engine does.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CrossPlatform/travex/lib/core_cpp/FileLogConfigurator.h"

namespace {

class TextConfigurator : public corvane::LogConfigurator {
 public:
  explicit TextConfigurator(std::vector<corvane::LogEntry> entries) : entries_(std::move(entries)) {}
  std::vector<corvane::LogOutput> GetOutputs() const override { return {}; }
  std::vector<corvane::LogEntry> GetLogEntries() const override { return entries_; }

 private:
  std::vector<corvane::LogEntry> entries_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto entries = corvane::FileLogConfigurator::ParseEntries(text);
  for (const auto& entry : entries)
    if (entry.level > 4) __builtin_trap();
  // Patterns are short in practice; long ones only measure the regular-expression engine.
  std::erase_if(entries, [](const corvane::LogEntry& e) { return e.pattern.size() > 48; });
  TextConfigurator configurator(std::move(entries));
  for (const char* signature : {"void corvane::ActiveObject::WorkerThreadProc(corvane::IActiveObjectContext *)",
                                "static void corvane::<anonymous namespace>::Helper::Tick(int)", "int main()"})
    if (configurator.GetMaxLevel(signature) > 4) __builtin_trap();
  return 0;
}
