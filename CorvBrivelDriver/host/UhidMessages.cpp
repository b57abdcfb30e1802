#include "CorvBrivelDriver/host/UhidMessages.h"

#include <linux/uhid.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace driverhost::uhid {

namespace {

constexpr size_t kTypeSize = sizeof(uint32_t);

std::vector<uint8_t> bytesOf(const uhid_event& event) {
  const auto* p = reinterpret_cast<const uint8_t*>(&event);
  return {p, p + sizeof event};
}

void copyText(uint8_t* to, size_t size, const std::string& text) {
  const size_t n = std::min(size - 1, text.size());
  std::memcpy(to, text.data(), n);
  to[n] = 0;
}

template <typename Request>
bool readRequest(std::span<const uint8_t> bytes, Request& out) {
  // The kernel may hand over less than the whole union: only the request's own fields count.
  if (bytes.size() < kTypeSize + sizeof(Request)) return false;
  std::memcpy(&out, bytes.data() + kTypeSize, sizeof(Request));
  return true;
}

// An empty result of any kind.
struct Failure {
  template <typename Event>
  operator std::optional<Event>() const {
    return std::nullopt;
  }
};

Failure fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return Failure{};
}

}  // namespace

std::optional<KernelEvent> decodeKernelEvent(std::span<const uint8_t> bytes, std::string* error) {
  if (bytes.size() < kTypeSize) return fail(error, "an event of " + std::to_string(bytes.size()) + " bytes");
  uint32_t type = 0;
  std::memcpy(&type, bytes.data(), kTypeSize);
  switch (type) {
    case UHID_START:
    case UHID_STOP:
    case UHID_OPEN:
    case UHID_CLOSE:
      return Lifecycle{type};
    case UHID_OUTPUT: {
      uhid_output_req request{};
      if (!readRequest(bytes, request)) return fail(error, "a short output event");
      if (request.size > sizeof request.data) return fail(error, "an output report beyond its buffer");
      return Output{{request.data, request.data + request.size}, request.rtype};
    }
    case UHID_GET_REPORT: {
      uhid_get_report_req request{};
      if (!readRequest(bytes, request)) return fail(error, "a short report request");
      return GetReport{request.id, request.rnum, request.rtype};
    }
    case UHID_SET_REPORT: {
      uhid_set_report_req request{};
      if (!readRequest(bytes, request)) return fail(error, "a short report request");
      if (request.size > sizeof request.data) return fail(error, "a report beyond its buffer");
      return SetReport{request.id, request.rnum, request.rtype, {request.data, request.data + request.size}};
    }
    default:
      return fail(error, "an event of type " + std::to_string(type));
  }
}

namespace {

// A text field the writer terminated within its size.
std::optional<std::string> textOf(const uint8_t* field, size_t size) {
  const auto* end = static_cast<const uint8_t*>(std::memchr(field, 0, size));
  if (!end) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(field), static_cast<size_t>(end - field));
}

}  // namespace

std::optional<HostEvent> decodeHostEvent(std::span<const uint8_t> bytes, std::string* error) {
  if (bytes.size() < kTypeSize) return fail(error, "an event of " + std::to_string(bytes.size()) + " bytes");
  uint32_t type = 0;
  std::memcpy(&type, bytes.data(), kTypeSize);
  switch (type) {
    case UHID_CREATE2: {
      uhid_create2_req request{};
      if (!readRequest(bytes, request)) return fail(error, "a short create event");
      if (request.rd_size == 0 || request.rd_size > sizeof request.rd_data)
        return fail(error, "a report descriptor beyond its buffer");
      const auto name = textOf(request.name, sizeof request.name);
      const auto phys = textOf(request.phys, sizeof request.phys);
      const auto uniq = textOf(request.uniq, sizeof request.uniq);
      if (!name || !phys || !uniq) return fail(error, "an unterminated text in a create event");
      Create create{*name, *phys, *uniq, request.bus, request.vendor, request.product, request.version,
                    request.country, {request.rd_data, request.rd_data + request.rd_size}};
      return create;
    }
    case UHID_INPUT2: {
      uhid_input2_req request{};
      if (!readRequest(bytes, request)) return fail(error, "a short input event");
      if (request.size == 0 || request.size > sizeof request.data) return fail(error, "an input report beyond its buffer");
      return Input{{request.data, request.data + request.size}};
    }
    case UHID_DESTROY:
      return Destroy{};
    case UHID_GET_REPORT_REPLY: {
      uhid_get_report_reply_req reply{};
      if (!readRequest(bytes, reply)) return fail(error, "a short report reply");
      if (reply.size > sizeof reply.data) return fail(error, "a report reply beyond its buffer");
      return ReportReply{type, reply.id, reply.err, {reply.data, reply.data + reply.size}};
    }
    case UHID_SET_REPORT_REPLY: {
      uhid_set_report_reply_req reply{};
      if (!readRequest(bytes, reply)) return fail(error, "a short report reply");
      return ReportReply{type, reply.id, reply.err, {}};
    }
    default:
      return fail(error, "an event of type " + std::to_string(type));
  }
}

std::optional<std::vector<uint8_t>> encodeCreate(const Create& create) {
  uhid_event event{};
  if (create.descriptor.empty() || create.descriptor.size() > sizeof event.u.create2.rd_data) return std::nullopt;
  event.type = UHID_CREATE2;
  copyText(event.u.create2.name, sizeof event.u.create2.name, create.name);
  copyText(event.u.create2.phys, sizeof event.u.create2.phys, create.phys);
  copyText(event.u.create2.uniq, sizeof event.u.create2.uniq, create.uniq);
  event.u.create2.rd_size = static_cast<uint16_t>(create.descriptor.size());
  event.u.create2.bus = create.bus;
  event.u.create2.vendor = create.vendor;
  event.u.create2.product = create.product;
  event.u.create2.version = create.version;
  event.u.create2.country = create.country;
  std::memcpy(event.u.create2.rd_data, create.descriptor.data(), create.descriptor.size());
  return bytesOf(event);
}

std::optional<std::vector<uint8_t>> encodeInput(std::span<const uint8_t> report) {
  uhid_event event{};
  if (report.empty() || report.size() > sizeof event.u.input2.data) return std::nullopt;
  event.type = UHID_INPUT2;
  event.u.input2.size = static_cast<uint16_t>(report.size());
  std::memcpy(event.u.input2.data, report.data(), report.size());
  return bytesOf(event);
}

std::vector<uint8_t> encodeDestroy() {
  uhid_event event{};
  event.type = UHID_DESTROY;
  return bytesOf(event);
}

std::vector<uint8_t> encodeGetReportReply(uint32_t id, uint16_t err, std::span<const uint8_t> report) {
  uhid_event event{};
  event.type = UHID_GET_REPORT_REPLY;
  event.u.get_report_reply.id = id;
  event.u.get_report_reply.err = err;
  if (err == 0) {
    const size_t n = std::min(report.size(), sizeof event.u.get_report_reply.data);
    std::memcpy(event.u.get_report_reply.data, report.data(), n);
    event.u.get_report_reply.size = static_cast<uint16_t>(n);
  }
  return bytesOf(event);
}

std::vector<uint8_t> encodeSetReportReply(uint32_t id, uint16_t err) {
  uhid_event event{};
  event.type = UHID_SET_REPORT_REPLY;
  event.u.set_report_reply.id = id;
  event.u.set_report_reply.err = err;
  return bytesOf(event);
}

}  // namespace driverhost::uhid
