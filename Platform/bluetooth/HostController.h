#pragma once
// The computer's Bluetooth host controller, as the settings window asks about it: its
// local version (the Bluetooth core version it speaks, the manufacturer), its address and
// name, whether it is powered and supports Low Energy.
//
// Implementations: ManagementHostController (the kernel's Bluetooth management socket) and
// FakeHostController (tests).

#include <cstdint>
#include <string>

namespace bluetooth {

struct LocalVersion {
  // The Bluetooth release the controller speaks, as its LMP version number (6 is
  // Bluetooth 4.0, the first with Low Energy).
  std::uint8_t lmpVersion = 0;
  std::uint16_t manufacturer = 0;
  std::string address;  // upper case, colon-separated
  std::string name;
  bool powered = false;
  bool lowEnergy = false;
  bool operator==(const LocalVersion&) const = default;
};

struct LocalVersionAnswer {
  enum class Outcome {
    kNotAnswered,  // there is nothing to ask: the system has no Bluetooth support at all
    kFailed,       // asked, and no controller answered
    kAnswered,
  };
  Outcome outcome = Outcome::kNotAnswered;
  LocalVersion version;
  std::string error;  // for the log, when not answered
};

class HostController {
 public:
  virtual ~HostController() = default;
  // Asks the default (first) controller; waits for the answer.
  virtual LocalVersionAnswer readLocalVersion() = 0;
};

class FakeHostController final : public HostController {
 public:
  LocalVersionAnswer answer;
  int queries = 0;
  LocalVersionAnswer readLocalVersion() override {
    ++queries;
    return answer;
  }
};

}  // namespace bluetooth
