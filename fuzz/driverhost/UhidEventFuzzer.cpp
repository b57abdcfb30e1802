// What the kernel hands the host's clones through /dev/uhid, and what the host writes as the
// simulated mode reads it back: an event that decodes stays within the struct's buffers.
#include <linux/uhid.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CorvBrivelDriver/host/UhidMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace driverhost::uhid;
  if (const auto written = decodeHostEvent(std::span<const uint8_t>(data, size))) {
    if (const auto* create = std::get_if<Create>(&*written);
        create && (create->descriptor.empty() || create->descriptor.size() > HID_MAX_DESCRIPTOR_SIZE))
      std::abort();
    if (const auto* input = std::get_if<Input>(&*written); input && input->report.size() > UHID_DATA_MAX) std::abort();
  }
  const auto event = decodeKernelEvent(std::span<const uint8_t>(data, size));
  if (!event) return 0;
  if (size < sizeof(uint32_t)) std::abort();
  if (const auto* output = std::get_if<Output>(&*event); output && output->report.size() > UHID_DATA_MAX) std::abort();
  if (const auto* set = std::get_if<SetReport>(&*event); set && set->report.size() > UHID_DATA_MAX) std::abort();
  return 0;
}
