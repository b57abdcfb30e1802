// The upload client's line handler on any input line: control lines, pieces, JSON.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/ulsclient/FuzzedClient.h"
#include "ulsclient/EventRecords.h"

namespace {

using fuzzing::FuzzedClient;

FuzzedClient& client() {
  static FuzzedClient made("fuzz-ulsclient");
  return made;
}

}  // namespace

// The client with its events file, and a campaign and system data that ask nothing.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzedClient& made = client();
  made.state.eventsFilePath = uls::GetHomeDir() + "ulsevents.json";
  made.state.hashedUser = "fuzz";
  made.seams.campaign = [](const uls::ClientParts&, const std::string&) { return nlohmann::json(); };
  made.seams.collectSystemData = [](const uls::ClientParts&) { return nlohmann::json::object(); };
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);
  if (line.find('\n') != std::string::npos) return 0;  // the reader hands over single lines
  FuzzedClient& fuzzed = client();
  int answer = uls::ProcessLine(line, fuzzed.parts);
  if (answer < 0 || answer > 2) std::abort();
  for (const auto& record : fuzzed.queue.queuedRecords()) {
    auto parsed = nlohmann::json::parse(record, nullptr, false);
    if (!parsed.is_object() || !parsed.contains("timestamp")) std::abort();
  }
  fuzzed.queue.drain([](const std::string&) {});
  fuzzed.queue.takePendingLevel();
  fuzzed.registry.Unpause();
  return 0;
}
