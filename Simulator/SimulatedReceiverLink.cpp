/*
 * Connects one host's report socket to a simulated receiver and decides when each answer leaves. A
 * host report reaches Core::onRequest, which has the receiver handle it at once and then sends the
 * answer directly or after a delay; emit writes it to the socket and passes it to the mirror.
 * Requests to report the devices take a separate path, where the acknowledgement and the reports
 * can be split, reordered or dropped. Delays, counters and the mirror belong to the link and are
 * guarded by the endpoint's mutex, while the receiver may be shared with other links.
 */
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
  // Serial number and product name are the same for every receiver described here; only the path
  // and the product id differ.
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
  runloop::Duration reportsAfter = std::chrono::milliseconds(20);
  runloop::Duration late = std::chrono::milliseconds(3500);
  size_t waiting = 0;
  size_t received = 0;
  std::function<void(const std::vector<Bytes>&)> mirror;

  // Writes reports to this host, and hands them to the mirror for the others.
  void emit(const std::vector<Bytes>& reports) {
    for (const auto& r : reports) channel.writeReport(r);
    std::function<void(const std::vector<Bytes>&)> also;
    {
      // The mirror is copied under the mutex and called without it, so the callback may use
      // methods of this link that lock, and a concurrent setMirror cannot destroy the function
      // while it runs.
      std::lock_guard lock(mutex);
      also = mirror;
    }
    if (also) also(reports);
  }

  void onRequest(std::span<const uint8_t> request) {
    runloop::Duration delay, afterReply, afterTimeout;
    {
      std::lock_guard lock(mutex);
      // Counted before the receiver sees the report, so a raised count does not mean that the
      // answer has been sent.
      ++received;
      delay = latency;
      afterReply = reportsAfter;
      afterTimeout = late;
    }
    // The receiver's state changes now, whatever the latency; only the sending waits. The settings
    // were copied above, so a change made meanwhile applies from the next request.
    std::vector<Bytes> answer = receiver->handle(request);
    if (!SimulatedReceiver::asksForTheLinks(request) || answer.empty()) {
      sendAfter(delay, std::move(answer));
      return;
    }
    // The reports, then the acknowledgement, as the receiver gave them. Reports that leave
    // later tell the links of the moment they leave.
    Bytes acknowledgement = std::move(answer.back());
    // What remains in answer are the reports alone, possibly none when no device is paired.
    answer.pop_back();
    // A new LinkAnswers value needs its own case, or the request would get no answer at all.
    switch (receiver->linkAnswers()) {
      case SimulatedReceiver::LinkAnswers::kReplyFirst:
        sendAfter(delay, {std::move(acknowledgement)});
        // The reports already in answer are discarded and built anew when they leave. With a
        // latency of 5 ms and the default delay, the acknowledgement goes after 5 ms and the
        // reports after 25 ms.
        sendLinkReportsAfter(delay + afterReply, {});
        return;
      case SimulatedReceiver::LinkAnswers::kReportsFirst:
        answer.push_back(std::move(acknowledgement));
        sendAfter(delay, std::move(answer));
        return;
      case SimulatedReceiver::LinkAnswers::kAfterTimeout:
        sendLinkReportsAfter(delay + afterTimeout, std::move(acknowledgement));
        return;
      case SimulatedReceiver::LinkAnswers::kNoReply:
        // The acknowledgement is dropped, so with no reports left nothing is sent.
        sendAfter(delay, std::move(answer));
        return;
    }
  }

  // The receiver's reports of its devices after `delay`, then `trailer` when there is one.
  void sendLinkReportsAfter(runloop::Duration delay, Bytes trailer) {
    {
      std::lock_guard lock(mutex);
      // Counted before scheduling, so answersWaiting never misses an answer that is already on its
      // way.
      ++waiting;
    }
    ReportEndpoint::sendAfter(delay, [trailer = std::move(trailer)](Core& core) {
      std::vector<Bytes> reports = core.receiver->linkReports();
      // An empty trailer means none. With one, the acknowledgement is sent even when there are no
      // reports.
      if (!trailer.empty()) reports.push_back(trailer);
      core.emit(reports);
      // Locked only after emit, which takes the same mutex itself. Counting down last means that
      // an answer no longer waiting has been written.
      std::lock_guard lock(core.mutex);
      --core.waiting;
    });
  }

  // The reports of one answer keep their order: they leave together.
  void sendAfter(runloop::Duration delay, std::vector<Bytes> reports) {
    if (reports.empty()) return;
    // Without a delay the answer is written inside this call and never shows in answersWaiting.
    if (delay <= runloop::Duration::zero()) {
      emit(reports);
      return;
    }
    {
      std::lock_guard lock(mutex);
      ++waiting;
    }
    // Qualified because this struct's own sendAfter hides the endpoint's, which takes a callback.
    ReportEndpoint::sendAfter(delay, [reports = std::move(reports)](Core& core) {
      core.emit(reports);
      std::lock_guard lock(core.mutex);
      --core.waiting;
    });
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
  // Goes through emit, so other hosts get these reports too, but neither the latency nor the
  // waiting count applies.
  core_->perform([reports = std::move(reports)](Core& core) { core.emit(reports); });
}

void SimulatedReceiverLink::setMirror(std::function<void(const std::vector<Bytes>&)> mirror) {
  std::lock_guard lock(core_->mutex);
  core_->mirror = std::move(mirror);
}

void SimulatedReceiverLink::deliver(const std::vector<Bytes>& reports) {
  for (const auto& r : reports) core_->channel.writeReport(r);
}

void SimulatedReceiverLink::setLinkAnswerDelays(runloop::Duration reportsAfter, runloop::Duration late) {
  std::lock_guard lock(core_->mutex);
  // Both delays are added to the latency and apply to requests that arrive from now on; answers
  // already scheduled keep their time.
  core_->reportsAfter = reportsAfter;
  core_->late = late;
}

size_t SimulatedReceiverLink::answersWaiting() const {
  std::lock_guard lock(core_->mutex);
  return core_->waiting;
}

size_t SimulatedReceiverLink::receivedCount() const {
  std::lock_guard lock(core_->mutex);
  return core_->received;
}

bool SimulatedReceiverLink::connected() const { return core_->isConnected(); }

}  // namespace sim
