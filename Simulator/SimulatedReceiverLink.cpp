#include "Simulator/SimulatedReceiverLink.h"

#include <fcntl.h>

#include <mutex>

#include "Platform/hid/ReportChannel.h"

namespace sim {

hid::DeviceInfo receiverInfo(std::string path, uint16_t productId) {
  hid::DeviceInfo d;
  d.path = std::move(path);
  d.vendorId = CORV_VENDOR_ID;
  d.productId = productId;
  d.transport = std::string(hid::kTransportUsb);
  d.product = "Simulated Receiver";
  d.serialNumber = "SIMRCV01";
  d.usagePairs = {{0xFF00, 1}, {0xFF00, 2}};
  d.maxInputReportSize = 20;
  d.maxOutputReportSize = 20;
  return d;
}

struct SimulatedReceiverLink::Core : std::enable_shared_from_this<Core> {
  Core(runloop::RunLoop& l, hid::UniqueFd fd, std::shared_ptr<SimulatedReceiver> r)
      : loop(l), channel(std::move(fd), 64), receiver(std::move(r)) {}

  runloop::RunLoop& loop;
  hid::ReportChannel channel;
  std::shared_ptr<SimulatedReceiver> receiver;
  mutable std::mutex mutex;  // guards what follows
  runloop::SourceRef readSource;
  std::vector<runloop::SourceRef> timers;
  runloop::Duration latency{};
  size_t received = 0;
  bool connected = true;
  std::function<void(const std::vector<Bytes>&)> mirror;

  // Writes reports to this host, and hands them to the mirror for the others.
  void emit(const std::vector<Bytes>& reports) {
    for (const auto& r : reports) channel.writeReport(r);
    std::function<void(const std::vector<Bytes>&)> also;
    {
      std::lock_guard lock(mutex);
      also = mirror;
    }
    if (also) also(reports);
  }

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
    runloop::Duration delay;
    {
      std::lock_guard lock(mutex);
      ++received;
      delay = latency;
    }
    sendAfter(delay, receiver->handle(request));
  }

  // The reports of one answer keep their order: they leave together.
  void sendAfter(runloop::Duration delay, std::vector<Bytes> reports) {
    if (reports.empty()) return;
    if (delay <= runloop::Duration::zero()) {
      emit(reports);
      return;
    }
    std::weak_ptr<Core> weak = shared_from_this();
    auto timer = loop.addTimer(delay, [weak, reports = std::move(reports)] {
      if (auto core = weak.lock()) core->emit(reports);
    });
    std::lock_guard lock(mutex);
    std::erase_if(timers, [](const runloop::SourceRef& t) { return !t->active(); });
    timers.push_back(std::move(timer));
  }
};

SimulatedReceiverLink::SimulatedReceiverLink(runloop::RunLoop& loop, hid::UniqueFd deviceEnd,
                                             std::shared_ptr<SimulatedReceiver> receiver) {
  if (deviceEnd) ::fcntl(deviceEnd.get(), F_SETFL, ::fcntl(deviceEnd.get(), F_GETFL) | O_NONBLOCK);
  core_ = std::make_shared<Core>(loop, std::move(deviceEnd), std::move(receiver));
  core_->start();
}

SimulatedReceiverLink::~SimulatedReceiverLink() { core_->stop(); }

std::unique_ptr<SimulatedReceiverLink> SimulatedReceiverLink::attach(hid::SimulatedBackend& backend,
                                                                     hid::DeviceInfo info, runloop::RunLoop& loop,
                                                                     std::shared_ptr<SimulatedReceiver> receiver) {
  hid::UniqueFd end = backend.attach(std::move(info));
  if (!end) return nullptr;
  return std::make_unique<SimulatedReceiverLink>(loop, std::move(end), std::move(receiver));
}

SimulatedReceiver& SimulatedReceiverLink::receiver() { return *core_->receiver; }

void SimulatedReceiverLink::setLatency(runloop::Duration latency) {
  std::lock_guard lock(core_->mutex);
  core_->latency = latency;
}

void SimulatedReceiverLink::send(Bytes report) { send(std::vector<Bytes>{std::move(report)}); }

void SimulatedReceiverLink::send(std::vector<Bytes> reports) {
  std::weak_ptr<Core> weak = core_;
  core_->loop.perform([weak, reports = std::move(reports)] {
    if (auto core = weak.lock()) core->emit(reports);
  });
}

void SimulatedReceiverLink::setMirror(std::function<void(const std::vector<Bytes>&)> mirror) {
  std::lock_guard lock(core_->mutex);
  core_->mirror = std::move(mirror);
}

void SimulatedReceiverLink::deliver(const std::vector<Bytes>& reports) {
  for (const auto& r : reports) core_->channel.writeReport(r);
}

size_t SimulatedReceiverLink::receivedCount() const {
  std::lock_guard lock(core_->mutex);
  return core_->received;
}

bool SimulatedReceiverLink::connected() const {
  std::lock_guard lock(core_->mutex);
  return core_->connected;
}

}  // namespace sim
