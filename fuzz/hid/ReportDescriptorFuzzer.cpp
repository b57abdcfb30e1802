/*
 * Parses raw bytes as a report descriptor and traps on a failure without an error text or on a
 * report size above kMaxReportBytes + 1.
 */
#include <cstddef>
#include <cstdint>
#include <span>

#include "Platform/hid/ReportDescriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto summary = hid::parseReportDescriptor(std::span(data, size), &error);
  if (summary) {
    // Sizes stay within what the parser promises.
    if (summary->maxInputReportSize > hid::kMaxReportBytes + 1 || summary->maxOutputReportSize > hid::kMaxReportBytes + 1)
      __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();
  }
  return 0;
}
