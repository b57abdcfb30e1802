#include "CorvBrivelDriver/bt/QBVextor200Engine.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "CorvBrivelDriver/layouts/VextorBytes.h"

namespace corvdrv {

namespace {

constexpr uint64_t kNsPerMs = 1000000;
constexpr uint8_t kPresenceFunction = 255;
constexpr std::array<uint8_t, 7> kProtocolRequest = {0x10, 0xFF, 0x00, 0x15, 0x00, 0x00, 0x00};

// Integer square root, bit by bit.
uint64_t isqrt(uint64_t v) {
  uint64_t result = 0;
  uint64_t bit = uint64_t{1} << 62;
  while (bit > v) bit >>= 2;
  while (bit) {
    if (v >= result + bit) {
      v -= result + bit;
      result = (result >> 1) + bit;
    } else {
      result >>= 1;
    }
    bit >>= 2;
  }
  return result;
}

uint64_t msBetween(uint64_t from, uint64_t to) { return to > from ? (to - from) / kNsPerMs : 0; }

}  // namespace

std::unique_ptr<QBVextor200Engine> QBVextor200Engine::withDriver(VextorEngineHost* host, DriverQueue& queue,
                                                                 DriverLog& log) {
  if (!host) return nullptr;
  return std::unique_ptr<QBVextor200Engine>(new QBVextor200Engine(host, queue, log));
}

QBVextor200Engine::QBVextor200Engine(VextorEngineHost* host, DriverQueue& queue, DriverLog& log)
    : host_(host), queue_(queue), log_(log) {}

const char* QBVextor200Engine::taskName(TaskKind kind) {
  switch (kind) {
    case TaskKind::None: return "none";
    case TaskKind::Main: return "main";
    case TaskKind::Protocol: return "protocol";
    case TaskKind::Request: return "request";
    case TaskKind::Notification: return "notify";
  }
  return "?";
}

const char* QBVextor200Engine::stateName(TaskState state) {
  switch (state) {
    case TaskState::Start: return "Start";
    case TaskState::Checking: return "Checking";
    case TaskState::Serving: return "Serving";
    case TaskState::AwaitingAnswer: return "AwaitingAnswer";
    case TaskState::Listening: return "Listening";
  }
  return "?";
}

const char* QBVextor200Engine::eventName(EventKind kind) {
  switch (kind) {
    case EventKind::Start: return "start";
    case EventKind::Timer: return "timer";
    case EventKind::Packet: return "packet";
  }
  return "?";
}

std::string QBVextor200Engine::describeTasks() const {
  if (main_.running != 1) return "main=ended";
  std::string out = std::string("main=") + stateName(main_.state);
  if (secondary_.running == 1) out += std::string(" ") + taskName(secondary_.kind) + "=" + stateName(secondary_.state);
  return out;
}

QBVextor200Engine::~QBVextor200Engine() { disarmTimer(); }

bool QBVextor200Engine::timerArmed() const { return timer_ && timer_->active(); }

void QBVextor200Engine::resetExchangeState() {
  runQueue_.clear();
  main_ = TaskControlBlock{};
  secondary_ = TaskControlBlock{};
  txLength_ = 0;
  txSent_ = false;
  freeSlots_ = {0, 1, 2, 0};
  freeCount_ = 3;
  outgoing_.clear();
  rttSum_ = rttSquares_ = 0;
  rttCount_ = 0;
  clearFilter();
  sendTimes_.fill(0);
  rootQueryPending_ = false;
  windowMs_ = 2 * timeoutMs_;
}

bool QBVextor200Engine::start_engine(uint64_t timeoutMs, bool deviceIndexFilter) {
  startTimeoutMs_ = timeoutMs;
  timeoutMs_ = timeoutMs;
  deviceIndexFilter_ = deviceIndexFilter;
  resetExchangeState();
  state_ = NotSupported;
  disarmTimer();
  state_ = Ready;
  features_.clear();
  pending_.clear();
  current_.reset();
  auto root = QBVextorFeature::withId(0);
  root->featureIndex = 0;
  root->state = QBFeatureState::Known;
  features_.push_back(root);
  state_ = StartRequested;
  enabled_ = true;
  return true;
}

void QBVextor200Engine::execute() {
  if (state_ == StartRequested) {
    state_ = Running;
    main_ = TaskControlBlock{TaskKind::Main, TaskState::Start, 1};
  }
  runSchedule(TaskEvent{uptimeNs(queue_), EventKind::Start, {}});
  flush();
}

void QBVextor200Engine::process_rx_packet(uint64_t time, std::span<const uint8_t> packet) {
  runSchedule(TaskEvent{time, EventKind::Packet, packet});
  flush();
}

void QBVextor200Engine::TimerFired() {
  runSchedule(TaskEvent{uptimeNs(queue_), EventKind::Timer, {}});
  flush();
}

void QBVextor200Engine::stop() {
  disarmTimer();
  main_.running = 0;
  secondary_.running = 0;
  runQueue_.clear();
  state_ = NotSupported;
  enabled_ = false;
}

// ---- scheduling ----

void QBVextor200Engine::runSchedule(const TaskEvent& event) {
  if (main_.running != 1) return;
  if (secondary_.running == 1 && !runQueue_.full()) runQueue_.push(RunEntry{&secondary_, event});
  if (!runQueue_.full()) runQueue_.push(RunEntry{&main_, event});
  while (!runQueue_.empty()) {
    RunEntry entry = runQueue_.pop();
    runTask(*entry.task, entry.event);
  }
}

void QBVextor200Engine::runTask(TaskControlBlock& task, const TaskEvent& event) {
  if (task.running != 1) return;
  switch (task.kind) {
    case TaskKind::Main: mainTask(task, event); break;
    case TaskKind::Protocol: protocolTask(task, event); break;
    case TaskKind::Request: requestTask(task, event); break;
    case TaskKind::Notification: notificationTask(task, event); break;
    case TaskKind::None: task.running = 0; break;
  }
}

void QBVextor200Engine::startSecondary(TaskKind kind, uint64_t time) {
  const TaskState first = kind == TaskKind::Notification ? TaskState::Listening : TaskState::Start;
  secondary_ = TaskControlBlock{kind, first, 1};
  if (!runQueue_.full()) runQueue_.push(RunEntry{&secondary_, TaskEvent{time, EventKind::Start, {}}});
}

void QBVextor200Engine::impossible(const TaskControlBlock& task, const TaskEvent& event) {
  log_.write(std::string("vextor engine bug: ") + taskName(task.kind) + " task in state " + stateName(task.state) +
             " got event " + eventName(event.kind));
}

// ---- main task ----

void QBVextor200Engine::mainTask(TaskControlBlock& task, const TaskEvent& event) {
  switch (task.state) {
    case TaskState::Start:
      switch (event.kind) {
        case EventKind::Start:
          if (state_ != Running) {
            task.running = 0;
            return;
          }
          startSecondary(TaskKind::Protocol, event.time);
          task.state = TaskState::Checking;
          return;
        case EventKind::Timer:
        case EventKind::Packet: impossible(task, event); return;
      }
      return;
    case TaskState::Checking:
      switch (event.kind) {
        case EventKind::Start:
        case EventKind::Timer:
        case EventKind::Packet:
          if (secondary_.running == 1) return;  // the protocol check goes on
          if (state_ != Supported) {
            state_ = NotSupported;
            task.running = 0;
            return;
          }
          task.state = TaskState::Serving;
          serve(event.time);
          return;
      }
      return;
    case TaskState::Serving:
      switch (event.kind) {
        case EventKind::Start:
        case EventKind::Timer:
        case EventKind::Packet: serve(event.time); return;
      }
      return;
    case TaskState::AwaitingAnswer:
    case TaskState::Listening: impossible(task, event); return;
  }
}

void QBVextor200Engine::serve(uint64_t time) {
  if (secondary_.running != 1) {
    startSecondary(pending_.empty() ? TaskKind::Notification : TaskKind::Request, time);
  } else if (secondary_.kind != TaskKind::Request && !current_ && !pending_.empty()) {
    startSecondary(TaskKind::Request, time);
  }
}

// ---- protocol check ----

void QBVextor200Engine::protocolTask(TaskControlBlock& task, const TaskEvent& event) {
  switch (task.state) {
    case TaskState::Start:
      switch (event.kind) {
        case EventKind::Start:
          state_ = CheckSent;
          beginExchange(task, event, kProtocolRequest);
          return;
        case EventKind::Timer:
        case EventKind::Packet: impossible(task, event); return;
      }
      return;
    case TaskState::AwaitingAnswer:
      switch (event.kind) {
        case EventKind::Start: return;  // another entry point ran; the check goes on
        case EventKind::Packet: protocolAnswer(task, event); return;
        case EventKind::Timer: protocolTimeout(task, event); return;
      }
      return;
    case TaskState::Checking:
    case TaskState::Serving:
    case TaskState::Listening: impossible(task, event); return;
  }
}

void QBVextor200Engine::protocolAnswer(TaskControlBlock& task, const TaskEvent& event) {
  const auto& p = event.packet;
  if (p.size() < vxr::kShortSize) return;
  if (p[2] == 0x8F && p[3] == 0x00 && p[4] == 0x15 && p[5] == 0x01) {
    state_ = NotSupported;
  } else if (p[2] == 0x00 && p[3] == 0x15 && p[4] == 0x02 && p[5] == 0x00) {
    state_ = Supported;
  } else {
    return;  // not the answer: keep waiting
  }
  finishProtocolCheck(task, event);
}

void QBVextor200Engine::protocolTimeout(TaskControlBlock& task, const TaskEvent& event) {
  if (retriesLeft_ > 0) {
    resend(event);
    return;
  }
  state_ = NotSupported;
  finishProtocolCheck(task, event);
}

void QBVextor200Engine::finishProtocolCheck(TaskControlBlock& task, const TaskEvent& event) {
  disarmTimer();
  txLength_ = 0;
  if ((state_ == NotSupported && !pending_.empty()) || rootQueryPending_) {
    LLVextor20FeatureStruct answer;
    answer.time = event.time;
    answer.status = kStatusAnswer;
    answer.featureId = 0;
    answer.function = kPresenceFunction;
    answer.payload[0] = state_ == Supported ? 1 : 0;
    queueAnswer(answer);
  }
  rootQueryPending_ = false;
  if (state_ == NotSupported) pending_.clear();
  adaptiveUpdate(event);
  task.running = 0;
}

// ---- requests ----

bool QBVextor200Engine::prepareNextTxPacket() {
  while (!pending_.empty()) {
    std::unique_ptr<QBVextorReport> report = std::move(pending_.front());
    pending_.erase(pending_.begin());
    if (report->softwareIndex() == kAgentSwid) {
      current_ = std::move(report);
      return true;
    }
    if (report->softwareIndex() == kEngineSwid && report->context() &&
        report->context()->state == QBFeatureState::LookupQueued) {
      report->context()->state = QBFeatureState::LookupSent;
      current_ = std::move(report);
      return true;
    }
  }
  return false;
}

void QBVextor200Engine::requestTask(TaskControlBlock& task, const TaskEvent& event) {
  switch (task.state) {
    case TaskState::Start:
      switch (event.kind) {
        case EventKind::Start:
          if (pending_.empty() || !prepareNextTxPacket()) {
            task.running = 0;
            return;
          }
          beginExchange(task, event, current_->reportBytes());
          return;
        case EventKind::Timer:
        case EventKind::Packet: impossible(task, event); return;
      }
      return;
    case TaskState::AwaitingAnswer:
      switch (event.kind) {
        case EventKind::Start: return;  // another entry point ran; the exchange goes on
        case EventKind::Packet: exchangeAnswer(task, event); return;
        case EventKind::Timer: exchangeTimeout(task, event); return;
      }
      return;
    case TaskState::Checking:
    case TaskState::Serving:
    case TaskState::Listening: impossible(task, event); return;
  }
}

void QBVextor200Engine::exchangeAnswer(TaskControlBlock& task, const TaskEvent& event) {
  const auto& p = event.packet;
  if (p.size() < vxr::kShortSize || !passesDeviceFilter(p) || filterRejects(event)) return;
  if (!current_) {
    disarmTimer();
    task.running = 0;
    return;
  }
  const auto sent = current_->reportBytes();
  const uint8_t swid = current_->softwareIndex();
  const bool answer = p[1] == sent[1] && p[2] == sent[2] && p[3] == sent[3];
  const bool error = p[1] == sent[1] && p[2] == vxr::kErrorMarker && p[3] == sent[2] && p[4] == sent[3];
  if (answer || error) {
    const uint8_t status = answer ? kStatusAnswer : kStatusError;
    if (swid == kAgentSwid)
      cmdNotifResponse(status, p, event.time);
    else
      queryResponse(status, answer ? p[4] : 0, *current_, event.time);
    finishExchange(task, event);
    return;
  }
  passOnNotification(event);
}

void QBVextor200Engine::exchangeTimeout(TaskControlBlock& task, const TaskEvent& event) {
  if (!current_) {
    task.running = 0;
    return;
  }
  if (retriesLeft_ > 0) {
    resend(event);
    return;
  }
  if (current_->softwareIndex() == kAgentSwid)
    cmdNotifResponse(kStatusTimedOut, std::span<const uint8_t>(tx_.data(), txLength_), event.time);
  else
    queryResponse(kStatusTimedOut, 0, *current_, event.time);
  finishExchange(task, event);
}

void QBVextor200Engine::finishExchange(TaskControlBlock& task, const TaskEvent& event) {
  adaptiveUpdate(event);
  current_.reset();
  disarmTimer();
  txLength_ = 0;
  task.running = 0;
}

// ---- notifications ----

void QBVextor200Engine::notificationTask(TaskControlBlock& task, const TaskEvent& event) {
  switch (task.state) {
    case TaskState::Listening:
      switch (event.kind) {
        case EventKind::Start:
        case EventKind::Timer: return;
        case EventKind::Packet:
          if (event.packet.size() < vxr::kShortSize || !passesDeviceFilter(event.packet) || filterRejects(event))
            return;
          passOnNotification(event);
          return;
      }
      return;
    case TaskState::Start:
    case TaskState::Checking:
    case TaskState::Serving:
    case TaskState::AwaitingAnswer: impossible(task, event); return;
  }
}

void QBVextor200Engine::beginExchange(TaskControlBlock& task, const TaskEvent& event,
                                      std::span<const uint8_t> bytes) {
  retriesLeft_ = 2;
  sendTimes_[2] = event.time;
  filterStart_ = event.time;
  if (bytes.size() <= vxr::kLongSize) transmit(bytes);
  armTimer(timeoutMs_);
  task.state = TaskState::AwaitingAnswer;
}

void QBVextor200Engine::transmit(std::span<const uint8_t> bytes) {
  const size_t n = std::min(bytes.size(), tx_.size());
  tx_.fill(0);
  std::memcpy(tx_.data(), bytes.data(), n);
  txLength_ = static_cast<uint32_t>(n);
  txSent_ = false;
}

void QBVextor200Engine::resend(const TaskEvent& event) {
  --retriesLeft_;
  sendTimes_[retriesLeft_] = event.time;
  filterStart_ = event.time;
  timeoutMs_ = std::min(timeoutMs_ * 2, kMaxTimeoutMs);
  windowMs_ = std::min(windowMs_ * 2, kMaxTimeoutMs);
  txSent_ = false;
  armTimer(timeoutMs_);
}

bool QBVextor200Engine::passesDeviceFilter(std::span<const uint8_t> packet) const {
  return !deviceIndexFilter_ || packet[vxr::kDeviceIndex] == vxr::kOwnLink;
}

void QBVextor200Engine::passOnNotification(const TaskEvent& event) {
  const uint8_t swid = vxr::swidOf(event.packet[vxr::kFunctionSwid]);
  cmdNotifResponse(swid == 0 ? kStatusNotification : kStatusOtherSoftware, event.packet, event.time);
}

// ---- answers ----

void QBVextor200Engine::queryResponse(uint8_t status, uint8_t index, const QBVextorReport& report, uint64_t time) {
  const std::shared_ptr<QBVextorFeature> feature = report.context();
  if (!feature || feature->state != QBFeatureState::LookupSent) return;
  const bool found = status == kStatusAnswer && index != 0;
  if (found) {
    feature->featureIndex = index;
    feature->state = QBFeatureState::Known;
  } else {
    if (current_.get() == &report) current_->setContext(nullptr);
    removeFeature(feature);
  }
  LLVextor20FeatureStruct answer;
  answer.time = time;
  answer.status = status;
  answer.featureId = feature->featureId;
  answer.function = kPresenceFunction;
  answer.payload[0] = found ? index : 0;
  queueAnswer(answer);
}

void QBVextor200Engine::cmdNotifResponse(uint8_t status, std::span<const uint8_t> packet, uint64_t time) {
  const bool isError = status == kStatusError;
  const size_t first = isError ? 5 : 4;
  if (packet.size() < first) return;
  const auto feature = featureByIndex(packet[isError ? 3 : 2]);
  if (!feature || feature->state != QBFeatureState::Known || feature->featureIndex == 0) return;
  LLVextor20FeatureStruct answer;
  answer.time = time;
  answer.status = status;
  answer.featureId = feature->featureId;
  answer.function = packet[isError ? 4 : 3] >> 4;
  const size_t count = std::min<size_t>(packet.size() - first, vxr::kMaxPayload);
  answer.count = static_cast<uint8_t>(count);
  std::memcpy(answer.payload, packet.data() + first, count);
  queueAnswer(answer);
}

bool QBVextor200Engine::queueAnswer(const LLVextor20FeatureStruct& answer) {
  if (outgoing_.full() || freeCount_ == 0) return false;
  const int slot = freeSlots_[--freeCount_];
  slots_[slot] = answer;
  outgoing_.push(slot);
  return true;
}

void QBVextor200Engine::flush() {
  if (flushing_) return;
  flushing_ = true;
  for (;;) {
    if (txLength_ >= 1 && !txSent_) {
      txSent_ = true;
      host_->setOutputReportWithBytes(std::span<const uint8_t>(tx_.data(), txLength_));
      continue;
    }
    if (!outgoing_.empty()) {
      const int slot = outgoing_.pop();
      const LLVextor20FeatureStruct answer = slots_[slot];
      freeSlots_[freeCount_++] = slot;
      if (answer.function < kPresenceFunction)
        host_->notifyVextor20Report(&answer);
      else
        host_->notifyVextor20FeaturePresence(answer.status, answer.featureId, answer.payload[0]);
      continue;
    }
    break;
  }
  flushing_ = false;
}

// ---- adaptive time-out and duplicate filter ----

void QBVextor200Engine::adaptiveUpdate(const TaskEvent& event) {
  if (event.kind == EventKind::Timer) {
    timeoutMs_ = windowMs_ = msBetween(sendTimes_[2], event.time);
    reference_.fill(0);
    expectedDuplicates_ = duplicatesLeft_ = 3;
    return;
  }
  if (event.kind != EventKind::Packet || event.packet.empty() || event.packet.size() > 20) return;
  if (retriesLeft_ == 2) {
    if (rttCount_ >= kSamples) return;
    const uint64_t rtt = msBetween(sendTimes_[2], event.time);
    rttSum_ += rtt;
    rttSquares_ += rtt * rtt;
    if (++rttCount_ == kSamples) {
      const uint64_t mean = rttSum_ / kSamples;
      const uint64_t meanSquares = mean * kSamples * mean;
      const uint64_t variance = rttSquares_ > meanSquares ? (rttSquares_ - meanSquares) / (kSamples - 1) : 0;
      const uint64_t deviation = isqrt(variance);
      timeoutMs_ = mean + 2 * deviation;
      windowMs_ = mean + 4 * deviation;
      if (timeoutMs_ < 200) {
        timeoutMs_ = 200;
        windowMs_ = 400;
      }
    }
    return;
  }
  const uint64_t e = event.time > sendTimes_[2] ? event.time - sendTimes_[2] : 0;
  if (timeoutMs_ < e / kNsPerMs) {
    timeoutMs_ = e / kNsPerMs + e / 20000000;
    windowMs_ = e / kNsPerMs + e / 3000000;
  }
  rttSum_ = rttSquares_ = 0;
  rttCount_ = 0;
  reference_.fill(0);
  std::memcpy(reference_.data(), event.packet.data(), event.packet.size());
  expectedDuplicates_ = duplicatesLeft_ = 2 - retriesLeft_;
}

void QBVextor200Engine::clearFilter() {
  expectedDuplicates_ = 0;
  duplicatesLeft_ = 0;
  filterStart_ = 0;
  reference_.fill(0);
}

bool QBVextor200Engine::filterRejects(const TaskEvent& event) {
  if (filterStart_ != 0 && msBetween(filterStart_, event.time) >= expectedDuplicates_ * windowMs_) {
    clearFilter();
    return false;
  }
  const auto& p = event.packet;
  if (event.kind != EventKind::Packet || p.empty() || p.size() > 20) return false;
  if (reference_[0] != 0 && reference_[1] != 0 && std::memcmp(p.data(), reference_.data(), p.size()) != 0)
    return false;
  if (reference_[0] == 0 || reference_[1] == 0) {
    if (duplicatesLeft_ == 0) return false;
  }
  if (duplicatesLeft_ > 0 && --duplicatesLeft_ == 0) clearFilter();
  return true;
}

// ---- lookups and agent requests ----

void QBVextor200Engine::presenceNow(uint8_t status, uint16_t id, uint8_t index) {
  host_->notifyVextor20FeaturePresence(status, id, index);
}

bool QBVextor200Engine::query(uint16_t featureId) {
  bool queued = false;
  if (featureId == 0xFFFF) {
    if (state_ == NotSupported && enabled_) {
      resetExchangeState();
      state_ = StartRequested;
      presenceNow(kStatusAnswer, 0xFFFF, 1);
    } else {
      presenceNow(kStatusAnswer, 0xFFFF, 0);
    }
  } else if (featureId == 0) {
    switch (state_) {
      case Ready:
      case NotSupported: presenceNow(kStatusAnswer, 0, 0); break;
      case StartRequested:
      case Running:
      case CheckSent: rootQueryPending_ = true; break;
      case Supported: presenceNow(kStatusAnswer, 0, 1); break;
    }
  } else if (state_ == NotSupported) {
    // The device speaks no Vextor 2.0: no lookup could ever be answered.
    presenceNow(kStatusAnswer, featureId, 0);
  } else {
    auto feature = featureById(featureId);
    if (feature && (feature->state == QBFeatureState::LookupQueued || feature->state == QBFeatureState::LookupSent)) {
      // Its answer will come.
    } else if (feature && feature->state == QBFeatureState::Known) {
      presenceNow(kStatusAnswer, featureId, feature->featureIndex);
    } else {
      if (feature) removeFeature(feature);
      feature = QBVextorFeature::withId(featureId);
      const std::shared_ptr<QBVextorFeature> root = featureById(0);
      const uint8_t params[3] = {static_cast<uint8_t>(featureId >> 8), static_cast<uint8_t>(featureId), 0};
      auto report = QBVextorReport::withFeature(root, 0, kEngineSwid, params, 3);
      if (report && features_.size() < kMaxFeatures && pending_.size() < kMaxPending) {
        report->setContext(feature);
        features_.push_back(feature);
        pending_.push_back(std::move(report));
        queued = true;
      } else {
        presenceNow(kStatusError, featureId, 0);
      }
    }
  }
  flush();
  return queued;
}

void QBVextor200Engine::echo(LLVextor20FeatureStruct request, uint8_t status) {
  request.status = status;
  host_->notifyVextor20Report(&request);
}

void QBVextor200Engine::send(const LLVextor20FeatureStruct& request) {
  if (request.featureId == 0 || request.featureId == 0xFFFF) {
    echo(request, kStatusError);
  } else if (state_ == NotSupported) {
    echo(request, kStatusNotSupported);
  } else {
    const auto feature = featureById(request.featureId);
    if (!feature || feature->state != QBFeatureState::Known) {
      echo(request, kStatusUnknownFeature);
    } else {
      auto report = QBVextorReport::withFeature(feature, request.function, kAgentSwid, request.payload,
                                                std::min<size_t>(request.count, 255));
      if (report && pending_.size() < kMaxPending)
        pending_.push_back(std::move(report));
      else
        echo(request, kStatusError);
    }
  }
  flush();
}

// ---- features and timer ----

std::shared_ptr<QBVextorFeature> QBVextor200Engine::featureById(uint16_t id) const {
  for (const auto& f : features_)
    if (f->featureId == id) return f;
  return nullptr;
}

std::shared_ptr<QBVextorFeature> QBVextor200Engine::featureByIndex(uint8_t index) const {
  for (const auto& f : features_)
    if (f->state == QBFeatureState::Known && f->featureIndex == index) return f;
  return nullptr;
}

void QBVextor200Engine::removeFeature(const std::shared_ptr<QBVextorFeature>& feature) {
  std::erase(features_, feature);
}

void QBVextor200Engine::armTimer(uint64_t delayMs) {
  disarmTimer();
  timer_ = queue_.addTimer(std::chrono::milliseconds(delayMs), [this] { TimerFired(); });
}

void QBVextor200Engine::disarmTimer() {
  if (timer_) timer_->cancel();
  timer_.reset();
}

}  // namespace corvdrv
