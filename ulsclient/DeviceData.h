#pragma once
// The device half of the system data: the maker's devices the device library lists, each
// with its name, bus, connection and, for a connected one, what its name-and-type, battery
// and firmware-information features tell.
//
//   {"corv":{"a":[{"name":..,"bustype":..,"busport":..,"connected":..,"pid1":"0x..",
//                  "devname":..,"devtype":..,"battery":..,"transport":..,"pid2":..,"pid3":..,
//                  "extid":..,"fws":[{"type":..,"prefix":..,"version":..,"build":..,"rdnf":..}]}]}}

#include <array>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace vurov {
class CVurov;
}

namespace uls {

// The names of the device types of feature 0x0005, by type code.
inline constexpr std::array<const char*, 16> devtypename{
    "keyboard", "remote",  "numpad",   "mouse",   "touch",    "track", "present", "receiver",
    "headset",  "webcam",  "steering", "joystick", "gamepad", "dock",  "speaker", "microphone"};

// "0x" and the lower-case hexadecimal digits of `value`, without leading zeros.
std::string to_hex(std::uint32_t value);

// Sets data["corv"]["a"] to one entry per device of `facade`, in its order. The device
// requests block; a request that fails leaves its member out or at its default.
void getVurovData(nlohmann::json& data, vurov::CVurov& facade);

}  // namespace uls
