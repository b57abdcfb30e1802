#pragma once
// A press or release of a device's control, given to corv-sim-receiver on its standard
// input, one per line, numbers in hex (with or without "0x"):
//
//   press SLOT CTRL      e.g. "press 0 53"
//   release SLOT CTRL
//   reporting SLOT CTRL  answers "reporting SLOT CTRL RR" on standard output, RR being
//                        the control's reporting byte as the host last set it (0x01:
//                        diverted), so that a script can wait until the host has set up
//
// Presses and releases are played as the special-keys notifications the slot's device
// sends (only controls the host diverted make one), under the slot's device index.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Simulator/PairedDeviceModel.h"

namespace sim {

struct ControlCommand {
  enum class Action { kPress, kRelease, kReporting };
  Action action = Action::kPress;
  unsigned slot = 0;
  uint16_t control = 0;
  bool operator==(const ControlCommand&) const = default;
};

// The command of one line; nullopt with *error for anything else.
std::optional<ControlCommand> parseControlCommand(std::string_view line, std::string* error = nullptr);

// The reports the receiver sends for a press or release on the device in the command's
// slot (none for a reporting query).
std::vector<Bytes> controlCommandReports(const ControlCommand& command, const PairedDeviceModel& model);

// The answer line of a reporting query (without the line end).
std::string controlReportingLine(const ControlCommand& command, const PairedDeviceModel& model);

}  // namespace sim
