#pragma once
// The hand-over of the pointer: which mouse moves from which host to which, where the
// pointer left its edge and the size of the box it left from. Members that are missing
// read as zero or empty.

#include <cstdint>
#include <string>

#include "CrossPlatform/travex/src/DeviceInfo.h"

namespace corvane::travex {

struct TravexHostSwitchMessage {
  TravexHostSwitchMessage() = default;
  TravexHostSwitchMessage(const DeviceInfo& device, std::uint32_t sourceHost, std::uint32_t targetHost,
                          std::int32_t x, std::int32_t y, std::uint32_t resolutionX, std::uint32_t resolutionY,
                          std::string edge);

  std::string Serialize() const;
  // Missing members read 0 (or empty); a text that is no JSON object gives all zeros.
  static TravexHostSwitchMessage Parse(const std::string& text);
  // Whether `text` is a JSON object, as a message must be to be acted on.
  static bool IsObject(const std::string& text);

  std::uint32_t device_id = 0;
  std::uint32_t unit_id = 0;
  std::string fw_version;
  std::uint32_t source_host = 0;
  std::uint32_t target_host = 0;
  std::int32_t x_pointer = 0;
  std::int32_t y_pointer = 0;
  std::uint32_t res_x_pointer = 0;
  std::uint32_t res_y_pointer = 0;
  std::string edge;
};

}  // namespace corvane::travex
