#include "CrossPlatform/vurov/Source/VextorReport.h"

#include <algorithm>

namespace vurov::vextor {

Byte report_id_for_size(size_t size) {
  return size <= kShortReportSize ? kShortReportId : kLongReportId;
}

Bytes build_feature_request(unsigned feature_index, unsigned function, unsigned swid,
                            std::span<const Byte> params) {
  Bytes request(kHeaderSize + params.size());
  request[kDeviceIndex] = kDeviceIndexOwnLink;
  request[kFeatureIndex] = static_cast<Byte>(feature_index);
  request[kFunctionSwid] = static_cast<Byte>((function << 4) | swid);
  std::ranges::copy(params, request.begin() + kHeaderSize);
  request[kReportId] = report_id_for_size(request.size());
  return request;
}

PingRequest build_ping(unsigned swid, Byte ping_value, FeatureProtocol protocol) {
  const Byte function_swid = static_cast<Byte>((kRootPingFunction << 4) + swid);
  PingRequest ping;
  if (protocol == FeatureProtocol::Pellpp) {
    ping.bytes = {kShortReportId, kDeviceIndexOwnLink, kRootIndex, function_swid, ping_value, 0, 0};
  } else {
    ping.bytes = {kShortReportId, kDeviceIndexOwnLink, kRootIndex, function_swid, 0, 0, ping_value};
  }
  if (protocol == FeatureProtocol::Vxr20) ping.echoed_positions = {2};
  return ping;
}

Bytes build_flush(unsigned swid) {
  return {0x00, 0x00, 0x00, static_cast<Byte>((kRootPingFunction << 4) + swid), 0x00, 0x00, 0x00};
}

void set_swid(Bytes& bytes, unsigned swid) {
  if (bytes.size() < kHeaderSize) return;
  bytes[kFunctionSwid] = static_cast<Byte>((bytes[kFunctionSwid] & 0xF0) | (swid & 0x0F));
}

Bytes with_swid(std::span<const Byte> bytes, unsigned swid) {
  Bytes copy(bytes.begin(), bytes.end());
  set_swid(copy, swid);
  return copy;
}

bool is_vxr10_notification(std::span<const Byte> report) {
  const Byte sub_id = byte_at(report, kFeatureIndex);
  return std::ranges::find(kVxr10NotificationSubIds, sub_id) != std::end(kVxr10NotificationSubIds);
}

Bytes payload_of(std::span<const Byte> report) {
  if (report.size() <= kHeaderSize) return {};
  return Bytes(report.begin() + kHeaderSize, report.end());
}

Bytes zero_extended(std::span<const Byte> report, size_t size) {
  Bytes copy(report.begin(), report.end());
  if (copy.size() < size) copy.resize(size, 0);
  return copy;
}

}  // namespace vurov::vextor
