#include "CrossPlatform/vurov/Source/Vxr10Message.h"

#include <algorithm>

namespace vurov::vxr10 {

Bytes short_message(Byte deviceIndex, Byte subId, Byte reg, Byte p0, Byte p1, Byte p2) {
  return Bytes{kShortReportId, deviceIndex, subId, reg, p0, p1, p2};
}

Bytes long_message(Byte deviceIndex, Byte subId, Byte reg, std::span<const Byte> params) {
  Bytes message(kLongSize, 0);
  message[kReportId] = kLongReportId;
  message[kDeviceIndex] = deviceIndex;
  message[kSubId] = subId;
  message[kRegister] = reg;
  std::copy_n(params.begin(), std::min(params.size(), kLongParams), message.begin() + kParams);
  return message;
}

bool is_error_reply(std::span<const Byte> report) {
  return report.size() > kErrorByte && report[kSubId] == SubId::ErrorReply;
}

}  // namespace vurov::vxr10
