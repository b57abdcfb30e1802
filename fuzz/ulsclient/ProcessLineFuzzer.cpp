// The upload client's line handler on any input line: control lines, pieces, JSON.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/TempFolder.h"
#include "ulsclient/ClientState.h"
#include "ulsclient/EventQueue.h"
#include "ulsclient/EventRecords.h"
#include "ulsclient/Registry.h"
#include "ulsclient/Seams.h"
#include "ulsclient/Tunables.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static const fuzzing::TempFolder data("fuzz-ulsclient");
  ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  uls::clientState().eventsFilePath = uls::GetHomeDir() + "ulsevents.json";
  uls::clientState().hashedUser = "fuzz";
  uls::setDefaultTunables();
  uls::seams().campaign = [](const uls::ClientSettings&, const std::string&) { return nlohmann::json(); };
  uls::seams().collectSystemData = [] { return nlohmann::json::object(); };
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);
  if (line.find('\n') != std::string::npos) return 0;  // the reader hands over single lines
  static const uls::ClientSettings settings;
  int answer = uls::ProcessLine(line, settings);
  if (answer < 0 || answer > 2) std::abort();
  for (const auto& record : uls::queuedRecords()) {
    auto parsed = nlohmann::json::parse(record, nullptr, false);
    if (!parsed.is_object() || !parsed.contains("timestamp")) std::abort();
  }
  uls::resetQueueForTests();
  uls::Upload::Unpause();
  return 0;
}
