#include "Mac/Driver/FakeDriver.h"

#include <algorithm>

#include "Simulator/VextorLayout.h"

namespace driverclient {

// What the driver and its open connection share; the connection keeps it alive.
struct FakeDriver::State {
  FakeDriver* driver = nullptr;
  bool open = false;
  Connection::Completion completion;
  std::function<void()> notify;
  std::deque<std::optional<std::vector<uint8_t>>> queue;  // nullopt: an entry that fails to dequeue
  bool queueMapped = false;
};

namespace {

class FakeQueue final : public DataQueue {
 public:
  explicit FakeQueue(std::shared_ptr<FakeDriver::State> state) : state_(std::move(state)) {}
  bool hasData() const override { return !state_->queue.empty(); }
  Dequeue dequeue(Record& out) override {
    if (state_->queue.empty()) return Dequeue::kEmpty;
    std::optional<std::vector<uint8_t>> entry = std::move(state_->queue.front());
    state_->queue.pop_front();
    if (!entry) return Dequeue::kError;
    if (entry->size() > kRecordSize) return Dequeue::kTooLarge;
    out.fill(0);
    std::copy(entry->begin(), entry->end(), out.begin());
    return Dequeue::kRecord;
  }

 private:
  std::shared_ptr<FakeDriver::State> state_;
};

}  // namespace

class FakeConnection final : public Connection {
 public:
  explicit FakeConnection(std::shared_ptr<FakeDriver::State> state) : state_(std::move(state)), queue_(state_) {
    state_->open = true;
  }
  ~FakeConnection() override { close(); }

  int callScalar(uint32_t selector, std::span<const uint64_t> inputs, std::vector<uint64_t>* outputs,
                 size_t outputCount) override {
    if (!live()) return kErrorNotOpen;
    return state_->driver->onCall(selector, inputs, {}, outputs, outputCount);
  }
  int callStruct(uint32_t selector, std::span<const uint8_t> input) override {
    if (!live()) return kErrorNotOpen;
    return state_->driver->onCall(selector, {}, input, nullptr, 0);
  }
  int callAsync(uint32_t selector, Completion completion) override {
    if (!live()) return kErrorNotOpen;
    const int result = state_->driver->onCall(selector, {}, {}, nullptr, 0);
    if (result == kSuccess) state_->completion = std::move(completion);
    return result;
  }
  int setNotification(std::function<void()> notify) override {
    if (!live()) return kErrorNotOpen;
    if (state_->driver->script().version != kInterfaceVersionQueue) return kErrorUnsupported;
    state_->notify = std::move(notify);
    return kSuccess;
  }
  DataQueue* mapQueue() override {
    if (!live() || state_->driver->script().version != kInterfaceVersionQueue) return nullptr;
    state_->queueMapped = true;
    return &queue_;
  }
  void unmapQueue() override { state_->queueMapped = false; }
  void close() override {
    state_->open = false;
    state_->completion = nullptr;
    state_->notify = nullptr;
  }

 private:
  bool live() const { return state_->open && state_->driver != nullptr; }

  std::shared_ptr<FakeDriver::State> state_;
  FakeQueue queue_;
};

FakeDriver::FakeDriver(runloop::RunLoop& loop, std::shared_ptr<const sim::VextorDevice> device, Script script)
    : loop_(loop), device_(std::move(device)), script_(std::move(script)), state_(std::make_shared<State>()) {
  state_->driver = this;
}

FakeDriver::~FakeDriver() { state_->driver = nullptr; }

std::unique_ptr<Connection> FakeDriver::open() {
  ++openAttempts_;
  if (loop_.now() < script_.attachAt || state_->open) return nullptr;
  state_ = std::make_shared<State>();
  state_->driver = this;
  return std::make_unique<FakeConnection>(state_);
}

bool FakeDriver::connected() const { return state_->open; }

std::vector<FakeDriver::Call> FakeDriver::callsOf(uint32_t selector) const {
  std::vector<Call> out;
  std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(out),
               [selector](const Call& c) { return c.selector == selector; });
  return out;
}

int FakeDriver::onCall(uint32_t selector, std::span<const uint64_t> inputs, std::span<const uint8_t> structure,
                       std::vector<uint64_t>* outputs, size_t outputCount) {
  calls_.push_back(Call{selector, {inputs.begin(), inputs.end()}, {structure.begin(), structure.end()}});
  auto answer = [&](std::vector<uint64_t> values) {
    if (outputs) {
      values.resize(std::min(values.size(), outputCount));
      *outputs = std::move(values);
    }
  };
  switch (selector) {
    case kSelectorVersion:
      answer({script_.version});
      return kSuccess;
    case kSelectorOpen:
      if (script_.seizeResult == kSuccess) seized_ = !inputs.empty() && inputs[0] == 1;
      return script_.seizeResult;
    case kSelectorClose:
      seized_ = false;
      return kSuccess;
    case kSelectorClearElements:
    case kSelectorHasReportId:
      answer({1});
      return kSuccess;
    case kSelectorQueryFeature:
      if (inputs.empty()) return kErrorBadArgument;
      handleFeatureQuery(static_cast<uint16_t>(inputs[0]));
      return kSuccess;
    case kSelectorSendFeature:
      if (structure.size() != kFeatureStructSize) return kErrorBadArgument;
      handleFeatureRequest(structure);
      return kSuccess;
    case kSelectorGetEvent:
      return script_.version == kInterfaceVersionCompletion ? kSuccess : kErrorUnsupported;
    case kSelectorPointerSpeedMultiplier:
      return script_.version == kInterfaceVersionCompletion ? kSuccess : kErrorUnsupported;
    default:
      return selector < kSelectorCount ? kSuccess : kErrorUnsupported;
  }
}

void FakeDriver::handleFeatureQuery(uint16_t featureId) {
  const bool present = featureId == sim::kFeatureRoot || (device_ && device_->indexOf(featureId) != 0);
  const auto payload = encodeFeatureQuery(FeatureQuery{kVxrResponse, featureId, static_cast<uint8_t>(present)});
  deliver(makeRecord(kRecordFeaturePresence, 0, payload));
}

void FakeDriver::handleFeatureRequest(std::span<const uint8_t> structure) {
  const auto request = decodeFeatureReport(structure);
  FeatureReport reply;
  reply.featureId = request->featureId;
  reply.function = request->function;
  const uint8_t index = device_ ? device_->indexOf(request->featureId) : 0;
  if (!device_ || (index == 0 && request->featureId != sim::kFeatureRoot)) {
    reply.kind = kVxrNoFeature;
  } else {
    sim::Bytes report(sim::vextor::kLongReportSize, 0);
    report[sim::vextor::kReportId] = sim::vextor::kLongReportId;
    report[sim::vextor::kDeviceIndex] = sim::vextor::kDeviceIndexOwnLink;
    report[sim::vextor::kFeatureIndex] = index;
    report[sim::vextor::kFunctionSwid] = static_cast<uint8_t>(request->function << 4 | 0x01);
    std::copy(request->payload.begin(), request->payload.end(), report.begin() + sim::vextor::kParams);
    const auto answer = device_->handle(report);
    if (!answer || answer->size() < sim::vextor::kHeaderSize) {
      reply.kind = kVxrTimeout;
    } else if ((*answer)[sim::vextor::kFeatureIndex] == sim::vextor::kErrorMarker) {
      reply.kind = kVxrError;
      reply.payload = {answer->size() > sim::vextor::kErrorCode ? (*answer)[sim::vextor::kErrorCode] : uint8_t{0}};
    } else {
      reply.kind = kVxrResponse;
      reply.function = sim::vextor::functionOf((*answer)[sim::vextor::kFunctionSwid]);
      const size_t n = std::min(answer->size() - sim::vextor::kParams, kFeaturePayloadMax);
      reply.payload.assign(answer->begin() + sim::vextor::kParams,
                           answer->begin() + static_cast<std::ptrdiff_t>(sim::vextor::kParams + n));
    }
  }
  deliver(makeRecord(kRecordVextorReport, 0, encodeFeatureReport(reply)));
}

void FakeDriver::deviceNotification(const sim::Bytes& report, uint64_t timeNanoseconds) {
  if (!device_ || report.size() < sim::vextor::kHeaderSize) return;
  const uint8_t index = report[sim::vextor::kFeatureIndex];
  if (index >= device_->features().size()) return;
  FeatureReport event;
  event.time = timeNanoseconds;
  event.kind = kVxrBroadcast;
  event.featureId = device_->features()[index].id;
  event.function = sim::vextor::functionOf(report[sim::vextor::kFunctionSwid]);
  const size_t n = std::min(report.size() - sim::vextor::kParams, kFeaturePayloadMax);
  event.payload.assign(report.begin() + sim::vextor::kParams,
                       report.begin() + static_cast<std::ptrdiff_t>(sim::vextor::kParams + n));
  deliver(makeRecord(kRecordVextorReport, 0, encodeFeatureReport(event)));
}

void FakeDriver::deliver(const Record& record) {
  if (script_.version == kInterfaceVersionQueue) {
    queueRawEntry(std::vector<uint8_t>(record.begin(), record.end()));
    return;
  }
  std::weak_ptr<State> weak = state_;
  loop_.perform([weak, record] {
    auto state = weak.lock();
    if (!state || !state->open || !state->completion) return;
    const auto scalars = scalarsFromRecord(record);
    state->completion(kSuccess, scalars);
  });
}

void FakeDriver::queueFailingEntry() {
  state_->queue.push_back(std::nullopt);
}

void FakeDriver::queueRawEntry(std::vector<uint8_t> entry) {
  state_->queue.push_back(std::move(entry));
  std::weak_ptr<State> weak = state_;
  loop_.perform([weak] {
    auto state = weak.lock();
    if (state && state->open && state->notify) state->notify();
  });
}

}  // namespace driverclient
