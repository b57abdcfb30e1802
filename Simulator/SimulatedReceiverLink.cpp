#include "Simulator/SimulatedReceiverLink.h"

#include <mutex>

#include "Simulator/ReportEndpoint.h"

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

struct SimulatedReceiverLink::Core : ReportEndpoint<Core> {
  Core(runloop::RunLoop& l, hid::UniqueFd fd, std::shared_ptr<SimulatedReceiver> r)
      : ReportEndpoint(l, std::move(fd), 64), receiver(std::move(r)) {}

  std::shared_ptr<SimulatedReceiver> receiver;
  // Guarded by the endpoint's mutex:
  runloop::Duration latency{};
  size_t received = 0;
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
    ReportEndpoint::sendAfter(delay, [reports = std::move(reports)](Core& core) { core.emit(reports); });
  }
};

SimulatedReceiverLink::SimulatedReceiverLink(runloop::RunLoop& loop, hid::UniqueFd deviceEnd,
                                             std::shared_ptr<SimulatedReceiver> receiver) {
  core_ = std::make_shared<Core>(loop, std::move(deviceEnd), std::move(receiver));
  core_->start();
}

SimulatedReceiverLink::~SimulatedReceiverLink() { core_->stop(); }

std::unique_ptr<SimulatedReceiverLink> SimulatedReceiverLink::attach(hid::SimulatedBackend& backend,
                                                                     hid::DeviceInfo info, runloop::RunLoop& loop,
                                                                     std::shared_ptr<SimulatedReceiver> receiver) {
  return attachLink<SimulatedReceiverLink>(backend, std::move(info), loop, std::move(receiver));
}

SimulatedReceiver& SimulatedReceiverLink::receiver() { return *core_->receiver; }

void SimulatedReceiverLink::setLatency(runloop::Duration latency) {
  std::lock_guard lock(core_->mutex);
  core_->latency = latency;
}

void SimulatedReceiverLink::send(Bytes report) { send(std::vector<Bytes>{std::move(report)}); }

void SimulatedReceiverLink::send(std::vector<Bytes> reports) {
  core_->perform([reports = std::move(reports)](Core& core) { core.emit(reports); });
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

bool SimulatedReceiverLink::connected() const { return core_->isConnected(); }

}  // namespace sim
