#pragma once
// A simulated receiver on its report socket: every report the host writes goes to the
// receiver's protocol side (SimulatedReceiver), and the reports it answers with -- replies,
// the notifications they cause, the answers of the devices in its slots -- are sent back
// in order, after a settable latency. Notifications on demand go out with send().
//
// Lives on one run loop; send(), the settings and the record may be used from any thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/hid/DeviceInfo.h"
#include "Platform/hid/SimulatedBackend.h"
#include "Platform/hid/UniqueFd.h"
#include "Platform/runloop/RunLoop.h"
#include "Simulator/SimulatedReceiver.h"

namespace sim {

// A receiver's HID device as the HID layer reports it: USB, short and long reports.
hid::DeviceInfo receiverInfo(std::string path, uint16_t productId);

class SimulatedReceiverLink {
 public:
  SimulatedReceiverLink(runloop::RunLoop& loop, hid::UniqueFd deviceEnd, std::shared_ptr<SimulatedReceiver> receiver);
  ~SimulatedReceiverLink();
  SimulatedReceiverLink(const SimulatedReceiverLink&) = delete;
  SimulatedReceiverLink& operator=(const SimulatedReceiverLink&) = delete;

  // Attaches `info` to the back end and serves the receiver on it; null when the path is taken.
  static std::unique_ptr<SimulatedReceiverLink> attach(hid::SimulatedBackend& backend, hid::DeviceInfo info,
                                                       runloop::RunLoop& loop,
                                                       std::shared_ptr<SimulatedReceiver> receiver);

  SimulatedReceiver& receiver();
  // Every answer waits this long (default: none), as a radio round trip would.
  void setLatency(runloop::Duration latency);
  // A request to report the devices is answered in the receiver's order (setLinkAnswers):
  // its reports follow the acknowledgement after `reportsAfter` (default 20 ms); answers
  // after the host's time-out come after `late` (default 3.5 s, the host waiting 3 s).
  void setLinkAnswerDelays(runloop::Duration reportsAfter, runloop::Duration late);
  // Answers that wait for their time to be sent, for a test that waits until they went.
  size_t answersWaiting() const;
  // Sends reports of the receiver's own (notifications), in order, on the loop.
  void send(Bytes report);
  void send(std::vector<Bytes> reports);
  // Host reports received so far.
  size_t receivedCount() const;
  // Called on the loop with every batch of reports sent to this host, so that other hosts
  // of the same device read them too (as every reader of a hidraw node does).
  void setMirror(std::function<void(const std::vector<Bytes>&)> mirror);
  // Writes reports to this host at once, mirroring nothing; on the loop only.
  void deliver(const std::vector<Bytes>& reports);
  // False once the host end has gone.
  bool connected() const;

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace sim
