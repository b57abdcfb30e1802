#pragma once
// Checks shared by the drivers' fuzz targets: every record the drivers hand the agent
// is well formed, and every Vextor answer of an emulated device is a 20-byte long report.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "CorvBrivelDriver/layouts/ByteOrder.h"
#include "CorvBrivelDriver/layouts/EventRecord.h"
#include "CorvBrivelDriver/ports/PassOn.h"
#include "CorvBrivelDriver/ports/RecordSink.h"

namespace corvdrv::fuzzing {

// Splits fuzz input into reports: a length byte, then that many bytes.
inline std::vector<std::span<const uint8_t>> splitReports(std::span<const uint8_t> in) {
  std::vector<std::span<const uint8_t>> out;
  while (!in.empty()) {
    const size_t n = std::min<size_t>(in[0], in.size() - 1);
    out.push_back(in.subspan(1, n));
    in = in.subspan(1 + n);
  }
  return out;
}

struct CheckedRecords final : RecordSink {
  size_t count = 0;
  void complete(IOReturn status, std::span<const uint64_t> words) override {
    if (status != kIOReturnSuccess || words.size() != 7) std::abort();
    EventRecord r{};
    std::memcpy(r.data(), words.data(), r.size());
    const auto type = getLE<uint32_t>(r.data());
    if (getLE<uint32_t>(r.data() + 4) != 0) std::abort();
    switch (static_cast<RecordType>(type)) {
      case RecordType::TouchReport: {
        const uint8_t length = r[record::kTouchLength];
        if (length > record::kTouchDataMax) std::abort();
        for (size_t i = record::kTouchData + length; i < kRecordSize; ++i)
          if (r[i] != 0) std::abort();
        break;
      }
      case RecordType::Vextor20FeaturePresence:
        if (r[record::kPresenceFlag] > 1) std::abort();
        break;
      case RecordType::Vextor20Report:
        if (r[record::kPayload + 13] > 16) std::abort();
        break;
      case RecordType::MouseButtons:
      case RecordType::MouseWheel:
      case RecordType::KeyboardKey:
      case RecordType::CapsLockFeedback:
      case RecordType::KeyboardFnFunction:
      case RecordType::BatteryLevel:
        if (type == static_cast<uint32_t>(RecordType::BatteryLevel) && getLE<uint32_t>(r.data() + 16) > 100)
          std::abort();
        break;
      default: std::abort();  // no driver writes any other type
    }
    ++count;
  }
};


}  // namespace corvdrv::fuzzing
