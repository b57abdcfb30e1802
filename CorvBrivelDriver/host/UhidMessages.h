#pragma once
// The events of /dev/uhid (linux/uhid.h) the clones exchange with the kernel: what the
// host writes (create, input, destroy, the answers to report requests) and what the kernel
// hands over (start, stop, open, close, output reports, report requests). Each event is
// one struct uhid_event; what the kernel hands over is bounds-checked before use.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace driverhost::uhid {

struct Create {
  std::string name, phys, uniq;
  uint16_t bus = 0;
  uint32_t vendor = 0, product = 0, version = 0, country = 0;
  std::vector<uint8_t> descriptor;
};

// What the kernel says.
struct Lifecycle {  // UHID_START, UHID_STOP, UHID_OPEN, UHID_CLOSE
  uint32_t type = 0;
};
struct Output {
  std::vector<uint8_t> report;
  uint8_t reportType = 0;  // UHID_OUTPUT_REPORT, UHID_FEATURE_REPORT
};
struct GetReport {
  uint32_t id = 0;
  uint8_t reportNumber = 0;
  uint8_t reportType = 0;
};
struct SetReport {
  uint32_t id = 0;
  uint8_t reportNumber = 0;
  uint8_t reportType = 0;
  std::vector<uint8_t> report;
};
using KernelEvent = std::variant<Lifecycle, Output, GetReport, SetReport>;

// nullopt (with *error) for a short event, a size beyond its buffer or an unknown type.
std::optional<KernelEvent> decodeKernelEvent(std::span<const uint8_t> bytes, std::string* error = nullptr);

// What the host writes, as the kernel (or the simulated mode's stand-in for it) reads it.
struct Input {
  std::vector<uint8_t> report;
};
struct Destroy {};
struct ReportReply {  // UHID_GET_REPORT_REPLY, UHID_SET_REPORT_REPLY
  uint32_t type = 0;
  uint32_t id = 0;
  uint16_t err = 0;
  std::vector<uint8_t> report;  // a get reply's data
};
using HostEvent = std::variant<Create, Input, Destroy, ReportReply>;

// nullopt (with *error) for a short event, a size or text beyond its buffer or a type the
// host never writes.
std::optional<HostEvent> decodeHostEvent(std::span<const uint8_t> bytes, std::string* error = nullptr);

// nullopt for a descriptor that does not fit (empty or above HID_MAX_DESCRIPTOR_SIZE); texts
// are cut to their fields, always terminated.
std::optional<std::vector<uint8_t>> encodeCreate(const Create& create);
// nullopt for a report that does not fit (empty or above UHID_DATA_MAX).
std::optional<std::vector<uint8_t>> encodeInput(std::span<const uint8_t> report);
std::vector<uint8_t> encodeDestroy();
// err is an errno value, 0 for success; the data only with success.
std::vector<uint8_t> encodeGetReportReply(uint32_t id, uint16_t err, std::span<const uint8_t> report);
std::vector<uint8_t> encodeSetReportReply(uint32_t id, uint16_t err);

}  // namespace driverhost::uhid
