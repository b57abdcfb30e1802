// Event records from the filter driver: every reader of a record's fields over any 56 bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CorvBrivelDriver/layouts/DriverRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace driverclient;
  Record record{};
  std::copy_n(data, std::min(size, kRecordSize), record.begin());
  const auto payload = recordPayload(record);
  if (auto report = decodeFeatureReport(payload)) {
    if (report->payload.size() > kFeaturePayloadMax) std::abort();
    const auto again = decodeFeatureReport(encodeFeatureReport(*report));
    if (!again || again->payload != report->payload || again->featureId != report->featureId) std::abort();
  }
  (void)decodeFeatureQuery(payload);
  const TouchFrame frame = decodeTouchRecord(record);
  if (frame.data.size() > kTouchDataMax) std::abort();
  (void)touchRecordForGestures(frame);
  if (recordFromScalars(scalarsFromRecord(record)) != record) std::abort();
  return 0;
}
