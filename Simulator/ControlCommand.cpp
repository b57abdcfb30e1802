#include "Simulator/ControlCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "Simulator/VextorLayout.h"

namespace sim {
namespace {

bool parseHex(const std::string& text, unsigned long max, unsigned long& value) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoul(text.c_str(), &end, 16);
  return errno == 0 && end && *end == '\0' && value <= max;
}

std::nullopt_t fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

}  // namespace

std::optional<ControlCommand> parseControlCommand(std::string_view line, std::string* error) {
  std::istringstream words{std::string(line)};
  std::string verb, slot, control, extra;
  words >> verb >> slot >> control;
  if (words >> extra) return fail(error, "too many words");
  ControlCommand command;
  if (verb == "press")
    command.action = ControlCommand::Action::kPress;
  else if (verb == "release")
    command.action = ControlCommand::Action::kRelease;
  else if (verb == "reporting")
    command.action = ControlCommand::Action::kReporting;
  else
    return fail(error, "unknown command \"" + verb + "\" (press, release or reporting)");
  unsigned long slotValue = 0, controlValue = 0;
  if (!parseHex(slot, 14, slotValue)) return fail(error, "bad slot \"" + slot + "\"");
  if (!parseHex(control, 0xFFFF, controlValue)) return fail(error, "bad control \"" + control + "\"");
  command.slot = static_cast<unsigned>(slotValue);
  command.control = static_cast<uint16_t>(controlValue);
  return command;
}

std::vector<Bytes> controlCommandReports(const ControlCommand& command, const PairedDeviceModel& model) {
  if (command.action == ControlCommand::Action::kReporting) return {};
  auto notifications = command.action == ControlCommand::Action::kPress ? model.keys->press(command.control)
                                                                        : model.keys->release(command.control);
  auto reports = specialKeysReports(*model.paired.device, notifications);
  for (auto& report : reports) report[vextor::kDeviceIndex] = static_cast<uint8_t>(command.slot + 1);
  return reports;
}

}  // namespace sim

namespace sim {

std::string controlReportingLine(const ControlCommand& command, const PairedDeviceModel& model) {
  char line[48];
  std::snprintf(line, sizeof line, "reporting %X %X %02X", command.slot, command.control,
                model.keys->reporting(command.control).reporting);
  return line;
}

}  // namespace sim
