#include "Simulator/legacy/CordedMice.h"

#include <algorithm>

#include "CorvBrivelDriver/layouts/ByteOrder.h"

namespace sim::legacy {

const std::vector<CordedModelInfo>& cordedModels() {
  static const std::vector<CordedModelInfo> models = {
      {CordedModel::MouseC, 0xC0A1, 0x2305, "Corvane Corded Mouse"},
      {CordedModel::MouseD, 0xC0A2, 0x1102, "Corvane Corded Laser Mouse"},
      {CordedModel::TrackballA, 0xC0A3, 0x0401, "Corvane Corded Trackball"},
  };
  return models;
}

const CordedModelInfo& infoOf(CordedModel model) {
  for (const auto& m : cordedModels())
    if (m.model == model) return m;
  return cordedModels().front();
}

hid::DeviceInfo cordedDeviceInfo(CordedModel model, const std::string& path) {
  const auto& m = infoOf(model);
  hid::DeviceInfo info;
  info.path = path;
  info.vendorId = CORV_VENDOR_ID;
  info.productId = m.productId;
  info.transport = "USB";
  info.product = m.name;
  info.serialNumber = "CM-0042-" + std::to_string(static_cast<int>(model));
  info.usagePairs = {{0x0001, 0x0002}};
  info.maxInputReportSize = model == CordedModel::TrackballA ? 3 : 5;
  return info;
}

Bytes cordedMouseReport(uint8_t buttons, int dx, int dy, int8_t wheel) {
  Bytes r = {buttons, 0, 0, 0, static_cast<uint8_t>(wheel)};
  corvdrv::pack12(r.data() + 1, std::clamp(dx, -2047, 2047), std::clamp(dy, -2047, 2047));
  return r;
}

Bytes trackballReport(uint8_t buttons, int8_t dx, int8_t dy) {
  return {buttons, static_cast<uint8_t>(dx), static_cast<uint8_t>(dy)};
}

}  // namespace sim::legacy
