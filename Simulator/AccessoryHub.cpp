#include "Simulator/AccessoryHub.h"

#include <map>
#include <mutex>

#include "Simulator/ReceiverLayout.h"

namespace sim {
namespace {

Bytes errorReply(std::span<const uint8_t> request, vxr10::Error error) {
  return Bytes{vxr10::kShortId, request[vextor::kDeviceIndex], vxr10::kErrorReply, request[vextor::kFeatureIndex],
               request[vextor::kFunctionSwid], static_cast<uint8_t>(error), 0};
}

bool carriesAccessory(uint8_t index) { return index != 0 && index != vextor::kDeviceIndexOwnLink; }

}  // namespace

struct AccessoryHub::State {
  mutable std::mutex mutex;  // guards what follows
  std::map<uint8_t, Accessory> accessories;
  std::map<uint8_t, std::vector<Bytes>> received;

  std::optional<Bytes> route(std::span<const uint8_t> request);
};

AccessoryHub::AccessoryHub(std::shared_ptr<VextorDevice> hub) : hub_(std::move(hub)), state_(std::make_shared<State>()) {
  // The hook holds the table, not the hub object: the model may outlive this object.
  std::weak_ptr<State> weak = state_;
  hub_->setRequestHook([weak](std::span<const uint8_t> request) -> std::optional<Bytes> {
    auto state = weak.lock();
    return state ? state->route(request) : std::nullopt;
  });
}

bool AccessoryHub::attach(uint8_t index, Accessory accessory) {
  if (!carriesAccessory(index)) return false;
  std::lock_guard lock(state_->mutex);
  state_->accessories[index] = std::move(accessory);
  return true;
}

void AccessoryHub::detach(uint8_t index) {
  std::lock_guard lock(state_->mutex);
  state_->accessories.erase(index);
}

void AccessoryHub::setLinkUp(uint8_t index, bool up) {
  std::lock_guard lock(state_->mutex);
  auto found = state_->accessories.find(index);
  if (found != state_->accessories.end()) found->second.linkUp = up;
}

std::optional<AccessoryHub::Accessory> AccessoryHub::accessory(uint8_t index) const {
  std::lock_guard lock(state_->mutex);
  auto found = state_->accessories.find(index);
  if (found == state_->accessories.end()) return std::nullopt;
  return found->second;
}

std::vector<uint8_t> AccessoryHub::indexes() const {
  std::lock_guard lock(state_->mutex);
  std::vector<uint8_t> out;
  for (const auto& [index, accessory] : state_->accessories) out.push_back(index);
  return out;
}

std::optional<Bytes> AccessoryHub::route(std::span<const uint8_t> request) { return state_->route(request); }

std::optional<Bytes> AccessoryHub::State::route(std::span<const uint8_t> request) {
  if (request.size() < vextor::kHeaderSize || vextor::reportSize(request[vextor::kReportId]) == 0) return std::nullopt;
  const uint8_t index = request[vextor::kDeviceIndex];
  if (!carriesAccessory(index)) return std::nullopt;
  std::shared_ptr<VextorDevice> device;
  {
    std::lock_guard lock(mutex);
    auto found = accessories.find(index);
    if (found == accessories.end()) return errorReply(request, vxr10::Error::UnknownDevice);
    received[index].emplace_back(request.begin(), request.end());
    if (!found->second.linkUp) return errorReply(request, vxr10::Error::ConnectFail);
    device = found->second.device;
  }
  if (!device) return std::nullopt;
  Bytes ownLink(request.begin(), request.end());
  ownLink[vextor::kDeviceIndex] = vextor::kDeviceIndexOwnLink;
  auto answer = device->handle(ownLink);
  if (answer) (*answer)[vextor::kDeviceIndex] = index;
  return answer;
}

Bytes AccessoryHub::fromAccessory(uint8_t index, Bytes report) {
  if (report.size() > vextor::kDeviceIndex) report[vextor::kDeviceIndex] = index;
  return report;
}

std::vector<Bytes> AccessoryHub::received(uint8_t index) const {
  std::lock_guard lock(state_->mutex);
  auto found = state_->received.find(index);
  return found == state_->received.end() ? std::vector<Bytes>{} : found->second;
}

}  // namespace sim
