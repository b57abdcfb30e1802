#pragma once
// A simulated device on its report socket: reads each request report from the
// device end, records it with the loop's time, and answers through its VextorDevice
// with settable latency, dropped, duplicated, late and failed answers.
//
// Lives on one run loop (a ManualRunLoop on a fake clock in tests). The settings,
// send() and the record may be used from any thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "Platform/hid/DeviceInfo.h"
#include "Platform/hid/SimulatedBackend.h"
#include "Platform/hid/UniqueFd.h"
#include "Platform/runloop/RunLoop.h"
#include "Simulator/VextorDevice.h"

namespace sim {

class SimulatedDevice {
 public:
  struct Received {
    runloop::TimePoint at;
    Bytes report;
  };

  SimulatedDevice(runloop::RunLoop& loop, hid::UniqueFd deviceEnd, std::shared_ptr<VextorDevice> model);
  ~SimulatedDevice();
  SimulatedDevice(const SimulatedDevice&) = delete;
  SimulatedDevice& operator=(const SimulatedDevice&) = delete;

  // Attaches `info` to the back end and serves it; null when the path is taken.
  static std::unique_ptr<SimulatedDevice> attach(hid::SimulatedBackend& backend, hid::DeviceInfo info,
                                                 runloop::RunLoop& loop, std::shared_ptr<VextorDevice> model);

  VextorDevice& model();

  // Every answer waits this long (default: none).
  void setLatency(runloop::Duration latency);
  // The next n requests get no answer.
  void dropNext(int n);
  // The next n answers are sent twice.
  void duplicateNext(int n);
  // The next n answers come `extra` after the latency.
  void delayNext(int n, runloop::Duration extra);
  // The next n requests are answered with an error report of this code.
  void failNext(int n, vextor::Error error);

  // A report to send after a delay.
  struct Outgoing {
    runloop::Duration delay;
    Bytes report;
  };
  // Sees each request that is not dropped, with its answer (none when the model gives
  // none) and the delay the knobs above chose, and returns what to send instead. Runs on
  // the loop (Simulator/TransportScript.h builds one).
  using AnswerShaper = std::function<std::vector<Outgoing>(std::span<const uint8_t> request,
                                                           std::optional<Bytes> answer, runloop::Duration delay)>;
  void setAnswerShaper(AnswerShaper shaper);

  // Sends a report of the device's own (a notification), on the loop.
  void send(Bytes report);

  // Every report received, in order, with the loop's time at reception.
  std::vector<Received> received() const;
  // Reports sent so far (answers, duplicates and notifications).
  size_t sentCount() const;
  // Reports the host end had no room for while it was there (its reader fell behind and
  // its queue is full): dropped, where a device that waits would stall.
  size_t refusedCount() const;
  // False once the host end has gone.
  bool connected() const;

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace sim
