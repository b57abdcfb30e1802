#pragma once
// Transport faults of a simulated device beyond those SimulatedDevice has itself: latency
// jitter drawn from a seeded generator, answers of other software (the same answer with a
// foreign software id) and notifications sent ahead of an answer, the receiver echo (every
// request is answered with the answer buffered for the request before it), and a
// disconnect when a given request arrives. Install with SimulatedDevice::setAnswerShaper.
//
// Thread-safe: the settings may change from any thread while the loop shapes answers.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "Simulator/SimulatedDevice.h"

namespace sim {

class TransportScript : public std::enable_shared_from_this<TransportScript> {
 public:
  explicit TransportScript(uint32_t seed);

  // Each answer waits a further uniform 0..max.
  void setJitter(runloop::Duration max);
  // Before each of the next n answers, the same answer with software id `swid`.
  void foreignBeforeNext(int n, uint8_t swid);
  // Before the next n answers, this report (a notification).
  void notifyBeforeNext(int n, Bytes notification);
  // Before the next answer to a request of function `function` of the feature at
  // `featureIndex`, this report: the host hears it while that request is outstanding.
  void notifyBeforeAnswerTo(uint8_t featureIndex, uint8_t function, Bytes notification);
  // While on, each request gets the answer buffered for the request before it (none for
  // the first); requests the device does not answer (a receiver flush) still release it.
  void setReceiverEcho(bool on);
  // When the n-th request from now arrives, `disconnect` runs on the loop and the request
  // gets no answer.
  void disconnectAt(int n, std::function<void()> disconnect);

  SimulatedDevice::AnswerShaper shaper();

 private:
  std::vector<SimulatedDevice::Outgoing> shape(std::span<const uint8_t> request, std::optional<Bytes> answer,
                                               runloop::Duration delay);
  struct AnsweredRequest {
    uint8_t featureIndex = 0, function = 0;
    bool operator==(const AnsweredRequest&) const = default;
  };

  std::mutex mutex_;
  std::mt19937 random_;
  runloop::Duration jitter_{};
  int foreign_ = 0;
  uint8_t foreignSwid_ = 0;
  int notifications_ = 0;
  Bytes notification_;
  std::optional<AnsweredRequest> notifiedRequest_;
  Bytes requestNotification_;
  bool echo_ = false;
  std::optional<Bytes> buffered_;
  int disconnectIn_ = 0;
  std::function<void()> disconnect_;
};

}  // namespace sim
