#include "Simulator/legacy/LegacyBluetoothModels.h"

#include <algorithm>
#include <limits>

#include "CorvBrivelDriver/layouts/ByteOrder.h"
#include "CorvBrivelDriver/layouts/VextorBytes.h"
#include "CrossPlatform/GestureLibrary/replay/ReportEncoder.h"

namespace sim::legacy {

const std::vector<BluetoothModelInfo>& bluetoothModels() {
  static const std::vector<BluetoothModelInfo> models = {
      {BluetoothModel::KeyboardC, 0xB317, "Corvane Glowline Keys", 9},
      {BluetoothModel::KeyboardA, 0xB316, "Corvane Sunline Keys", 9},
      {BluetoothModel::MouseB, 0xB011, "Corvane Stepwheel Mouse", 7},
      {BluetoothModel::TouchMouseB, 0xB00D, "Corvane Touchtop Mouse", 21},
      {BluetoothModel::TrackpadA, 0xB00C, "Corvane Flatpad", 21},
  };
  return models;
}

const BluetoothModelInfo& infoOf(BluetoothModel model) {
  for (const auto& m : bluetoothModels())
    if (m.model == model) return m;
  return bluetoothModels().front();
}

hid::DeviceInfo bluetoothDeviceInfo(BluetoothModel model, const std::string& path) {
  const auto& m = infoOf(model);
  hid::DeviceInfo info;
  info.path = path;
  info.vendorId = CORV_VENDOR_ID;
  info.productId = m.productId;
  info.transport = "Bluetooth";
  info.product = m.name;
  info.deviceAddress = "C4:0A:1B:2C:3D:" + std::to_string(10 + static_cast<int>(model));
  info.usagePairs = {{0x0001, 0x0002}, {0xFF00, 0x0001}, {0xFF00, 0x0002}};
  info.maxInputReportSize = m.maxInputReportSize < 20 ? 20 : m.maxInputReportSize;
  info.maxOutputReportSize = 20;
  return info;
}

std::shared_ptr<VextorDevice> vextorModel(BluetoothModel model) {
  VextorDevice::Options options;
  options.protocolMajor = 2;  // root function 1 answers 2.0
  options.targetSw = 0;
  auto device = std::make_shared<VextorDevice>(options);
  auto simple = [](uint16_t id) {
    VextorFeature f;
    f.id = id;
    // Function 0 reads a byte of state, function 1 echoes its parameters.
    f.functions[0] = [](const FunctionCall& c) -> Answer { return Bytes{c.param(0), 0x01, 0x02}; };
    f.functions[1] = [](const FunctionCall& c) -> Answer { return Bytes(c.params.begin(), c.params.end()); };
    return f;
  };
  switch (model) {
    case BluetoothModel::KeyboardC:
    case BluetoothModel::KeyboardA:
      device->addFeature(simple(0x1000));
      device->addFeature(simple(0x40A0));
      break;
    case BluetoothModel::MouseB:
    case BluetoothModel::TouchMouseB:
      device->addFeature(simple(0x1000));
      device->addFeature(simple(0x2121));
      break;
    case BluetoothModel::TrackpadA:
      device->addFeature(simple(0x1000));
      device->addFeature(simple(0x6110));
      break;
  }
  return device;
}

std::unique_ptr<SimulatedDevice> serveBluetoothModel(hid::SimulatedBackend& backend, runloop::RunLoop& loop,
                                                     BluetoothModel model, VextorAnswer answer,
                                                     const std::string& path) {
  auto device = SimulatedDevice::attach(backend, bluetoothDeviceInfo(model, path), loop, vextorModel(model));
  if (!device) return nullptr;
  switch (answer) {
    case VextorAnswer::Supported: break;
    case VextorAnswer::Old:
      device->setAnswerShaper([](std::span<const uint8_t> request, std::optional<Bytes>, runloop::Duration delay) {
        std::vector<SimulatedDevice::Outgoing> out;
        if (request.size() < 4) return out;
        out.push_back({delay, Bytes{corvdrv::vxr::kShortId, request[1], corvdrv::vxr::kVxr10ErrorMarker, request[2],
                                    request[3], 0x01, 0x00}});
        return out;
      });
      break;
    case VextorAnswer::Silent:
      device->setAnswerShaper([](std::span<const uint8_t>, std::optional<Bytes>, runloop::Duration) {
        return std::vector<SimulatedDevice::Outgoing>{};
      });
      break;
  }
  return device;
}

Bytes keyboardReport(uint8_t modifiers, std::vector<uint8_t> keys) {
  Bytes r = {1, modifiers, 0, 0, 0, 0, 0, 0, 0};
  for (size_t i = 0; i < keys.size() && i < 6; ++i) r[3 + i] = keys[i];
  return r;
}

Bytes specialKeysReport(uint8_t bits) { return {2, 0, bits}; }
Bytes batteryReport(uint8_t raw) { return {3, raw}; }

Bytes mouseReport(uint8_t buttons, int dx, int dy, int8_t wheel, int8_t step) {
  Bytes r = {2, buttons, 0, 0, 0, static_cast<uint8_t>(wheel), static_cast<uint8_t>(step)};
  corvdrv::pack12(r.data() + 2, std::clamp(dx, -2047, 2047), std::clamp(dy, -2047, 2047));
  return r;
}

Bytes mouseKeyReport(bool down) { return {4, static_cast<uint8_t>(down ? 1 : 0)}; }

std::vector<Bytes> touchMouseReports(const gesture::replay::ScriptFrame& frame, uint8_t buttons) {
  // The touch mouse's own report: motion, flags, finger presence and up to three points a
  // report, more reports for more fingers; its report id and buttons in bytes 0 and 1.
  auto encoder = gesture::replay::MakeQuiborEncoder();
  std::vector<Bytes> out;
  for (auto& encoded : encoder->Encode(frame)) {
    Bytes r = std::move(encoded.bytes);
    r.resize(21, 0);
    r[0] = 2;
    r[1] = buttons;
    out.push_back(std::move(r));
  }
  return out;
}

std::vector<Bytes> touchpadReports(const gesture::replay::ScriptFrame& frame) {
  auto encoder = gesture::replay::MakeTouchpadEncoder(0);
  std::vector<Bytes> out;
  for (const auto& encoded : encoder->Encode(frame)) {
    Bytes r(21, 0);
    r[0] = 2;
    std::copy_n(encoded.bytes.begin(), std::min<size_t>(14, encoded.bytes.size()), r.begin() + 7);
    if (encoded.bytes.empty()) r[7] = frame.click ? 1 : 0;
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace sim::legacy
