/*
 * Turns one answer of the simulated device into the list of reports to send, adding the faults the
 * setters have armed. The setters and the shaping step share the settings under one mutex. For a
 * request, a due disconnect comes first, then the echo swap, the jitter and the extra reports,
 * with the real answer last.
 */
#include "Simulator/TransportScript.h"

namespace sim {

TransportScript::TransportScript(uint32_t seed) : random_(seed) {}

void TransportScript::setJitter(runloop::Duration max) {
  std::lock_guard lock(mutex_);
  jitter_ = max;
}

void TransportScript::foreignBeforeNext(int n, uint8_t swid) {
  std::lock_guard lock(mutex_);
  foreign_ = n;
  foreignSwid_ = swid & 0x0F;
}

void TransportScript::notifyBeforeNext(int n, Bytes notification) {
  std::lock_guard lock(mutex_);
  notifications_ = n;
  notification_ = std::move(notification);
}

void TransportScript::notifyBeforeAnswerTo(uint8_t featureIndex, uint8_t function, Bytes notification) {
  std::lock_guard lock(mutex_);
  notifiedRequest_ = AnsweredRequest{featureIndex, static_cast<uint8_t>(function & 0x0F)};
  requestNotification_ = std::move(notification);
}

void TransportScript::setReceiverEcho(bool on) {
  std::lock_guard lock(mutex_);
  echo_ = on;
  // Drops an answer held from an earlier echo period, so switching the echo on starts with an
  // empty buffer.
  buffered_.reset();
}

void TransportScript::disconnectAt(int n, std::function<void()> disconnect) {
  std::lock_guard lock(mutex_);
  disconnectIn_ = n;
  disconnect_ = std::move(disconnect);
}

SimulatedDevice::AnswerShaper TransportScript::shaper() {
  // The shaper holds a weak pointer, so an installed one does not keep the script alive; once the
  // script is gone, answers pass through unchanged.
  std::weak_ptr<TransportScript> weak = weak_from_this();
  return [weak](std::span<const uint8_t> request, std::optional<Bytes> answer, runloop::Duration delay) {
    auto script = weak.lock();
    if (!script) {
      std::vector<SimulatedDevice::Outgoing> out;
      if (answer) out.push_back({delay, std::move(*answer)});
      return out;
    }
    return script->shape(request, std::move(answer), delay);
  };
}

std::vector<SimulatedDevice::Outgoing> TransportScript::shape(std::span<const uint8_t> request,
                                                              std::optional<Bytes> answer, runloop::Duration delay) {
  std::function<void()> disconnect;
  std::vector<SimulatedDevice::Outgoing> out;
  {
    std::lock_guard lock(mutex_);
    // With n = 1 the next request disconnects; 0 or less never fires. That request skips the echo,
    // so a buffered answer stays where it is.
    if (disconnectIn_ > 0 && --disconnectIn_ == 0) {
      disconnect = std::move(disconnect_);
    } else {
      // Request 1 with answer A sends nothing and buffers A; request 2 with answer B sends A and
      // buffers B. A request without an answer sends B and empties the buffer.
      if (echo_) std::swap(answer, buffered_);
      // The counters below go down per answer sent, so a request that yields none uses nothing up.
      if (answer) {
        if (jitter_ > runloop::Duration::zero()) {
          std::uniform_int_distribution<int64_t> spread(0, jitter_.count());
          delay += runloop::Duration(spread(random_));
        }
        if (notifications_ > 0) {
          --notifications_;
          out.push_back({delay, notification_});
        }
        // Compared with the request that has just arrived, not with the answer, which under the
        // echo belongs to an earlier one.
        if (notifiedRequest_ && request.size() > vextor::kFunctionSwid &&
            *notifiedRequest_ == AnsweredRequest{request[vextor::kFeatureIndex],
                                                 static_cast<uint8_t>(request[vextor::kFunctionSwid] >> 4)}) {
          notifiedRequest_.reset();
          out.push_back({delay, std::move(requestNotification_)});
        }
        if (foreign_ > 0 && answer->size() > vextor::kFunctionSwid) {
          --foreign_;
          Bytes foreign = *answer;
          foreign[vextor::kFunctionSwid] = static_cast<uint8_t>((foreign[vextor::kFunctionSwid] & 0xF0) | foreignSwid_);
          out.push_back({delay, std::move(foreign)});
        }
        out.push_back({delay, std::move(*answer)});
      }
    }
  }
  // Runs after the lock is released, because the mutex is not recursive and the callback may call
  // the setters.
  if (disconnect) disconnect();
  return out;
}

}  // namespace sim
