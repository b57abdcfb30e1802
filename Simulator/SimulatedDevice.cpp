/*
 * Turns each request read from the socket into zero or more timed replies. Core::onRequest records
 * the request, spends the one-shot counters under the mutex, asks the model for an answer with the
 * mutex free, and lets an optional shaper replace that answer. Replies go through sendAfter to
 * sendNow, which writes them and counts the outcome. The outer class's setters change that state
 * under the same mutex, so they act on requests handled afterwards.
 */
#include "Simulator/SimulatedDevice.h"

#include <mutex>

#include "Simulator/ReportEndpoint.h"

namespace sim {

struct SimulatedDevice::Core : ReportEndpoint<Core> {
  Core(runloop::RunLoop& l, hid::UniqueFd fd, std::shared_ptr<VextorDevice> m)
      : ReportEndpoint(l, std::move(fd), vextor::kVeryLongReportSize), model(std::move(m)) {}

  std::shared_ptr<VextorDevice> model;
  // Guarded by the endpoint's mutex:
  runloop::Duration latency{};
  // The four counts below go down by one per use; zero or less means off.
  int drops = 0;
  int duplicates = 0;
  int delays = 0;
  runloop::Duration extraDelay{};
  int failures = 0;
  vextor::Error failure = vextor::Error::NoError;
  std::vector<Received> received;
  size_t sent = 0;
  size_t refused = 0;
  AnswerShaper shaper;

  // A dropped request returns before the other counters are touched: after dropNext(1) and
  // duplicateNext(1), the first request gets no reply and the second gets two.
  void onRequest(std::span<const uint8_t> request) {
    int copies = 1;
    runloop::Duration delay;
    std::optional<Bytes> answer;
    AnswerShaper shape;
    {
      std::lock_guard lock(mutex);
      received.push_back({loop.now(), Bytes(request.begin(), request.end())});
      if (drops > 0) {
        --drops;
        return;
      }
      // The size test comes first so that an empty request is never indexed. A request that fails
      // these tests leaves the count for a later one.
      if (failures > 0 && request.size() >= vextor::kHeaderSize && vextor::reportSize(request[0]) != 0) {
        --failures;
        answer = model->makeError(request, failure);
      }
      if (duplicates > 0) {
        --duplicates;
        copies = 2;
      }
      delay = latency;
      if (delays > 0) {
        --delays;
        delay += extraDelay;
      }
      shape = shaper;
    }
    // An injected error skips handle(), so the model does not carry out the failed request.
    if (!answer) answer = model->handle(request);
    if (shape) {
      const auto outgoing = shape(request, std::move(answer), delay);
      // The shaper's delays are final: latency is not added again. A duplicate repeats the whole
      // list.
      for (int i = 0; i < copies; ++i) {
        for (const auto& out : outgoing) sendAfter(out.delay, out.report);
      }
      return;
    }
    if (!answer) return;
    for (int i = 0; i < copies; ++i) sendAfter(delay, *answer);
  }

  void sendAfter(runloop::Duration delay, Bytes report) {
    ReportEndpoint::sendAfter(delay, [report = std::move(report)](Core& core) { core.sendNow(report); });
  }

  void sendNow(const Bytes& report) {
    const hid::IoResult result = channel.writeReport(report);
    // A vanished host counts as neither sent nor refused.
    if (result == hid::IoResult::NoDevice) return;
    std::lock_guard lock(mutex);
    ++(result == hid::IoResult::Success ? sent : refused);
  }
};

SimulatedDevice::SimulatedDevice(runloop::RunLoop& loop, hid::UniqueFd deviceEnd, std::shared_ptr<VextorDevice> model) {
  // start() calls shared_from_this(), which needs an owning shared_ptr, so it cannot run inside
  // Core's constructor.
  core_ = std::make_shared<Core>(loop, std::move(deviceEnd), std::move(model));
  core_->start();
}

SimulatedDevice::~SimulatedDevice() { core_->stop(); }

std::unique_ptr<SimulatedDevice> SimulatedDevice::attach(hid::SimulatedBackend& backend, hid::DeviceInfo info,
                                                         runloop::RunLoop& loop, std::shared_ptr<VextorDevice> model) {
  return attachLink<SimulatedDevice>(backend, std::move(info), loop, std::move(model));
}

VextorDevice& SimulatedDevice::model() { return *core_->model; }

void SimulatedDevice::setLatency(runloop::Duration latency) {
  std::lock_guard lock(core_->mutex);
  core_->latency = latency;
}

void SimulatedDevice::dropNext(int n) {
  std::lock_guard lock(core_->mutex);
  core_->drops = n;
}

void SimulatedDevice::duplicateNext(int n) {
  std::lock_guard lock(core_->mutex);
  core_->duplicates = n;
}

void SimulatedDevice::delayNext(int n, runloop::Duration extra) {
  std::lock_guard lock(core_->mutex);
  core_->delays = n;
  core_->extraDelay = extra;
}

void SimulatedDevice::failNext(int n, vextor::Error error) {
  std::lock_guard lock(core_->mutex);
  core_->failures = n;
  core_->failure = error;
}

void SimulatedDevice::setAnswerShaper(AnswerShaper shaper) {
  std::lock_guard lock(core_->mutex);
  core_->shaper = std::move(shaper);
}

void SimulatedDevice::send(Bytes report) {
  core_->perform([report = std::move(report)](Core& core) { core.sendNow(report); });
}

std::vector<SimulatedDevice::Received> SimulatedDevice::received() const {
  std::lock_guard lock(core_->mutex);
  return core_->received;
}

size_t SimulatedDevice::sentCount() const {
  std::lock_guard lock(core_->mutex);
  return core_->sent;
}

size_t SimulatedDevice::refusedCount() const {
  std::lock_guard lock(core_->mutex);
  return core_->refused;
}

bool SimulatedDevice::connected() const { return core_->isConnected(); }

}  // namespace sim
