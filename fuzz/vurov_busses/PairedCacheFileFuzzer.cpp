// Arbitrary bytes as a pairing cache file: the reader refuses what is too large or too
// deep before parsing, never reads outside the text, and every record it gives can be
// printed again and read back to the same attributes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CrossPlatform/vurov/Source/PairedCacheFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vurov::paired_cache;
  const auto parsed = parse(std::string(reinterpret_cast<const char*>(data), size));
  if (!parsed.failure.empty()) return 0;
  std::vector<Record> records;
  for (const auto& record : parsed.records) {
    if (record.pid) parse_pid(*record.pid);
    if (!record.complete()) continue;
    // Values with a zero byte cannot round-trip through XML text.
    bool clean = true;
    for (const auto* value : {&*record.path, &*record.pid, &*record.name, &*record.radio, &*record.interface})
      if (value->find('\0') != std::string::npos) clean = false;
    if (clean) records.push_back({*record.path, *record.pid, *record.name, *record.radio, *record.interface});
  }
  const auto again = parse(print(records));
  if (!again.failure.empty() || again.records.size() != records.size()) std::abort();
  for (size_t i = 0; i < records.size(); ++i) {
    const auto& r = again.records[i];
    if (*r.path != records[i].path || *r.pid != records[i].pid || *r.name != records[i].name ||
        *r.radio != records[i].radio || *r.interface != records[i].interface)
      std::abort();
  }
  return 0;
}
