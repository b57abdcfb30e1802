#include "Simulator/SimulatedDevice.h"

#include <fcntl.h>

#include <mutex>

#include "Platform/hid/ReportChannel.h"

namespace sim {

struct SimulatedDevice::Core : std::enable_shared_from_this<Core> {
  Core(runloop::RunLoop& l, hid::UniqueFd fd, std::shared_ptr<VextorDevice> m)
      : loop(l), channel(std::move(fd), vextor::kVeryLongReportSize), model(std::move(m)) {}

  runloop::RunLoop& loop;
  hid::ReportChannel channel;
  std::shared_ptr<VextorDevice> model;
  mutable std::mutex mutex;  // guards what follows
  runloop::SourceRef readSource;
  runloop::Duration latency{};
  int drops = 0;
  int duplicates = 0;
  int delays = 0;
  runloop::Duration extraDelay{};
  int failures = 0;
  vextor::Error failure = vextor::Error::NoError;
  std::vector<Received> received;
  std::vector<runloop::SourceRef> timers;
  size_t sent = 0;
  bool connected = true;
  AnswerShaper shaper;

  void start() {
    std::weak_ptr<Core> weak = shared_from_this();
    auto source = loop.addFd(channel.fd(), runloop::kReadable, [weak](unsigned) {
      if (auto core = weak.lock()) core->onReadable();
    });
    std::lock_guard lock(mutex);
    readSource = std::move(source);
  }

  void stop() {
    std::lock_guard lock(mutex);
    if (readSource) readSource->cancel();
    for (auto& t : timers) t->cancel();
    timers.clear();
  }

  void onReadable() {
    auto status = channel.readPending([this](std::span<const uint8_t> r) { onRequest(r); });
    if (status == hid::ReportChannel::ReadStatus::Gone) {
      std::lock_guard lock(mutex);
      if (readSource) readSource->cancel();
      connected = false;
    }
  }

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
    if (!answer) answer = model->handle(request);
    if (shape) {
      const auto outgoing = shape(request, std::move(answer), delay);
      for (int i = 0; i < copies; ++i) {
        for (const auto& out : outgoing) sendAfter(out.delay, out.report);
      }
      return;
    }
    if (!answer) return;
    for (int i = 0; i < copies; ++i) sendAfter(delay, *answer);
  }

  void sendAfter(runloop::Duration delay, Bytes report) {
    if (delay <= runloop::Duration::zero()) {
      sendNow(report);
      return;
    }
    std::weak_ptr<Core> weak = shared_from_this();
    auto timer = loop.addTimer(delay, [weak, report = std::move(report)] {
      if (auto core = weak.lock()) core->sendNow(report);
    });
    std::lock_guard lock(mutex);
    std::erase_if(timers, [](const runloop::SourceRef& t) { return !t->active(); });
    timers.push_back(std::move(timer));
  }

  void sendNow(const Bytes& report) {
    if (channel.writeReport(report) == hid::IoResult::Success) {
      std::lock_guard lock(mutex);
      ++sent;
    }
  }
};

SimulatedDevice::SimulatedDevice(runloop::RunLoop& loop, hid::UniqueFd deviceEnd, std::shared_ptr<VextorDevice> model) {
  if (deviceEnd) ::fcntl(deviceEnd.get(), F_SETFL, ::fcntl(deviceEnd.get(), F_GETFL) | O_NONBLOCK);
  core_ = std::make_shared<Core>(loop, std::move(deviceEnd), std::move(model));
  core_->start();
}

SimulatedDevice::~SimulatedDevice() { core_->stop(); }

std::unique_ptr<SimulatedDevice> SimulatedDevice::attach(hid::SimulatedBackend& backend, hid::DeviceInfo info,
                                                         runloop::RunLoop& loop, std::shared_ptr<VextorDevice> model) {
  hid::UniqueFd end = backend.attach(std::move(info));
  if (!end) return nullptr;
  return std::make_unique<SimulatedDevice>(loop, std::move(end), std::move(model));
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
  std::weak_ptr<Core> weak = core_;
  core_->loop.perform([weak, report = std::move(report)] {
    if (auto core = weak.lock()) core->sendNow(report);
  });
}

std::vector<SimulatedDevice::Received> SimulatedDevice::received() const {
  std::lock_guard lock(core_->mutex);
  return core_->received;
}

size_t SimulatedDevice::sentCount() const {
  std::lock_guard lock(core_->mutex);
  return core_->sent;
}

bool SimulatedDevice::connected() const {
  std::lock_guard lock(core_->mutex);
  return core_->connected;
}

}  // namespace sim
