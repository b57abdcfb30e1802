#include "CrossPlatform/vurov/Source/VextorErrorResponse.h"

namespace vurov::vextor {

bool is_error_response(std::span<const Byte> report) {
  if (report.size() < kHeaderSize) return false;
  const Byte marker = report[kErrorMarkerAt];
  return marker == kVxr20ErrorMarker || marker == kVxr10ErrorMarker;
}

ErrorCode error_code_for(Byte marker, unsigned feature_protocol, Byte wire_error) {
  if (marker == kVxr10ErrorMarker) return vxr10_error_code(wire_error);
  if (feature_protocol == static_cast<unsigned>(FeatureProtocol::Pellpp)) return pellpp_error_code(wire_error);
  return vxr20_error_code(wire_error);
}

std::optional<ErrorCode> error_code_of(std::span<const Byte> report, unsigned feature_protocol) {
  if (!is_error_response(report)) return std::nullopt;
  return error_code_for(report[kErrorMarkerAt], feature_protocol, byte_at(report, kErrorCode));
}

}  // namespace vurov::vextor
