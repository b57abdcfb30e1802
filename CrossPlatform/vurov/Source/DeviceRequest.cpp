#include "CrossPlatform/vurov/Source/DeviceRequest.h"

#include <algorithm>
#include <cstdio>

#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/TraceFormatting.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov {
namespace {

constexpr const char* kTag = "DeviceRequest";

// Byte positions of a report, the same for commands, responses and error reports.
constexpr size_t kDeviceIndex = 1;
constexpr size_t kFeatureIndex = 2;    // sub-id in Vextor 1.0; 0xFF / 0x8F in error reports
constexpr size_t kFunctionSwid = 3;    // register address in Vextor 1.0
constexpr size_t kPayload = 4;         // parameter position p is byte p + 4
constexpr size_t kErrorCommand2 = 3;   // error report: byte 2 of the failed command
constexpr size_t kErrorCommand3 = 4;   // error report: byte 3 of the failed command
constexpr size_t kErrorNumber = 5;     // error report: the wire error number
constexpr Byte kErrorVxr20 = 0xFF;     // Vextor 2.0 and Pellar++
constexpr Byte kErrorVxr10 = 0x8F;
constexpr size_t kErrorReportMinimum = 5;

// A byte beyond the end of the vector counts as 0.
Byte byte_at(const std::vector<Byte>& bytes, size_t position) {
  return position < bytes.size() ? bytes[position] : 0;
}

}  // namespace

DeviceRequest::DeviceRequest(const std::vector<Byte>& command, Cached cached,
                             std::vector<uint32_t> echo_positions, FeatureProtocol protocol,
                             RequestOptions options)
    : command_(command),
      cached_(cached),
      echo_positions_(std::move(echo_positions)),
      options_(options),
      protocol_(protocol) {
  VUROV_TRACE(kTag, runtime_log::kVerbose, "DeviceRequest %p created, data %s, Cached=%s",
              static_cast<void*>(this), hex_bytes_lowercase(command_.data(), command_.size()).c_str(),
              cached_ == Cached::Yes ? "Yes" : "No");
  if (cached_ == Cached::Yes && command_.size() >= 3 && command_[kFeatureIndex] >= 0x80) {
    cached_ = Cached::No;
    VUROV_TRACE(kTag, runtime_log::kVerbose, "DeviceRequest failed cache sanity check, Cached set to No");
  }
}

DeviceRequest::~DeviceRequest() {
  VUROV_TRACE(kTag, runtime_log::kVerbose, "DeviceRequest %p destructed", static_cast<void*>(this));
}

std::shared_ptr<DeviceRequest> DeviceRequest::build_ping_request(int swid, int ping_value,
                                                                 FeatureProtocol protocol) {
  VUROV_TRACE(kTag, runtime_log::kVerbose, "DeviceRequest %p build_ping_request", static_cast<void*>(this));
  Byte ping = static_cast<Byte>(ping_value & 0xFF);
  std::vector<Byte> command = {
      0x10,
      0xFF,
      0x00,
      static_cast<Byte>(0x10 | swid),
      protocol == FeatureProtocol::Pellpp ? ping : Byte{0x00},
      0x00,
      protocol == FeatureProtocol::Vxr20 ? ping : Byte{0x00},
  };
  std::vector<uint32_t> echo;
  if (protocol == FeatureProtocol::Vxr20) echo.push_back(2);
  return std::make_shared<DeviceRequest>(command, Cached::No, std::move(echo), protocol, RequestOptions::None);
}

const std::vector<Byte>& DeviceRequest::command_payload() {
  if (payload_.empty() && command_.size() > kPayload) {
    payload_.assign(command_.begin() + kPayload, command_.end());
  }
  return payload_;
}

void DeviceRequest::set_swid(unsigned swid) {
  if (command_.size() <= kFunctionSwid) return;
  command_[kFunctionSwid] = static_cast<Byte>((command_[kFunctionSwid] & 0xF0) | (swid & 0x0F));
}

void DeviceRequest::update(const std::shared_ptr<IDeviceRequest>& other) {
  VUROV_TRACE(kTag, runtime_log::kVerbose, "DeviceRequest %p updated", static_cast<void*>(this));
  if (other) {
    std::vector<Byte>& source = other->command();
    if (&source != &command_) command_ = source;
  }
  payload_.clear();
}

void DeviceRequest::set_cached(Cached cached) {
  VUROV_TRACE(kTag, runtime_log::kVerbose, "DeviceRequest %p set_cached %d", static_cast<void*>(this),
              static_cast<int>(cached));
  cached_ = cached;
}

void DeviceRequest::set_as_original_cmd(bool original) {
  VUROV_TRACE(kTag, runtime_log::kVerbose, "DeviceRequest %p set_as_original_cmd", static_cast<void*>(this));
  original_command_ = original;
}

bool DeviceRequest::matches_response(const std::vector<Byte>& report) const {
  const std::vector<Byte>& command = command_;
  if (report.size() >= kErrorReportMinimum && report[kFeatureIndex] == kErrorVxr20) {
    if (command.size() >= 4 && report[kDeviceIndex] == command[kDeviceIndex] &&
        report[kErrorCommand2] == command[kFeatureIndex] && report[kErrorCommand3] == command[kFunctionSwid]) {
      return true;
    }
  } else if (report.size() >= kErrorReportMinimum && report[kFeatureIndex] == kErrorVxr10) {
    if (command.size() >= 4 && report[kErrorCommand2] == command[kFeatureIndex] &&
        report[kErrorCommand3] == command[kFunctionSwid] &&
        (report[kDeviceIndex] == command[kDeviceIndex] ||
         (report[kDeviceIndex] == 0x00 && command[kDeviceIndex] == 0xFF))) {
      return true;
    }
  }
  if (report.empty() || command.empty()) return false;
  return matchCmdHeader(report) && matchCmdPayload(report);
}

bool DeviceRequest::matchCmdHeader(const std::vector<Byte>& report) const {
  for (size_t position : {kDeviceIndex, kFeatureIndex, kFunctionSwid}) {
    if (byte_at(report, position) != byte_at(command_, position)) return false;
  }
  return true;
}

bool DeviceRequest::matchCmdPayload(const std::vector<Byte>& report) const {
  for (uint32_t parameter : echo_positions_) {
    size_t position = static_cast<size_t>(parameter) + kPayload;
    if (byte_at(report, position) != byte_at(command_, position)) return false;
  }
  return true;
}

void DeviceRequest::set_response(const std::vector<Byte>& report) {
  VUROV_TRACE(kTag, runtime_log::kVerbose, "DeviceRequest %p set_response", static_cast<void*>(this));
  response_ = report;
  if (!result()) capture_error();
}

std::vector<Byte>& DeviceRequest::response(unsigned size) {
  if (response_.size() < size) response_.resize(size, 0);
  return response_;
}

std::vector<Byte> DeviceRequest::response_payload() {
  if (response_.size() <= kPayload) return {};
  return std::vector<Byte>(response_.begin() + kPayload, response_.end());
}

bool DeviceRequest::result() {
  if (!status_.extract()) return false;
  if (response_.size() < 4) return true;
  // An error report too short to hold the wire error number reads it as 0.
  unsigned wire_error = byte_at(response_, kErrorNumber);
  ErrorCode code;
  if (response_[kFeatureIndex] == kErrorVxr10) {
    code = vxr10_error_code(wire_error);
  } else if (response_[kFeatureIndex] == kErrorVxr20) {
    code = protocol_ == FeatureProtocol::Pellpp ? pellpp_error_code(wire_error) : vxr20_error_code(wire_error);
  } else {
    return true;
  }
  errcode = code;
  errcode_str = nullptr;
  errcode_sys = wire_error;
  return false;
}

void DeviceRequest::set_error(ErrorCode code) {
  VUROV_TRACE(kTag, runtime_log::kVerbose, "DeviceRequest %p set_error %s", static_cast<void*>(this),
              error_code_name(code));
  status_ = ErrorStatus(code);
}

void DeviceRequest::clear_error() {
  VUROV_TRACE(kTag, runtime_log::kVerbose, "DeviceRequest %p clear_error", static_cast<void*>(this));
  status_ = ErrorStatus(ErrorCode::Success);
}

void DeviceRequest::capture_error() {
  VUROV_TRACE(kTag, runtime_log::kVerbose, "DeviceRequest %p capture_error %s", static_cast<void*>(this),
              errstring().c_str());
  status_ = ErrorStatus(errcode, errcode_str, errcode_sys);
}

void DeviceRequest::start() {
  VUROV_TRACE(kTag, runtime_log::kVerbose, "DeviceRequest %p start", static_cast<void*>(this));
  started_.exchange(true);
}

void DeviceRequest::complete() {
  VUROV_TRACE(kTag, runtime_log::kVerbose, "DeviceRequest %p complete", static_cast<void*>(this));
  completed_.exchange(true);
}

void DeviceRequest::cancel() {
  VUROV_TRACE(kTag, runtime_log::kVerbose, "DeviceRequest %p cancel", static_cast<void*>(this));
  cancelled_.exchange(true);
}

int DeviceRequest::status() {
  if (completed_.load()) return 2;
  if (started_.load()) return 1;
  return 0;
}

future<std::vector<Byte>> DeviceRequest::get_future() { return promise_.get_future(); }

void DeviceRequest::start_continuation(const std::shared_ptr<DeviceRequest>& self) {
  std::shared_ptr<DeviceRequest> keep = self;
  VUROV_TRACE(kTag, runtime_log::kVerbose, "DeviceRequest %p start_continuation enter", static_cast<void*>(this));
  if (result()) {
    VUROV_TRACE(kTag, runtime_log::kInfo, "DeviceRequest setting promise to %02X %02X %02X %02X %02X %02X %02X...",
                byte_at(response_, 0), byte_at(response_, 1), byte_at(response_, 2), byte_at(response_, 3),
                byte_at(response_, 4), byte_at(response_, 5), byte_at(response_, 6));
    promise_.set_value(response_);
  } else {
    promise_.set_exception(VurovExceptionFactory::create(ErrorStatus(errcode, errcode_str, errcode_sys)));
  }
  VUROV_TRACE(kTag, runtime_log::kVerbose, "DeviceRequest %p start_continuation exit", static_cast<void*>(this));
}

bool DeviceRequest::wait() {
  VUROV_TRACE(kTag, runtime_log::kVerbose, "DeviceRequest %p wait enter", static_cast<void*>(this));
  try {
    future<std::vector<Byte>> answer = promise_.get_future();
    answer.wait();
    // The outcome is read through result() below; the future itself is done with.
    answer.ignore();
  } catch (...) {
  }
  bool succeeded = result();
  VUROV_TRACE(kTag, runtime_log::kVerbose, "DeviceRequest %p wait exit %d", static_cast<void*>(this),
              succeeded ? 1 : 0);
  return succeeded;
}

const char* DeviceRequest::what() {
  static thread_local char text[100];
  static constexpr char kDigits[] = "0123456789ABCDEF";
  size_t count = std::min<size_t>(command_.size(), 32);
  size_t at = 0;
  for (size_t i = 0; i < count; ++i) {
    if (i != 0) text[at++] = ' ';
    text[at++] = kDigits[command_[i] >> 4];
    text[at++] = kDigits[command_[i] & 0x0F];
  }
  text[at] = '\0';
  return text;
}

std::shared_ptr<IDeviceRequest> DeviceRequest::sft() { return shared_from_this(); }

}  // namespace vurov
