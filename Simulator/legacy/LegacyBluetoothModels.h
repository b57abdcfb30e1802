#pragma once
// The maker's five legacy Bluetooth models as the filter drivers see them: their input
// reports and their answer to Vextor 2.0. Each model answers in one of three ways:
// it speaks Vextor 2.0 (its root feature reports protocol 2.0), it is an old device
// (every Vextor 2.0 request gets the Vextor 1.0 error 0x8F with code 1), or it stays
// silent.
//
// Reports, report id first:
//   keyboards   1: modifiers, reserved, six key usages (9 bytes); 2: special keys,
//               bit 1 of byte 2 Launchpad; 3 (solar keyboard only): raw battery level
//   mouse       2: buttons, X/Y (two signed 12-bit numbers), wheel, step (7 bytes);
//               4: keyboard-report key (byte 1 non-zero = down)
//   touch mouse 2: buttons, X/Y, wheel, 0, then 14 bytes of touch points (21 bytes)
//   touchpad    2: six zero bytes, then the 14-byte two-finger body (21 bytes)

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/hid/DeviceInfo.h"
#include "Platform/hid/SimulatedBackend.h"
#include "Platform/runloop/RunLoop.h"
#include "Simulator/SimulatedDevice.h"
#include "Simulator/VextorDevice.h"

namespace gesture::replay {
struct ScriptFrame;
}

namespace sim::legacy {

enum class BluetoothModel { KeyboardC, KeyboardA, MouseB, TouchMouseB, TrackpadA };
enum class VextorAnswer { Supported, Old, Silent };

struct BluetoothModelInfo {
  BluetoothModel model;
  uint16_t productId;
  const char* name;
  uint32_t maxInputReportSize;
};

const std::vector<BluetoothModelInfo>& bluetoothModels();
const BluetoothModelInfo& infoOf(BluetoothModel model);

// The device as the HID layer lists it (made-up address).
hid::DeviceInfo bluetoothDeviceInfo(BluetoothModel model, const std::string& path);

// The Vextor 2.0 side of a model that speaks it: protocol 2.0 and a few features.
std::shared_ptr<VextorDevice> vextorModel(BluetoothModel model);

// Serves a model on the back end, answering as `answer` says.
std::unique_ptr<SimulatedDevice> serveBluetoothModel(hid::SimulatedBackend& backend, runloop::RunLoop& loop,
                                                     BluetoothModel model, VextorAnswer answer,
                                                     const std::string& path);

// Input reports.
Bytes keyboardReport(uint8_t modifiers, std::vector<uint8_t> keys);
Bytes specialKeysReport(uint8_t bits);
Bytes batteryReport(uint8_t raw);
Bytes mouseReport(uint8_t buttons, int dx, int dy, int8_t wheel, int8_t step = 0);
Bytes mouseKeyReport(bool down);
// The touch mouse's and the touchpad's reports of one finger-script frame.
std::vector<Bytes> touchMouseReports(const gesture::replay::ScriptFrame& frame, uint8_t buttons = 0);
std::vector<Bytes> touchpadReports(const gesture::replay::ScriptFrame& frame);

}  // namespace sim::legacy
