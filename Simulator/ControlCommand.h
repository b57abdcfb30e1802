#pragma once
// A command for a paired device, given to corv-sim-receiver on its standard input, one per
// line, numbers in hex (with or without "0x"):
//
//   press SLOT CTRL      e.g. "press 0 53"
//   release SLOT CTRL
//   reporting SLOT CTRL  answers "reporting SLOT CTRL RR" on standard output, RR being
//                        the control's reporting byte as the host last set it (0x01:
//                        diverted), so that a script can wait until the host has set up
//   writes SLOT CTRL     answers "writes SLOT CTRL N" on standard output, N (decimal) the
//                        number of reporting writes (0x1B04 function 3) the device has
//                        received for the control
//   remap SLOT CTRL      answers "remap SLOT CTRL TTTT" on standard output, TTTT the
//                        control the host last remapped it to (0000: not remapped)
//   disconnect SLOT      the slot's link goes down (the receiver tells the host)
//   connect SLOT         the slot's link comes up again (the receiver tells the host)
//   forget SLOT          the device forgets every host's reporting, as after a power cycle
//   fnlock SLOT          the keyboard's Fn-lock key: its Fn inversion flips and it tells
//                        the host (a device without Fn inversion per host does nothing)
//   move SLOT DX DY      the device moves by DX, DY (signed decimal counts): a held control
//                        the host set to report raw movement reports it, e.g. "move 0 0 -60"
//   busy SLOT N          the device answers Busy (8) to its next N requests to its special
//                        keys (0x1B04), as while it is busy changing its controls
//   busyleft SLOT        answers "busyleft SLOT N" on standard output, N (decimal) the
//                        number of those Busy answers still to come
//   busyall SLOT N       the device answers Busy (8) to its next N requests to any of its
//                        features but the root, as a device busy with something else
//                        (busyleft counts these)
//   host SLOT N          the device's channel button: it goes to its host slot N, leaving
//                        the receiver of the host it was on (a device of one host ignores it)
//   currenthost SLOT     answers "currenthost SLOT N" on standard output, N the device's
//                        current host slot (0 for a device of one host)
//   hold SLOT N          N = 1: the device, sent to another host, leaves this one at once but
//                        reaches the next only after "hold SLOT 0" (a slow reconnection)
//   activity SLOT N      the receiver's activity counter of the slot reads N from now on, as
//                        after N reports of the device (a host that polls it sees the
//                        device in use while N changes)
//   capslock SLOT        the keyboard's Caps Lock key: its caps lock turns over and it
//                        tells the host its lock states (0x4220)
//   touch SLOT N         the keyboard's dial is touched (N = 1) or let go (N = 3): one dial
//                        report (0x4600) with that touch state and nothing else moving (a
//                        device without a dial does nothing)
//   dialpress SLOT N     the keyboard's dial is pressed (N = 1), held long (N = 3) or let go
//                        (N = 5): one dial report with that press state and nothing else
//                        moving (a device without a dial does nothing)
//   wheel SLOT N         the high-resolution wheel turns by N (signed decimal counts): one
//                        movement event while the host diverted the wheel; answers
//                        "wheel SLOT diverted" (the turn reached the host), "native" or "none"
//   dial SLOT N          the keyboard's dial turns by N slots (signed decimal): three dial
//                        reports (0x4600), the turn's start, its progress by N slots (N
//                        ratchets too) and its stop; answers "dial SLOT turned", or "dial SLOT
//                        none" for a device without a dial. A touch ("touch SLOT 1") first
//                        makes it a touched turn, as a hand turns it
//   thumbwheel SLOT N    the mouse's thumbwheel turns by N (signed decimal counts): its
//                        start, one movement of N and its stop (0x2150 events, time stamps
//                        8, 16 and 24 time units) while the host diverted it; answers
//                        "thumbwheel SLOT diverted" (the turn reached the host), "native"
//                        (the host left it to the device: nothing sent) or "none"; a
//                        turn of 0 sends nothing and answers the same
//   refuseactivity SLOT N  the receiver refuses its next N reads of the activity counters
//                        with a resource error, which the host tries again (a receiver
//                        slow to answer a host that polls it)
//   activityleft SLOT    answers "activityleft SLOT N" on standard output, N (decimal) the
//                        number of those refusals still to come
//   led SLOT N           answers "led SLOT N SSSS" on standard output, SSSS the state of the
//                        device's LED N (0x1300) as the host last set it (0001 off, 0002
//                        on), or "led SLOT N none" for a device without that LED
//   pivex SLOT N         the mouse's Pivex wheel (corv-sim-receiver --pivex) answers from now
//                        on at once (N = 0), holds its answers back until the next pivex or
//                        pivexlate command (1), refuses with Busy (2) or answers nothing (3);
//                        each of these commands first answers the requests held until then;
//                        a request is carried out when it is answered
//   pivexlate SLOT N     the Pivex wheel answers N milliseconds (hex) late from now on
//   pivexheld SLOT       answers "pivexheld SLOT N" on standard output, N (decimal) the
//                        number of requests the Pivex wheel holds back now
//   wheelmode SLOT       answers "wheelmode SLOT M" on standard output, M the Pivex wheel's
//                        mode (1 free spin, 2 ratchet), or "wheelmode SLOT none" without one
//   linkanswers SLOT N   the receiver answers a request to report its devices from now on
//                        with its acknowledgement first and the reports a little later (N =
//                        0), the reports first (1), both after the host's time-out (2), or
//                        the reports without an acknowledgement (3); the slot names any
//                        paired device
//   linkflap SLOT N      N = 1: the receiver answers every request to report its devices
//                        with each paired device's link gone and back (a disconnection,
//                        then the device's link); N = 0: with the links alone
//   linkasks SLOT        answers "linkasks SLOT N" on standard output, N (decimal) the
//                        number of requests to report its devices the receiver received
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
  enum class Action {
    kPress,
    kRelease,
    kReporting,
    kWrites,
    kDisconnect,
    kConnect,
    kForget,
    kFnLock,
    kMove,
    kBusy,
    kBusyLeft,
    kBusyAll,
    kHost,
    kCurrentHost,
    kActivity,
    kHold,
    kCapsLock,
    kTouch,
    kDialPress,
    kRefuseActivity,
    kActivityLeft,
    kWheel,
    kDial,
    kThumbwheel,
    kLed,
    kRemap,
    kPivex,
    kPivexLate,
    kPivexHeld,
    kWheelMode,
    kLinkAnswers,
    kLinkFlap,
    kLinkAsks
  };
  Action action = Action::kPress;
  unsigned slot = 0;
  uint16_t control = 0;    // 0 for the commands that name no control
  int16_t dx = 0, dy = 0;  // a move's counts; a wheel's, dial's or thumbwheel's turn in dy
  uint16_t count = 0;      // busy's and busyall's number of answers, host's slot, activity's counter, led's LED,
                           // pivex's way, pivexlate's milliseconds
  bool operator==(const ControlCommand&) const = default;
};

// The command of one line; nullopt with *error for anything else.
std::optional<ControlCommand> parseControlCommand(std::string_view line, std::string* error = nullptr);

// The reports the receiver sends for a press, release or move on the device in the
// command's slot (none for the other commands).
std::vector<Bytes> controlCommandReports(const ControlCommand& command, const PairedDeviceModel& model);

// Carries the command out on the receiver and the slot's device: the reports the receiver
// sends for it, in order (a press's notifications, a link change's connection notification).
std::vector<Bytes> playControlCommand(const ControlCommand& command, SimulatedReceiver& receiver,
                                      const PairedDeviceModel& model);

// The answer line of a query (reporting, writes, remap, busyleft, currenthost, led, pivexheld, wheelmode), without
// the line end; nullopt
// for the other commands.
std::optional<std::string> controlAnswerLine(const ControlCommand& command, const PairedDeviceModel& model);
// The answer line of a query about the receiver itself (activityleft); nullopt for the
// other commands.
std::optional<std::string> receiverAnswerLine(const ControlCommand& command, const SimulatedReceiver& receiver);

// For a command naming a control (press, release, reporting, writes, remap) that the slot's device
// does not have, the line that says so and lists the controls it has, e.g. "slot 0 has no
// control 53 (its controls: 50 51 52 D7 108): ignored"; nullopt for any other command.
std::optional<std::string> unknownControlLine(const ControlCommand& command, const PairedDeviceModel& model);

}  // namespace sim
