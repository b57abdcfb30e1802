#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver__Common.h"

#include <algorithm>
#include <vector>

#include "CorvBrivelDriver/bt/CorvaneQBEventService.h"
#include "CorvBrivelDriver/bt/CorvaneQBEventServiceUserClient.h"
#include "CorvBrivelDriver/layouts/VextorBytes.h"

namespace corvdrv {

CorvaneQBBTHIDDriver__Common::CorvaneQBBTHIDDriver__Common(BluetoothDriverPorts ports) : ports_(ports) {}

CorvaneQBBTHIDDriver__Common::~CorvaneQBBTHIDDriver__Common() = default;

IOReturn CorvaneQBBTHIDDriver__Common::Start(uint16_t productId) {
  createEventService();
  active_ = true;
  productId_ = productId;
  return kIOReturnSuccess;
}

void CorvaneQBBTHIDDriver__Common::Stop() {
  if (engine_) engine_->stop();
  engine_.reset();
  if (service_) service_->stop();
  service_.reset();
  active_ = false;
}

void CorvaneQBBTHIDDriver__Common::createEventService() {
  service_ = std::make_shared<CorvaneQBEventService>(*this, ports_.queue, ports_.log);
  service_->setProvider();
}

std::unique_ptr<CorvaneQBEventServiceUserClient> CorvaneQBBTHIDDriver__Common::NewUserClient() {
  auto client = std::make_unique<CorvaneQBEventServiceUserClient>();
  if (client->Start(this) != kIOReturnSuccess) return nullptr;
  if (service_) service_->setUserClient(client.get());
  return client;
}

void CorvaneQBBTHIDDriver__Common::deviceReady() {
  if (engine_) return;
  auto engine = QBVextor200Engine::withDriver(this, ports_.queue, ports_.log);
  if (engine && engine->start_engine(kEngineTimeoutMs, true)) {
    engine_ = std::move(engine);
    if (rootQueryState_ == 2) engine_->query(0);
  }
  rootQueryState_ = 0;
  if (engine_) engine_->execute();
}

void CorvaneQBBTHIDDriver__Common::handleReport(uint64_t time, std::span<const uint8_t> report) {
  if (report.empty()) return;
  if (report.size() > 1 && report[1] != 0 && !service_ && active_) createEventService();
  std::vector<uint8_t> buffer(report.begin(), report.end());
  if (handleReports(time, buffer.data(), buffer.size())) return;
  ports_.passOn.handleReport(time, buffer);
}

bool CorvaneQBBTHIDDriver__Common::handleReports(uint64_t, uint8_t*, size_t) { return false; }

bool CorvaneQBBTHIDDriver__Common::handleVextorReport(std::span<const uint8_t> report) {
  if (report.empty() || !vxr::isVextorReportId(report[0])) return false;
  const uint64_t time = now();
  if (engine_ && !engine_->is_protocol_not_supported() &&
      (engine_->is_protocol_supported() || !engine_->is_enumeration_completed()))
    engine_->process_rx_packet(time, report);
  return true;
}

void CorvaneQBBTHIDDriver__Common::queryVextor20Feature(uint16_t featureId) {
  if (!active_) return;
  if (featureId == 0 && rootQueryState_ == 1) {
    rootQueryState_ = 2;
    return;
  }
  if (engine_) {
    engine_->query(featureId);
    engine_->execute();
  }
}

void CorvaneQBBTHIDDriver__Common::sendVextor20Feature(const LLVextor20FeatureStruct* feature) {
  if (!feature || !active_ || !engine_) return;
  engine_->send(*feature);
  engine_->execute();
}

void CorvaneQBBTHIDDriver__Common::notifyVextor20FeaturePresence(uint8_t status, uint16_t featureId,
                                                                 uint8_t featureIndex) {
  if (active_ && service_) service_->notifyVextor20FeaturePresence(status, featureId, featureIndex);
}

void CorvaneQBBTHIDDriver__Common::notifyVextor20Report(const LLVextor20FeatureStruct* feature) {
  if (active_ && service_ && feature) service_->notifyVextor20Report(feature);
}

void CorvaneQBBTHIDDriver__Common::setOutputReportWithBytes(std::span<const uint8_t> bytes) {
  if (!active_ || bytes.empty()) return;
  ports_.output.setReport(bytes);
}

void CorvaneQBBTHIDDriver__Common::dispatchKeyboardEvent(uint64_t time, uint32_t page, uint32_t usage, bool down) {
  ports_.events.dispatchKeyboardEvent(time, page, usage, down);
}

void CorvaneQBBTHIDDriver__Common::dispatchRelativePointerEvent(uint64_t time, int32_t dx, int32_t dy,
                                                                uint32_t buttons) {
  buttonState_ = buttons;
  ports_.events.dispatchRelativePointerEvent(time, dx, dy, buttons);
}

void CorvaneQBBTHIDDriver__Common::dispatchRelativeScrollWheelEvent(uint64_t time, int32_t vertical,
                                                                    int32_t horizontal, int32_t third,
                                                                    uint32_t options, bool accelerate) {
  ports_.events.dispatchRelativeScrollWheelEvent(time, vertical, horizontal, third, options, accelerate);
}

bool CorvaneQBBTHIDDriver__Common::containsByte(uint8_t value, const uint8_t* bytes, size_t length) {
  return bytes && std::find(bytes, bytes + length, value) != bytes + length;
}

void CorvaneQBBTHIDDriver__Common::removeByte(uint8_t value, uint8_t* bytes, size_t length) {
  if (!bytes) return;
  uint8_t* end = std::remove(bytes, bytes + length, value);
  std::fill(end, bytes + length, 0);
}

bool CorvaneQBBTHIDDriver__Common::recently(uint64_t time, uint64_t milliseconds) const {
  const uint64_t current = now();
  return current < time + milliseconds * 1000000;
}

}  // namespace corvdrv
