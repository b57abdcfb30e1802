#include "Simulator/ControlCommand.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <sstream>

#include "Simulator/DialFeature.h"
#include "Simulator/ThumbwheelFeature.h"
#include "Simulator/LockKeyFeature.h"
#include "Simulator/VextorLayout.h"

namespace sim {
namespace {

using Action = ControlCommand::Action;

// What a command names after its slot.
enum class Argument { kNone, kControl, kCount, kMovement, kTurn };

struct Verb {
  const char* name;
  Action action;
  Argument argument;
};

constexpr Verb kVerbs[] = {
    {"press", Action::kPress, Argument::kControl},
    {"release", Action::kRelease, Argument::kControl},
    {"reporting", Action::kReporting, Argument::kControl},
    {"writes", Action::kWrites, Argument::kControl},
    {"disconnect", Action::kDisconnect, Argument::kNone},
    {"connect", Action::kConnect, Argument::kNone},
    {"forget", Action::kForget, Argument::kNone},
    {"fnlock", Action::kFnLock, Argument::kNone},
    {"move", Action::kMove, Argument::kMovement},
    {"busy", Action::kBusy, Argument::kCount},
    {"busyleft", Action::kBusyLeft, Argument::kNone},
    {"busyall", Action::kBusyAll, Argument::kCount},
    {"host", Action::kHost, Argument::kCount},
    {"currenthost", Action::kCurrentHost, Argument::kNone},
    {"activity", Action::kActivity, Argument::kCount},
    {"hold", Action::kHold, Argument::kCount},
    {"capslock", Action::kCapsLock, Argument::kNone},
    {"touch", Action::kTouch, Argument::kCount},
    {"dialpress", Action::kDialPress, Argument::kCount},
    {"refuseactivity", Action::kRefuseActivity, Argument::kCount},
    {"activityleft", Action::kActivityLeft, Argument::kNone},
    {"wheel", Action::kWheel, Argument::kTurn},
    {"dial", Action::kDial, Argument::kTurn},
    {"thumbwheel", Action::kThumbwheel, Argument::kTurn},
    {"led", Action::kLed, Argument::kCount},
    {"remap", Action::kRemap, Argument::kControl},
    {"pivex", Action::kPivex, Argument::kCount},
    {"pivexlate", Action::kPivexLate, Argument::kCount},
    {"pivexheld", Action::kPivexHeld, Argument::kNone},
    {"wheelmode", Action::kWheelMode, Argument::kNone},
    {"linkanswers", Action::kLinkAnswers, Argument::kCount},
    {"linkflap", Action::kLinkFlap, Argument::kCount},
    {"linkasks", Action::kLinkAsks, Argument::kNone},
};

bool parseHex(const std::string& text, unsigned long max, unsigned long& value) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoul(text.c_str(), &end, 16);
  return errno == 0 && end && *end == '\0' && value <= max;
}

// A signed decimal count of one axis.
bool parseCount(const std::string& text, int16_t& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || !end || *end != '\0' || parsed < INT16_MIN || parsed > INT16_MAX) return false;
  value = static_cast<int16_t>(parsed);
  return true;
}

std::nullopt_t fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

// One report of the device in the slot: the feature's event (function 0) with `payload`.
Bytes slotEvent(const PairedDeviceModel& model, uint16_t feature, unsigned slot, std::span<const uint8_t> payload) {
  Bytes event = model.paired.device->makeReport(model.paired.device->indexOf(feature), 0x00, payload);
  event[vextor::kDeviceIndex] = static_cast<uint8_t>(slot + 1);
  return event;
}

// The dial's turn by `steps` slots: start, progress, stop. Its report: rotation state, slots,
// ratchets, proximity, touch, tap, press, seven unused bytes, speed.
std::vector<Bytes> dialTurn(const PairedDeviceModel& model, unsigned slot, int16_t steps) {
  if (!model.dial) return {};
  constexpr uint8_t kStart = 1, kProgress = 2, kStop = 3;
  std::vector<Bytes> reports;
  for (const uint8_t state : {kStart, kProgress, kStop}) {
    uint8_t payload[16] = {};
    payload[0] = state;
    if (state == kProgress) payload[1] = payload[2] = static_cast<uint8_t>(steps);
    reports.push_back(slotEvent(model, kFeatureDial, slot, payload));
  }
  return reports;
}

// The thumbwheel's turn by `counts` while the host diverted it: start, one movement,
// stop (none for a turn of 0). Its event: rotation (s16), time stamp (u16), rotation status, touch flags.
std::vector<Bytes> thumbwheelTurn(const PairedDeviceModel& model, unsigned slot, int16_t counts) {
  if (counts == 0 || !model.thumbwheel || model.thumbwheel->get().reportingMode != 1) return {};
  constexpr uint8_t kStart = 1, kActive = 2, kStop = 3;
  std::vector<Bytes> reports;
  uint16_t time = 0;
  for (const uint8_t status : {kStart, kActive, kStop}) {
    time = static_cast<uint16_t>(time + 8);
    const auto rotation = static_cast<uint16_t>(status == kActive ? counts : 0);
    const uint8_t payload[] = {static_cast<uint8_t>(rotation >> 8), static_cast<uint8_t>(rotation & 0xFF),
                               static_cast<uint8_t>(time >> 8), static_cast<uint8_t>(time & 0xFF), status, 0};
    reports.push_back(slotEvent(model, kFeatureThumbwheel, slot, payload));
  }
  return reports;
}

}  // namespace

std::optional<ControlCommand> parseControlCommand(std::string_view line, std::string* error) {
  std::istringstream words{std::string(line)};
  std::string verb, slot;
  words >> verb >> slot;
  const auto* known = std::find_if(std::begin(kVerbs), std::end(kVerbs), [&](const Verb& v) { return verb == v.name; });
  if (known == std::end(kVerbs))
    return fail(error,
                "unknown command \"" + verb +
                    "\" (press, release, reporting, writes, disconnect, connect, forget, fnlock, move, busy, "
                    "busyleft, busyall, host, currenthost, activity, hold, capslock, touch, dialpress, "
                    "refuseactivity, activityleft, wheel, dial, thumbwheel, led, remap, pivex, pivexlate, pivexheld, "
                    "wheelmode, linkanswers, linkflap or linkasks)");
  std::string argument, dx, dy, extra;
  if (known->argument == Argument::kControl || known->argument == Argument::kCount) words >> argument;
  if (known->argument == Argument::kMovement) words >> dx >> dy;
  if (known->argument == Argument::kTurn) words >> dy;
  if (words >> extra) return fail(error, "too many words");
  ControlCommand command;
  command.action = known->action;
  unsigned long slotValue = 0, argumentValue = 0;
  if (!parseHex(slot, 14, slotValue)) return fail(error, "bad slot \"" + slot + "\"");
  if ((known->argument == Argument::kControl || known->argument == Argument::kCount) &&
      !parseHex(argument, 0xFFFF, argumentValue))
    return fail(error, std::string(known->argument == Argument::kControl ? "bad control" : "bad count") + " \"" +
                           argument + "\"");
  if (known->argument == Argument::kMovement && (!parseCount(dx, command.dx) || !parseCount(dy, command.dy)))
    return fail(error, "bad movement \"" + dx + " " + dy + "\"");
  if (known->argument == Argument::kTurn && !parseCount(dy, command.dy)) return fail(error, "bad turn \"" + dy + "\"");
  command.slot = static_cast<unsigned>(slotValue);
  if (known->argument == Argument::kControl) command.control = static_cast<uint16_t>(argumentValue);
  if (known->argument == Argument::kCount) command.count = static_cast<uint16_t>(argumentValue);
  if (command.action == Action::kPivex && command.count > 3)
    return fail(error, "bad way \"" + argument + "\" (0 to 3)");
  return command;
}

std::vector<Bytes> controlCommandReports(const ControlCommand& command, const PairedDeviceModel& model) {
  std::vector<SpecialKeysState::Notification> notifications;
  if (command.action == Action::kPress)
    notifications = model.keys->press(command.control);
  else if (command.action == Action::kRelease)
    notifications = model.keys->release(command.control);
  else if (command.action == Action::kMove)
    notifications = model.keys->rawXY(command.dx, command.dy);
  else
    return {};
  auto reports = specialKeysReports(*model.paired.device, notifications);
  for (auto& report : reports) report[vextor::kDeviceIndex] = static_cast<uint8_t>(command.slot + 1);
  return reports;
}

std::vector<Bytes> playControlCommand(const ControlCommand& command, SimulatedReceiver& receiver,
                                      const PairedDeviceModel& model) {
  switch (command.action) {
    case Action::kPress:
    case Action::kRelease:
    case Action::kMove:
      return controlCommandReports(command, model);
    case Action::kDisconnect:
    case Action::kConnect:
      receiver.setLinkUp(command.slot, command.action == Action::kConnect);
      return {receiver.connectionNotification(command.slot)};
    case Action::kForget:
      model.keys->reset();
      return {};
    case Action::kFnLock: {
      if (!model.fnInversion) return {};
      std::optional<Bytes> event = pressFnLock(*model.paired.device, *model.fnInversion);
      if (!event) return {};
      (*event)[vextor::kDeviceIndex] = static_cast<uint8_t>(command.slot + 1);
      return {std::move(*event)};
    }
    case Action::kCapsLock: {
      if (!model.locks) return {};
      const uint8_t states = model.locks->change([](uint8_t& locks) { return locks ^= kCapsLockState; });
      const uint8_t payload[] = {states};
      Bytes event = model.paired.device->makeReport(model.paired.device->indexOf(kFeatureLockKeyState), 0x00, payload);
      event[vextor::kDeviceIndex] = static_cast<uint8_t>(command.slot + 1);
      return {std::move(event)};
    }
    case Action::kTouch:
    case Action::kDialPress: {
      const uint8_t dial = model.paired.device->indexOf(kFeatureDial);
      if (dial == 0 || command.count > 0xFF) return {};
      // The dial's report: rotation, slot, ratchet, proximity, touch, tap, press, ..., speed.
      uint8_t payload[16] = {};
      payload[command.action == Action::kTouch ? 4 : 6] = static_cast<uint8_t>(command.count);
      return {slotEvent(model, kFeatureDial, command.slot, payload)};
    }
    case Action::kWheel: {
      // A turn of the high-resolution wheel reaches the host as the feature's movement
      // event while the host diverted the wheel (mode bit 0); the resolution bit says
      // whether its counts are high-resolution ones.
      if (!model.hiResWheel) return {};
      const uint8_t mode = model.hiResWheel->get().mode;
      if (!(mode & 0x01)) return {};
      const auto dy = static_cast<uint16_t>(command.dy);
      const uint8_t payload[] = {static_cast<uint8_t>((mode & 0x02 ? 0x10 : 0) | 1), static_cast<uint8_t>(dy >> 8),
                                 static_cast<uint8_t>(dy & 0xFF), 0, 0};
      return {slotEvent(model, kFeatureHiResWheel, command.slot, payload)};
    }
    case Action::kDial:
      return dialTurn(model, command.slot, command.dy);
    case Action::kThumbwheel:
      return thumbwheelTurn(model, command.slot, command.dy);
    case Action::kBusy:
    case Action::kBusyAll:
      if (model.busy) model.busy->answerNext(command.count, command.action == Action::kBusyAll);
      return {};
    case Action::kHost:
      // The device tells every receiver itself.
      if (model.hostShared && command.count <= 0xFF) model.hostShared->switchTo(static_cast<uint8_t>(command.count));
      return {};
    case Action::kHold:
      if (model.hostShared) model.hostShared->holdArrivals(command.count != 0);
      return {};
    case Action::kActivity:
      receiver.setActivityCounter(command.slot, static_cast<uint8_t>(command.count));
      return {};
    case Action::kRefuseActivity:
      receiver.refuseActivityReads(command.count);
      return {};
    case Action::kLinkAnswers: {
      using Order = SimulatedReceiver::LinkAnswers;
      static constexpr Order kOrders[] = {Order::kReplyFirst, Order::kReportsFirst, Order::kAfterTimeout,
                                          Order::kNoReply};
      if (command.count < std::size(kOrders)) receiver.setLinkAnswers(kOrders[command.count]);
      return {};
    }
    case Action::kLinkFlap:
      receiver.answerLinkRequestsWithAFlap(command.count != 0);
      return {};
    case Action::kPivex: {
      using Way = PivexAnswers::Way;
      static constexpr Way kWays[] = {Way::kPrompt, Way::kHeld, Way::kBusy, Way::kSilent};
      if (model.pivexAnswers && command.count < std::size(kWays)) model.pivexAnswers->answer(kWays[command.count]);
      return {};
    }
    case Action::kPivexLate:
      if (model.pivexAnswers)
        model.pivexAnswers->answer(PivexAnswers::Way::kLate, std::chrono::milliseconds(command.count));
      return {};
    case Action::kPivexHeld:
    case Action::kWheelMode:
    case Action::kActivityLeft:
    case Action::kLinkAsks:
    case Action::kReporting:
    case Action::kWrites:
    case Action::kRemap:
    case Action::kBusyLeft:
    case Action::kCurrentHost:
    case Action::kLed:
      return {};
  }
  return {};
}

std::optional<std::string> controlAnswerLine(const ControlCommand& command, const PairedDeviceModel& model) {
  char line[48];
  if (command.action == Action::kReporting) {
    std::snprintf(line, sizeof line, "reporting %X %X %02X", command.slot, command.control,
                  model.keys->reporting(command.control).reporting);
    return line;
  }
  if (command.action == Action::kRemap) {
    std::snprintf(line, sizeof line, "remap %X %X %04X", command.slot, command.control,
                  unsigned{model.keys->reporting(command.control).remap});
    return line;
  }
  if (command.action == Action::kWrites) {
    const auto sets = model.keys->setRequests();
    const auto count = std::count_if(sets.begin(), sets.end(),
                                     [&](const SpecialKeysState::SetRequest& s) { return s.ctrlId == command.control; });
    std::snprintf(line, sizeof line, "writes %X %X %ld", command.slot, command.control, static_cast<long>(count));
    return line;
  }
  if (command.action == Action::kBusyLeft) {
    std::snprintf(line, sizeof line, "busyleft %X %u", command.slot, model.busy ? model.busy->left() : 0u);
    return line;
  }
  if (command.action == Action::kWheel) {
    const char* where = "none";
    if (model.hiResWheel)
      where = model.hiResWheel->get().mode & 0x01 ? "diverted" : "native";
    std::snprintf(line, sizeof line, "wheel %X %s", command.slot, where);
    return line;
  }
  if (command.action == Action::kDial) {
    std::snprintf(line, sizeof line, "dial %X %s", command.slot, model.dial ? "turned" : "none");
    return line;
  }
  if (command.action == Action::kThumbwheel) {
    const char* where = "none";
    if (model.thumbwheel) where = model.thumbwheel->get().reportingMode == 1 ? "diverted" : "native";
    std::snprintf(line, sizeof line, "thumbwheel %X %s", command.slot, where);
    return line;
  }
  if (command.action == Action::kLed) {
    const Leds leds = model.leds ? model.leds->get() : Leds{};
    if (command.count < leds.leds.size())
      std::snprintf(line, sizeof line, "led %X %X %04X", command.slot, command.count,
                    unsigned{leds.leds[command.count].state});
    else
      std::snprintf(line, sizeof line, "led %X %X none", command.slot, command.count);
    return line;
  }
  if (command.action == Action::kPivexHeld) {
    std::snprintf(line, sizeof line, "pivexheld %X %zu", command.slot,
                  model.pivexAnswers ? model.pivexAnswers->held() : std::size_t{0});
    return line;
  }
  if (command.action == Action::kWheelMode) {
    if (model.pivex)
      std::snprintf(line, sizeof line, "wheelmode %X %u", command.slot, unsigned{model.pivex->get().wheelMode});
    else
      std::snprintf(line, sizeof line, "wheelmode %X none", command.slot);
    return line;
  }
  if (command.action == Action::kCurrentHost) {
    std::snprintf(line, sizeof line, "currenthost %X %u", command.slot,
                  model.hostShared ? unsigned{model.hostShared->currentHost()} : 0u);
    return line;
  }
  return std::nullopt;
}

std::optional<std::string> unknownControlLine(const ControlCommand& command, const PairedDeviceModel& model) {
  const bool namesControl = command.action == Action::kPress || command.action == Action::kRelease ||
                            command.action == Action::kReporting || command.action == Action::kWrites ||
                            command.action == Action::kRemap;
  if (!namesControl || !model.keys) return std::nullopt;
  const auto& controls = model.keys->controls();
  if (std::any_of(controls.begin(), controls.end(),
                  [&](const SpecialKeyControl& control) { return control.ctrlId == command.control; }))
    return std::nullopt;
  char number[8];
  std::snprintf(number, sizeof number, "%X", command.control);
  std::string line = "slot " + std::to_string(command.slot) + " has no control " + number + " (its controls:";
  for (const SpecialKeyControl& control : controls) {
    std::snprintf(number, sizeof number, " %X", control.ctrlId);
    line += number;
  }
  return line + "): ignored";
}

std::optional<std::string> receiverAnswerLine(const ControlCommand& command, const SimulatedReceiver& receiver) {
  char line[48];
  if (command.action == Action::kLinkAsks) {
    const auto received = receiver.received();
    const auto asks = std::count_if(received.begin(), received.end(),
                                    [](const Bytes& request) { return SimulatedReceiver::asksForTheLinks(request); });
    std::snprintf(line, sizeof line, "linkasks %X %ld", command.slot, static_cast<long>(asks));
    return line;
  }
  if (command.action != Action::kActivityLeft) return std::nullopt;
  std::snprintf(line, sizeof line, "activityleft %X %d", command.slot, receiver.activityReadsRefusedLeft());
  return line;
}

}  // namespace sim
