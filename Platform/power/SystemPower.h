#pragma once
// Sleep and wake of the computer, as the device library's HID bus follows them.
//
// Messages carry the system's message kinds: "can sleep" asks whether the system may
// sleep, "will sleep" tells it is about to sleep and waits for the acknowledgement,
// "has powered on" tells it woke. Every "will sleep" must be acknowledged with
// allowPowerChange(argument); the system waits for it (within its own limit).

#include <cstdint>
#include <functional>

namespace power {

enum class Message : uint32_t {
  CanSleep = 0xE0000270,
  WillSleep = 0xE0000280,
  HasPoweredOn = 0xE0000300,
};

class SystemPower {
 public:
  using Callback = std::function<void(Message message, uint64_t argument)>;

  virtual ~SystemPower() = default;

  // Starts delivering messages to `callback`, on the thread the implementation
  // names. False when the system cannot be reached (nothing is delivered then).
  virtual bool registerForSystemPower(Callback callback) = 0;
  // Acknowledges the message with this argument: the system may go on.
  virtual void allowPowerChange(uint64_t argument) = 0;
  // Stops the messages; an unacknowledged "will sleep" is acknowledged.
  virtual void deregisterForSystemPower() = 0;
  virtual bool registered() const = 0;
};

}  // namespace power
